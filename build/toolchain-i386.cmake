# 32-bit x86 Linux build on a 64-bit Debian host, with the multilib compilers and the i386
# multiarch packages (scripts/install-deps-i386.sh). The VST2 deliverable is loaded by 32-bit
# hosts, so its ABI layer is built and tested on this word size too.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

# SSE2 arithmetic, as 32-bit Windows compilers use by default: x87 extended precision would make
# results depend on register allocation, and the binary must match the processor bit for bit.
set(casmira_i386_flags "-m32 -msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "${casmira_i386_flags}")
set(CMAKE_CXX_FLAGS_INIT "${casmira_i386_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")

# Libraries and pkg-config files of the i386 packages only; programs still come from the host.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Debian's JUCE package holds module sources and one host tool (juceaide), nothing that depends on
# the target's word size, but its version file refuses any build whose pointers are not 64-bit.
# A package directory that loads the same configuration with a word-size-neutral version file.
set(casmira_juce_package "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5")
set(casmira_juce_shim "${CMAKE_BINARY_DIR}/juce-package-any-word-size")

if(NOT EXISTS "${casmira_juce_shim}/JUCEConfig.cmake")
    file(WRITE "${casmira_juce_shim}/JUCEConfig.cmake"
        "include(\"${casmira_juce_package}/JUCEConfig.cmake\")\n")
    file(WRITE "${casmira_juce_shim}/JUCEConfigVersion.cmake"
        "set(PACKAGE_VERSION \"7.0.5\")\n"
        "if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)\n"
        "    set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
        "    set(PACKAGE_VERSION_EXACT TRUE)\n"
        "endif()\n")
endif()

set(JUCE_DIR "${casmira_juce_shim}" CACHE PATH "JUCE package used by the 32-bit build" FORCE)
