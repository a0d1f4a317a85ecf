# The plug-in target stays thin: the entry point and the registration data, on top of the layers.

set(TIRAVO_LV2_URI "https://plugins.varnel.audio/tiravo")

juce_add_plugin(Tiravo
    PRODUCT_NAME "Tiravo"
    COMPANY_NAME "Varnel"
    BUNDLE_ID "audio.varnel.tiravo"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Kivo
    PLUGIN_CODE TIRV
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx EQ
    LV2URI "${TIRAVO_LV2_URI}"
    LV2_SHARED_LIBRARY_NAME Tiravo)

# Debian's JUCE takes the LV2 URI from the product name unless it is defined here as well.
target_compile_definitions(Tiravo PUBLIC JucePlugin_LV2URI="${TIRAVO_LV2_URI}")
target_sources(Tiravo PRIVATE plugin/QRVPluginEntry.cpp plugin/QRVLv2RuntimeKeeper.cpp)
tiravo_layer_include_root(plugin TIRAVO_PLUGIN_INCLUDE_ROOT)
target_include_directories(Tiravo PRIVATE "${TIRAVO_PLUGIN_INCLUDE_ROOT}")
# The target also compiles JUCE's plug-in client code: our warnings go to our own source only.
set_source_files_properties(plugin/QRVPluginEntry.cpp plugin/QRVLv2RuntimeKeeper.cpp PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tiravo_warnings,INTERFACE_COMPILE_OPTIONS>")
target_link_libraries(Tiravo PUBLIC tiravo_ui "$<LINK_LIBRARY:WHOLE_ARCHIVE,tiravo_dsplib,tiravo_batches>")

set(TIRAVO_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Tiravo_artefacts/${CMAKE_BUILD_TYPE}/VST3/Tiravo.vst3")
set(TIRAVO_LV2_BUNDLE "${CMAKE_BINARY_DIR}/Tiravo_artefacts/${CMAKE_BUILD_TYPE}/LV2/Tiravo.lv2")

# After JUCE's helper has written the LV2 description (its POST_BUILD step comes first), the
# plug-in declares itself an equaliser there.
add_custom_command(TARGET Tiravo_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTTL=${TIRAVO_LV2_BUNDLE}/dsp.ttl" -P "${CMAKE_CURRENT_LIST_DIR}/TiravoLv2Class.cmake"
    VERBATIM)
