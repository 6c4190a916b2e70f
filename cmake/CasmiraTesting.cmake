# One way to add a test program: casmira_add_test(<target> <sources...> [options]).
#
#   LINKS_PLUGIN_CODE   links the plug-in's shared code (processor, editor, pictures) and starts
#                       the framework's message system around the tests; without it the program
#                       gets GoogleTest's own main unless it brings one (OWN_MAIN)
#   OWN_MAIN            the sources define main()
#   LABEL <label>       the ctest label of its tests (one per program)
#   SERIAL              its tests run alone (they bind the update server's port, or open windows)
#   TIMEOUT <seconds>   per test, default 600
#   DISCOVER_AT_TEST    list the tests when ctest runs, not at build time (programs that must not
#                       start the framework or load plug-ins while building)
#
# Every test program can name the built binary: CASMIRA_PLUGIN_BINARY.

find_package(GTest REQUIRED)
include(GoogleTest)

function(casmira_add_test target)
    cmake_parse_arguments(TEST "LINKS_PLUGIN_CODE;OWN_MAIN;SERIAL;DISCOVER_AT_TEST" "LABEL;TIMEOUT" "" ${ARGN})

    add_executable(${target} ${TEST_UNPARSED_ARGUMENTS})
    target_link_libraries(${target} PRIVATE casmira_test_support casmira_warnings GTest::gtest)
    target_compile_definitions(${target} PRIVATE CASMIRA_PLUGIN_BINARY="$<TARGET_FILE:Casmira_VST>")
    add_dependencies(${target} Casmira_VST)

    if(TEST_LINKS_PLUGIN_CODE)
        # JUCE keeps the module include paths private to the shared code; its tests take them over.
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/JuceTestMain.cpp")
        target_link_libraries(${target} PRIVATE Casmira casmira_engine casmira_face_pictures)
        target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Casmira,INCLUDE_DIRECTORIES>)
    elseif(NOT TEST_OWN_MAIN)
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()

    if(NOT TEST_TIMEOUT)
        set(TEST_TIMEOUT 600)
    endif()

    set(properties TIMEOUT ${TEST_TIMEOUT})

    if(TEST_LABEL)
        list(APPEND properties LABELS ${TEST_LABEL})
    endif()

    if(TEST_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()

    if(TEST_DISCOVER_AT_TEST)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    endif()
endfunction()
