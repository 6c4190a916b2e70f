# Format configuration of the plug-in: identity values, formats and the shared-code library.
# The same settings describe the AAX build (made where the AAX SDK exists) and the VST2 build.

set(CASMIRA_FORMATS VST)
if(CASMIRA_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${CASMIRA_AAX_SDK_PATH}")
    list(APPEND CASMIRA_FORMATS AAX)
endif()

juce_add_plugin(Casmira
    PRODUCT_NAME "Casmira"
    PLUGIN_NAME "Casmira"
    DESCRIPTION "Casmira"
    COMPANY_NAME "PELLARINE"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Kwol
    VERSION "2.5.4"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST2_CATEGORY kPlugCategEffect
    AAX_IDENTIFIER "com.pellarine.Casmira"
    AAX_CATEGORY ePlugInCategory_Dynamics
    DISABLE_AAX_BYPASS FALSE
    DISABLE_AAX_MULTI_MONO FALSE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    FORMATS ${CASMIRA_FORMATS})

# Hosts look for Casmira.so, not libCasmira.so.
set_target_properties(Casmira_VST PROPERTIES PREFIX "" OUTPUT_NAME "Casmira"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/plugin")

# The binary exports its two entry points and nothing else (build/Casmira.exports).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(casmira_exports "${CMAKE_CURRENT_SOURCE_DIR}/build/Casmira.exports")
    target_link_options(Casmira_VST PRIVATE "LINKER:--version-script=${casmira_exports}")
    set_property(TARGET Casmira_VST APPEND PROPERTY LINK_DEPENDS "${casmira_exports}")
endif()

target_sources(Casmira PRIVATE
    source/processor/CasmiraAudioProcessor.cpp
    source/processor/ClampedParameters.cpp
    source/processor/PluginFactory.cpp
    source/processor/StateRecord.cpp
    source/processor/TextSafety.cpp
    source/editor/AboutBox.cpp
    source/editor/CasmiraAudioProcessorEditor.cpp
    source/editor/CustomLookAndFeel.cpp
    source/editor/DisplayLanguage.cpp
    source/editor/FacePainting.cpp
    source/editor/FacePictures.cpp
    source/editor/InterfaceTypeface.cpp
    source/editor/ModuleReference.cpp
    source/editor/PluginAlertWindow.cpp
    source/editor/RunningUpdateChecks.cpp
    source/editor/UpdateCheck.cpp)

# Where the editor asks whether a newer version exists. Test builds point it at a loopback
# server of their own, so no test ever reaches the maker's.
set(CASMIRA_UPDATE_ROOT "https://update.pellarine.example/" CACHE STRING
    "Root address of the update server the editor asks for newer versions")
set_property(SOURCE source/editor/UpdateCheck.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "CASMIRA_UPDATE_ROOT=\"${CASMIRA_UPDATE_ROOT}\"")

target_include_directories(Casmira PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")

# Defines that change an API are public, so tests compiled against the shared code agree with it.
target_compile_definitions(Casmira PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

target_link_libraries(Casmira
    PRIVATE
        casmira_engine
        casmira_face_pictures
        casmira_warnings
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

set_target_properties(Casmira PROPERTIES POSITION_INDEPENDENT_CODE ON)
casmira_quiet_framework_sources(Casmira)
