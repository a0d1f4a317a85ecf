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

# The loader relocates some forty thousand pointers in the module when a host loads it: packed
# relative relocations (DT_RELR) give it a table of a few kilobytes to read instead of a megabyte.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TIRAVO_LINKER_PACKS_RELOCATIONS)
if(TIRAVO_LINKER_PACKS_RELOCATIONS)
    foreach(tiravo_target Tiravo_LV2 Tiravo_VST3 Tiravo_Standalone)
        target_link_options(${tiravo_target} PRIVATE "-Wl,-z,pack-relative-relocs" "-Wl,-O1")
    endforeach()
endif()

# The system never unmaps the plug-in's modules, whatever a host's dlclose asks: JUCE's threads (the
# pools', the plug-in's message thread, the timer thread) are detached and mark their end a few
# instructions before they leave the module's code, so a module unmapped when its static
# destructors had stopped them could still hold a thread that then ran on in code that is gone.
# GCC's unique symbols kept the modules loaded already; this no longer depends on them.
foreach(tiravo_target Tiravo_LV2 Tiravo_VST3)
    target_link_options(${tiravo_target} PRIVATE "-Wl,-z,nodelete")
endforeach()

set(TIRAVO_VST3_BUNDLE "${CMAKE_BINARY_DIR}/Tiravo_artefacts/${CMAKE_BUILD_TYPE}/VST3/Tiravo.vst3")
set(TIRAVO_LV2_BUNDLE "${CMAKE_BINARY_DIR}/Tiravo_artefacts/${CMAKE_BUILD_TYPE}/LV2/Tiravo.lv2")

# After JUCE's helper has written the LV2 description (its POST_BUILD step comes first), the
# plug-in declares itself an equaliser there.
add_custom_command(TARGET Tiravo_LV2 POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTTL=${TIRAVO_LV2_BUNDLE}/dsp.ttl" -P "${CMAKE_CURRENT_LIST_DIR}/TiravoLv2Class.cmake"
    VERBATIM)

