# JUCE's modules compile once, into tiravo_juce, which the plug-in formats, the tests and the
# benchmarks all link. Its include paths and definitions pass on to whatever links it.

pkg_check_modules(TIRAVO_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

# Modal loops are compiled in only so that tests can spin the message loop; the product itself
# uses the asynchronous file chooser and menus.
add_library(tiravo_juce_config INTERFACE)
target_compile_definitions(tiravo_juce_config INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    "JUCE_ZLIB_INCLUDE_PATH=<zlib.h>"
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

add_library(tiravo_juce STATIC)
target_link_libraries(tiravo_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_opengl
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
    PUBLIC
        tiravo_juce_config
        PkgConfig::TIRAVO_SYSTEM_CODECS
        juce::juce_recommended_config_flags)

# As system headers: warnings inside JUCE's headers are not ours to fix, and must not stop our
# targets, which treat warnings as errors.
target_include_directories(tiravo_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:tiravo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tiravo_juce INTERFACE
    $<TARGET_PROPERTY:tiravo_juce,COMPILE_DEFINITIONS>)
# The modules' own system libraries (ALSA, freetype, curl, GL) follow as link-only dependencies.
