# One static library holds every JUCE module we use, so JUCE is compiled once per build folder
# and shared by the plug-in, the tests, the benchmark and the tools. The modules are linked
# PRIVATE; their include folder and configuration are re-exported by hand (as SYSTEM includes,
# so JUCE's own headers do not trip our warning flags).

set(QM_JUCE_MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_audio_basics
    juce_audio_formats
    juce_audio_processors
    juce_audio_devices
    juce_audio_utils
    juce_graphics
    juce_gui_basics
    juce_gui_extra)

set(QM_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Debian's JUCE builds against the system codecs but leaves some of them unlinked.
    pkg_check_modules(QM_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
        libpng libjpeg zlib flac vorbis vorbisenc vorbisfile ogg libcurl)
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# qm_add_juce_library(name [definition...]): the module set above as one static library, with
# extra configuration definitions when given.
function(qm_add_juce_library name)
    add_library(${name} STATIC)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)

    foreach(module IN LISTS QM_JUCE_MODULES)
        target_link_libraries(${name} PRIVATE juce::${module})
        target_compile_definitions(${name} INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()

    target_link_libraries(${name} PRIVATE juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PUBLIC ${QM_JUCE_CONFIG} ${ARGN})
    target_compile_definitions(${name} INTERFACE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>
        $<$<PLATFORM_ID:Linux>:LINUX=1>)
    target_include_directories(${name} SYSTEM INTERFACE "${JUCE_MODULES_DIR}")
    # The plug-in format wrappers need the plug-in SDK headers that ship inside the modules.
    target_link_libraries(${name} INTERFACE juce::juce_vst3_headers juce::juce_ara_headers juce::juce_lilv_headers)
    target_compile_features(${name} PUBLIC cxx_std_17)

    if(TARGET PkgConfig::QM_SYSTEM_CODECS)
        target_link_libraries(${name} PUBLIC PkgConfig::QM_SYSTEM_CODECS)
    endif()

    target_link_libraries(${name} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

qm_add_juce_library(qm_juce)
