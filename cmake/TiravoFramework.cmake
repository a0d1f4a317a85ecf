# Our own sources compile once, one static library per layer. Each library links only the layers
# below it, and sees only their headers: its include root (in the build tree) holds links to its
# own folder and the folders below, nothing else. An include or a call that runs upward fails to
# build. ARCHITECTURE.md names the layers and what each may use.
#
#   platform, definitions  ->  core  ->  engine, services  ->  processor  ->  ui  ->  the plug-in
#   dsplib stands alone.
#
# The views see of the engine only its value types and the faces of its nodes (engine/dsp,
# engine/face): an include of engine/node or engine/graph from ui/ finds no file. So that the
# processor's headers do not bring the whole engine back in, the ui library links the processor
# for its code only and takes its headers from its own root.
#
# Each folder contributes every .cpp below it, so a new class needs no edit here.

find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(TIRAVO_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(TIRAVO_EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(TIRAVO_CURL REQUIRED IMPORTED_TARGET libcurl)

# The folders each layer may include from, its own last.
set(TIRAVO_LAYER_platform    platform)
set(TIRAVO_LAYER_definitions platform definitions)
set(TIRAVO_LAYER_core        platform definitions core)
set(TIRAVO_LAYER_engine      platform definitions core engine)
set(TIRAVO_LAYER_services    platform definitions core services)
set(TIRAVO_LAYER_processor   platform definitions core engine services processor)
set(TIRAVO_LAYER_ui          platform definitions core engine/dsp engine/face services processor ui)
set(TIRAVO_LAYER_plugin      platform definitions core engine services processor ui plugin)
set(TIRAVO_LAYER_dsplib      dsplib)
set(TIRAVO_LAYERS platform definitions core engine services processor ui dsplib)

# The build-tree include root of a layer: one symbolic link per folder it may include from (a
# sub-folder such as engine/dsp gets a real folder above its link).
function(tiravo_layer_include_root layer out_var)
    set(root "${CMAKE_BINARY_DIR}/layers/${layer}")
    foreach(folder IN LISTS TIRAVO_LAYER_${layer})
        get_filename_component(parent "${root}/${folder}" DIRECTORY)
        # A tree configured when the layer saw the whole folder holds a link where the real
        # folder now goes: the link goes (only the link, never what it points to).
        if(NOT parent STREQUAL root AND IS_SYMLINK "${parent}")
            file(REMOVE "${parent}")
        endif()
        if(NOT EXISTS "${root}/${folder}")
            file(MAKE_DIRECTORY "${parent}")
            file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
        endif()
    endforeach()
    set(${out_var} "${root}" PARENT_SCOPE)
endfunction()

# The library of a layer: every .cpp and .h below its folder, minus the exclusions.
function(tiravo_add_layer layer)
    cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${layer}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${layer}/*.h")
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()

    add_library(tiravo_${layer} STATIC ${sources})
    tiravo_layer_include_root(${layer} root)
    target_include_directories(tiravo_${layer} PUBLIC "${root}")
    target_link_libraries(tiravo_${layer} PUBLIC ${ARG_LINKS})
    target_link_libraries(tiravo_${layer} PRIVATE tiravo_warnings)
endfunction()

# The DSP utility library is plain C++ that no other part of the plug-in calls; the plug-in
# carries all of it (linked whole) with its exported API.
tiravo_add_layer(dsplib)

tiravo_add_layer(platform
    LINKS tiravo_juce)
target_compile_definitions(tiravo_platform PUBLIC TIRAVO_VERSION_STRING="${PROJECT_VERSION}")

tiravo_add_layer(definitions
    LINKS tiravo_platform tiravo_resources PkgConfig::TIRAVO_SQLITE)

tiravo_add_layer(core
    LINKS tiravo_definitions)
# Stored XML is parsed by Expat inside core (QRVXmlHelpers); no other layer sees its header.
target_link_libraries(tiravo_core PRIVATE PkgConfig::TIRAVO_EXPAT)

tiravo_add_layer(engine
    LINKS tiravo_core)

tiravo_add_layer(services
    LINKS tiravo_core nlohmann_json::nlohmann_json)
# libcurl's headers only: QRVCurlLibrary loads the library when a transfer first needs it.
target_include_directories(tiravo_services SYSTEM PRIVATE ${TIRAVO_CURL_INCLUDE_DIRS})

# The build batches (processor/batches) are a library of their own (below).
tiravo_add_layer(processor
    LINKS tiravo_engine tiravo_services
    EXCLUDE "/processor/batches/")

# The services bring the layers below with their headers; the processor is linked for its code
# only (a static library needs it at the final link), not for its headers' root, which shows the
# whole engine.
tiravo_add_layer(ui
    LINKS tiravo_services)
target_link_libraries(tiravo_ui INTERFACE "$<LINK_ONLY:tiravo_processor>")

# The build batches construct their constant copies when the library loads, and nothing calls
# into them; the plug-in carries all of them. Besides the shared constants they copy class-level
# constants of the framework, the engine and the processor, so they sit on the processor layer.
# Each source is an object library of its own, which the link-order tests (tests/batches) link as
# they are, in orders of their own.
file(GLOB_RECURSE TIRAVO_BATCH_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/processor/batches/*.cpp"
    "${CMAKE_SOURCE_DIR}/processor/batches/*.h")
tiravo_add_library_per_source(tiravo_batches LINK tiravo_processor SOURCES ${TIRAVO_BATCH_SOURCES})