# The VST3 format compiles JUCE's VST3 wrapper with four changes (the patch file says what and why):
# until a Linux host lends its run loop, what the plug-in tells the host (a restored state's
# latency above all) reaches the host on the host's own thread, at the end of its present or next
# call, not from the wrapper's private message thread. The change belongs in the wrapper: JUCE's
# component restarter posts from any thread but JUCE's message thread, so nothing the processor
# held back and raised later within the host's call could reach the host on that thread. And a
# host block longer than the wrapper was prepared for is played in pieces of the prepared length,
# which the wrapper's scratch channels hold. And the wrapper's private section at the end of a
# restored chunk is read only within the chunk, its bypass without JUCE's tree reader. And while a
# host lends its run loop, the X events already in Xlib's queue are dispatched at the end of the
# host's calls, which no readable descriptor would announce.
get_target_property(TIRAVO_JUCE_MODULES juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(TIRAVO_VST3_WRAPPER_SOURCE "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(TIRAVO_VST3_WRAPPER_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_VST3_Wrapper_host_thread.patch")
# The patched copies keep the module's folder layout under juce_patched/, so that the wrapper's
# relative includes find the patched message thread (below) before the original.
set(TIRAVO_JUCE_PATCHED_ROOT "${CMAKE_BINARY_DIR}/juce_patched")
set(TIRAVO_VST3_WRAPPER_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
tiravo_patch_juce_source("${TIRAVO_VST3_WRAPPER_SOURCE}" "${TIRAVO_VST3_WRAPPER_PATCH}" "${TIRAVO_VST3_WRAPPER_PATCHED}")
# The copy includes the wrapper's neighbours by paths relative to the original's folder.
set_source_files_properties("${TIRAVO_VST3_WRAPPER_PATCHED}" PROPERTIES
    COMPILE_OPTIONS "-iquote;${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/VST3")

# JUCE's VST3 client target, which only the VST3 format links, compiles the copy in place of the
# original wrapper's translation unit.
tiravo_replace_juce_interface_source(juce_audio_plugin_client_VST3
    "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp" "${TIRAVO_VST3_WRAPPER_PATCHED}")

# The VST3 wrapper includes JUCE's VST3 helpers with one change (the patch file says what and why):
# the mapping of the host's input buses, done for every block, reads each bus's channel mapping in
# place rather than copying it, so the block allocates nothing. The wrapper includes the header by
# its module path, which finds the copy under juce_patched/ first (its root comes before JUCE's
# modules, below).
set(TIRAVO_VST3_COMMON_SOURCE "${TIRAVO_JUCE_MODULES}/juce_audio_processors/format_types/juce_VST3Common.h")
set(TIRAVO_VST3_COMMON_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_VST3Common_mapping_in_place.patch")
set(TIRAVO_VST3_COMMON_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_processors/format_types/juce_VST3Common.h")
tiravo_patch_juce_source("${TIRAVO_VST3_COMMON_SOURCE}" "${TIRAVO_VST3_COMMON_PATCH}" "${TIRAVO_VST3_COMMON_PATCHED}")
target_sources(Tiravo_VST3 PRIVATE "${TIRAVO_VST3_COMMON_PATCHED}")
# A wrapper compiled before the copy existed found the original: it is compiled again with the copy.
# A compiler cache that holds the wrapper compiled with the original would not see the copy that
# now comes first on the include path; the definition sets the two compilations apart.
set_property(SOURCE "${TIRAVO_VST3_WRAPPER_PATCHED}" APPEND PROPERTY OBJECT_DEPENDS "${TIRAVO_VST3_COMMON_PATCHED}")
set_property(SOURCE "${TIRAVO_VST3_WRAPPER_PATCHED}" APPEND PROPERTY COMPILE_DEFINITIONS TIRAVO_VST3_COMMON_MAPPING_IN_PLACE=1)

# The LV2 format compiles JUCE's LV2 wrapper with three changes (the patch file says what and why):
# a state string whose byte count its characters cannot carry is refused before anything is
# allocated for it; a block works in the prepared channels through a view of its length, so
# that a block longer than the one before allocates nothing; and the UI works on the plug-in's
# own message thread, which keeps running while it is open, so that an instance freed or
# restored on another host thread never waits for the host's UI thread.
set(TIRAVO_LV2_CLIENT_SOURCE "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
set(TIRAVO_LV2_CLIENT_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_LV2_Client_state_size.patch")
set(TIRAVO_LV2_CLIENT_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
tiravo_patch_juce_source("${TIRAVO_LV2_CLIENT_SOURCE}" "${TIRAVO_LV2_CLIENT_PATCH}" "${TIRAVO_LV2_CLIENT_PATCHED}")
set_source_files_properties("${TIRAVO_LV2_CLIENT_PATCHED}" PROPERTIES
    COMPILE_OPTIONS "-iquote;${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/LV2")
tiravo_replace_juce_interface_source(juce_audio_plugin_client_LV2
    "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp" "${TIRAVO_LV2_CLIENT_PATCHED}")

# JUCE's plug-in message thread, which the LV2 and VST3 wrappers and the LV2 runtime keeper run,
# compiled with one change (the patch file says what and why): it sleeps until a message or an
# event comes instead of polling every millisecond.
# Every translation unit that includes the header sees the patched copy: the LV2 wrapper and the
# runtime keeper by include path (the copy's root comes before JUCE's modules), the VST3 wrapper's
# patched copy by its relative include, from its place beside it.
set(TIRAVO_MESSAGE_THREAD_SOURCE "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
set(TIRAVO_MESSAGE_THREAD_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_LinuxMessageThread_wake_on_events.patch")
set(TIRAVO_MESSAGE_THREAD_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/utility/juce_LinuxMessageThread.h")
tiravo_patch_juce_source("${TIRAVO_MESSAGE_THREAD_SOURCE}" "${TIRAVO_MESSAGE_THREAD_PATCH}" "${TIRAVO_MESSAGE_THREAD_PATCHED}")
foreach(tiravo_target Tiravo Tiravo_LV2 Tiravo_VST3)
    target_sources(${tiravo_target} PRIVATE "${TIRAVO_MESSAGE_THREAD_PATCHED}")
    target_include_directories(${tiravo_target} BEFORE PRIVATE "${TIRAVO_JUCE_PATCHED_ROOT}")
endforeach()

# JUCE's Standalone app, compiled with one change to its window's header (the patch file says
# what and why): "Load a saved state..." reads only a regular file of bounded size, and "Save
# current state..." writes whole or not at all, through a link, with the product's file access.
# The header is included by the app's source beside it, which the module's unit includes by a
# relative path: copies of both keep the module's layout under juce_patched/, so that the copy of
# the unit finds the copy of the app, and that the patched header; the module's other files are
# found by -iquote.
set(TIRAVO_STANDALONE_WINDOW_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h")
tiravo_patch_juce_source("${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h"
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_StandaloneFilterWindow_state_files.patch" "${TIRAVO_STANDALONE_WINDOW_PATCHED}")
set(TIRAVO_STANDALONE_UNIT_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp")
set(TIRAVO_STANDALONE_APP_PATCHED "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp")
foreach(tiravo_copy IN ITEMS juce_audio_plugin_client_Standalone.cpp Standalone/juce_StandaloneFilterApp.cpp)
    add_custom_command(OUTPUT "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/${tiravo_copy}"
        COMMAND ${CMAKE_COMMAND} -E copy "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/${tiravo_copy}"
                "${TIRAVO_JUCE_PATCHED_ROOT}/juce_audio_plugin_client/${tiravo_copy}"
        DEPENDS "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/${tiravo_copy}"
        VERBATIM)
endforeach()
target_sources(Tiravo_Standalone PRIVATE "${TIRAVO_STANDALONE_APP_PATCHED}" "${TIRAVO_STANDALONE_WINDOW_PATCHED}")
set_source_files_properties("${TIRAVO_STANDALONE_APP_PATCHED}" "${TIRAVO_STANDALONE_WINDOW_PATCHED}" PROPERTIES HEADER_FILE_ONLY ON)
set_source_files_properties("${TIRAVO_STANDALONE_UNIT_PATCHED}" PROPERTIES
    COMPILE_OPTIONS "-iquote;${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client;-iquote;${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/Standalone"
    OBJECT_DEPENDS "${TIRAVO_STANDALONE_APP_PATCHED};${TIRAVO_STANDALONE_WINDOW_PATCHED}")
tiravo_replace_juce_interface_source(juce_audio_plugin_client_Standalone
    "${TIRAVO_JUCE_MODULES}/juce_audio_plugin_client/juce_audio_plugin_client_Standalone.cpp" "${TIRAVO_STANDALONE_UNIT_PATCHED}")
