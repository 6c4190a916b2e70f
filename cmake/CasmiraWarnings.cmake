# Warnings: our own code builds with these and prints none. JUCE compiles its module sources
# (juce_core.cpp, juce_gui_basics.cpp, ...) into every target that links a module; those are not
# ours to mend, and with gcc 12 they print two kinds of warning of their own: a false
# -Wdangling-pointer from juce::ListenerList's iterator, and a deprecated libcurl query in
# juce_core's curl backend. Only those two are turned off, and only for those files.

add_library(casmira_warnings INTERFACE)
target_compile_options(casmira_warnings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wshadow>
    $<$<CXX_COMPILER_ID:MSVC>:/W4>)

file(GLOB casmira_framework_module_sources "${JUCE_MODULES_DIR}/juce_*/juce_*.cpp")

# Call for every target that compiles JUCE module sources itself (links a juce:: module). Source
# file properties belong to a directory, so this quiets those files for every target of the
# target's directory.
function(casmira_quiet_framework_sources target)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${casmira_framework_module_sources} TARGET_DIRECTORY ${target}
            PROPERTIES COMPILE_OPTIONS "-Wno-dangling-pointer;-Wno-deprecated-declarations")
    endif()
endfunction()
