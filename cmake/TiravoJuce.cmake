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
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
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

# A static library of JUCE's modules in the product's configuration, with further definitions where
# given. Its include paths and definitions pass on to whatever links it, JUCE's headers as system
# headers: warnings inside them are not ours to fix, and must not stop our targets, which treat
# warnings as errors. The modules' own system libraries (ALSA, freetype, GL) follow as link-only
# dependencies; libcurl is loaded when a transfer first needs it (JUCE_LOAD_CURL_SYMBOLS_LAZILY
# here, QRVCurlLibrary in the services), so only its headers are taken.
function(tiravo_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS" ${ARGN})
    list(TRANSFORM ARG_MODULES PREPEND "juce::")
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            ${ARG_MODULES}
        PUBLIC
            tiravo_juce_config
            PkgConfig::TIRAVO_SYSTEM_CODECS
            juce::juce_recommended_config_flags)
    target_include_directories(${name} SYSTEM PRIVATE
        $<TARGET_PROPERTY:juce::pkgconfig_JUCE_CURL_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>)
    if(ARG_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    target_include_directories(${name} SYSTEM INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()

# TARGET, a JUCE module's interface target, compiles REPLACEMENT in place of ORIGINAL; the build
# stops if the target does not list ORIGINAL (another JUCE version).
function(tiravo_replace_juce_interface_source TARGET ORIGINAL REPLACEMENT)
    get_target_property(sources ${TARGET} INTERFACE_SOURCES)
    list(FIND sources "${ORIGINAL}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${TARGET} does not compile ${ORIGINAL} where expected: ${sources}")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${REPLACEMENT}")
    set_property(TARGET ${TARGET} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

tiravo_add_juce_library(tiravo_juce MODULES
    juce_core
    juce_events
    juce_data_structures
    juce_graphics
    juce_gui_basics
    juce_gui_extra
    juce_audio_basics
    juce_audio_devices
    juce_audio_formats
    juce_audio_processors
    juce_audio_utils
    juce_dsp
    juce_opengl)

# JUCE's OpenGL module, compiled with one change (the patch file says what and why): on Linux it
# loads every OpenGL entry point at run time, and its GLX calls go to forwarding functions that
# load libGL on the first call (QRVRuntimeGlx.cpp), so that nothing links libGL and loading the
# plug-in does not load it with the X libraries behind it. The patched copy keeps the module's
# layout under juce_patched/ and finds the module's other files by -iquote.
find_program(TIRAVO_PATCH_PROGRAM patch REQUIRED)
set(TIRAVO_PATCH_JUCE_SOURCE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TiravoPatchJuceSource.cmake")

# A build step that writes OUTPUT: JUCE's SOURCE with PATCH applied (the build stops if it does
# not apply as it stands), made again when either changes.
function(tiravo_patch_juce_source SOURCE PATCH OUTPUT)
    add_custom_command(OUTPUT "${OUTPUT}"
        COMMAND ${CMAKE_COMMAND} "-DSOURCE=${SOURCE}" "-DPATCH=${PATCH}"
                "-DOUTPUT=${OUTPUT}" "-DPATCH_PROGRAM=${TIRAVO_PATCH_PROGRAM}"
                -P "${TIRAVO_PATCH_JUCE_SOURCE_SCRIPT}"
        DEPENDS "${SOURCE}" "${PATCH}" "${TIRAVO_PATCH_JUCE_SOURCE_SCRIPT}"
        VERBATIM)
endfunction()

get_target_property(TIRAVO_JUCE_MODULES juce::juce_opengl INTERFACE_JUCE_MODULE_PATH)
set(TIRAVO_OPENGL_MODULE_SOURCE "${TIRAVO_JUCE_MODULES}/juce_opengl/juce_opengl.cpp")
set(TIRAVO_OPENGL_MODULE_PATCH "${CMAKE_CURRENT_LIST_DIR}/patches/juce_opengl_runtime_gl.patch")
set(TIRAVO_OPENGL_MODULE_PATCHED "${CMAKE_BINARY_DIR}/juce_patched/juce_opengl/juce_opengl.cpp")
tiravo_patch_juce_source("${TIRAVO_OPENGL_MODULE_SOURCE}" "${TIRAVO_OPENGL_MODULE_PATCH}" "${TIRAVO_OPENGL_MODULE_PATCHED}")
set_source_files_properties("${TIRAVO_OPENGL_MODULE_PATCHED}" PROPERTIES
    COMPILE_OPTIONS "-iquote;${TIRAVO_JUCE_MODULES}/juce_opengl")

tiravo_replace_juce_interface_source(juce_opengl "${TIRAVO_OPENGL_MODULE_SOURCE}" "${TIRAVO_OPENGL_MODULE_PATCHED}")

get_target_property(TIRAVO_OPENGL_LINKS juce_opengl INTERFACE_LINK_LIBRARIES)
list(REMOVE_ITEM TIRAVO_OPENGL_LINKS GL)
set_property(TARGET juce_opengl PROPERTY INTERFACE_LINK_LIBRARIES "${TIRAVO_OPENGL_LINKS}")
target_sources(tiravo_juce PRIVATE "${CMAKE_CURRENT_LIST_DIR}/juce/QRVRuntimeGlx.cpp")

# MODULE's file RELATIVE_PATH, compiled with PATCH applied. Such a file is part of the module's single
# translation unit, which includes it by a path relative to itself: a copy of that unit, in the
# module's layout under juce_patched/, includes the patched files beside it and finds the module's
# other files by -iquote; the module's target compiles the copy in place of the original.
function(tiravo_patch_juce_module_file MODULE RELATIVE_PATH PATCH)
    set(unit "${TIRAVO_JUCE_MODULES}/${MODULE}/${MODULE}.cpp")
    set(unitCopy "${CMAKE_BINARY_DIR}/juce_patched/${MODULE}/${MODULE}.cpp")
    set(patched "${CMAKE_BINARY_DIR}/juce_patched/${MODULE}/${RELATIVE_PATH}")
    tiravo_patch_juce_source("${TIRAVO_JUCE_MODULES}/${MODULE}/${RELATIVE_PATH}" "${PATCH}" "${patched}")

    get_property(modules GLOBAL PROPERTY TIRAVO_JUCE_PATCHED_MODULES)
    if(NOT MODULE IN_LIST modules)
        set_property(GLOBAL APPEND PROPERTY TIRAVO_JUCE_PATCHED_MODULES ${MODULE})
        add_custom_command(OUTPUT "${unitCopy}"
            COMMAND ${CMAKE_COMMAND} -E copy "${unit}" "${unitCopy}"
            DEPENDS "${unit}"
            VERBATIM)
        tiravo_replace_juce_interface_source(${MODULE} "${unit}" "${unitCopy}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TIRAVO_JUCE_PATCHED_FILES_${MODULE} "${patched}")
endfunction()

# Source properties hold in the directory that sets them: every directory with a target that
# compiles JUCE's modules calls this, after the patches are declared.
# The unit's command line names its patched files: the copy of the unit is the same whatever is
# patched, and a compiler cache that remembers which files a compile included (ccache's direct
# mode) would otherwise take the compile from before a file was patched, which included JUCE's
# own, for a compile after it.
function(tiravo_use_patched_juce_units)
    get_property(modules GLOBAL PROPERTY TIRAVO_JUCE_PATCHED_MODULES)
    foreach(module IN LISTS modules)
        get_property(patchedFiles GLOBAL PROPERTY TIRAVO_JUCE_PATCHED_FILES_${module})
        set(patchedNames "")
        foreach(patchedFile IN LISTS patchedFiles)
            get_filename_component(patchedName "${patchedFile}" NAME_WE)
            string(APPEND patchedNames "_${patchedName}")
        endforeach()
        set_source_files_properties("${CMAKE_BINARY_DIR}/juce_patched/${module}/${module}.cpp" PROPERTIES
            COMPILE_OPTIONS "-iquote;${TIRAVO_JUCE_MODULES}/${module};-DTIRAVO_JUCE_PATCHED${patchedNames}"
            OBJECT_DEPENDS "${patchedFiles}")

        # A file patched before but no longer would still be found beside the unit's copy, before
        # JUCE's own, and compiled stale: it goes.
        file(GLOB_RECURSE present LIST_DIRECTORIES false "${CMAKE_BINARY_DIR}/juce_patched/${module}/*")
        foreach(presentFile IN LISTS present)
            if(NOT presentFile IN_LIST patchedFiles AND NOT presentFile STREQUAL "${CMAKE_BINARY_DIR}/juce_patched/${module}/${module}.cpp")
                file(REMOVE "${presentFile}")
            endif()
        endforeach()
    endforeach()
endfunction()

# JUCE's MP3 decoder (the patch file says what and why): its tables are built by the first frame
# decoded, not when the library loads, and intensity stereo stays within the granule's lines.
tiravo_patch_juce_module_file(juce_audio_formats codecs/juce_MP3AudioFormat.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_MP3AudioFormat_tables_on_first_use.patch")

# JUCE's WAV reader (the patch file says what and why): a chunk's stated length is taken no further
# than the file's end, so that a damaged or hostile sample neither hangs nor exhausts its reader.
tiravo_patch_juce_module_file(juce_audio_formats codecs/juce_WavAudioFormat.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_WavAudioFormat_chunks_within_the_file.patch")

# JUCE's AIFF reader (the patch file says what and why): likewise, a chunk is taken no further than
# the file's end, and its instrument chunk is read without an allocation of the stated length.
tiravo_patch_juce_module_file(juce_audio_formats codecs/juce_AiffAudioFormat.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_AiffAudioFormat_chunks_within_the_file.patch")

# JUCE's embedding of a foreign X window, which its VST3 and LV2 hosting use for a plug-in's editor
# (the patch file says what and why): a resize it posts checks that the embedding still exists.
tiravo_patch_juce_module_file(juce_gui_extra native/juce_linux_XEmbedComponent.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_XEmbedComponent_resize_after_delete.patch")

# JUCE's runtime holder, ScopedJuceInitialiser_GUI, which every VST3 and LV2 instance holds (the
# patch file says what and why): its count, and the runtime's start and end, change under one lock,
# since hosts create and free instances on several threads at once.
tiravo_patch_juce_module_file(juce_events messages/juce_MessageManager.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_MessageManager_scoped_init_lock.patch")

# JUCE's X11 window system (the patch file says what and why): an embedded window, a plug-in's
# editor in its host's, hands the host's top-level window the keys that no component used, and the
# keyboard focus when the pointer leaves it with nothing of it being typed into; it dispatches the
# X events already in Xlib's queue when the plug-in's message thread asks before it sleeps; it
# takes buttons 6 and 7 as the wheel's sideways steps; a window's minimised state is read from the
# server once and kept until its WM_STATE changes; and the GTK theme is asked of gsettings through
# posix_spawn, never by forking the host's process.
tiravo_patch_juce_module_file(juce_gui_basics native/x11/juce_linux_XWindowSystem.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_XWindowSystem_embedded_keys_to_host.patch")

# JUCE's Linux file chooser (the patch file says what and why): the native save dialog is spawned,
# never forked from the host's process, and reaped however it ends; it changes neither the host's
# working directory nor its environment.
tiravo_patch_juce_module_file(juce_gui_basics native/juce_linux_FileChooser.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_linux_FileChooser_dialog_spawned.patch")

# JUCE's XML parser (the patch file says what and why): an element nested more than 256 levels deep
# is refused, and so are entities that expand beyond a small total, so that a settings file of
# JUCE's Standalone app can neither overflow the stack nor exhaust the memory; no file that a
# document names is opened.
tiravo_patch_juce_module_file(juce_core xml/juce_XmlDocument.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_XmlDocument_nesting_limit.patch")

# JUCE's Linux file functions (the patch file says what and why): a document or web page is opened
# by a shell spawned in a session of its own and reaped at once, never by forking the host's
# process, and leaves no zombie in it.
tiravo_patch_juce_module_file(juce_core native/juce_linux_Files.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_linux_Files_documents_spawned.patch")

# JUCE's settings file, which the Standalone app reads at every start (the patch file says what and
# why): read whole and within bounds, a regular file only, before any of it is parsed; a save
# leaves what no read takes as it is and writes through a link.
tiravo_patch_juce_module_file(juce_data_structures app_properties/juce_PropertiesFile.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_PropertiesFile_bounded_read.patch")

# JUCE's edge tables (the patch file says what and why): a clipped row is copied to the spare row
# with memmove, since on a full bottom row the two ranges overlap by one value.
tiravo_patch_juce_module_file(juce_graphics geometry/juce_EdgeTable.cpp
    "${CMAKE_CURRENT_LIST_DIR}/patches/juce_EdgeTable_overlapping_row_copy.patch")

tiravo_use_patched_juce_units()
