# Our own sources compile once, into tiravo_framework. Each top folder of the layout contributes
# every .cpp below it, so a new class needs no edit here.

find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(TIRAVO_SQLITE REQUIRED IMPORTED_TARGET sqlite3)

set(TIRAVO_SOURCE_FOLDERS platform definitions core engine services processor ui dsplib)

# The DSP utility library is plain C++ that no other part of the plug-in calls; it is its own
# library so that the plug-in can carry all of it (linked whole) with its exported API.
file(GLOB_RECURSE TIRAVO_DSPLIB_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/dsplib/*.cpp"
    "${CMAKE_SOURCE_DIR}/dsplib/*.h")
add_library(tiravo_dsplib STATIC ${TIRAVO_DSPLIB_SOURCES})
target_include_directories(tiravo_dsplib PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(tiravo_dsplib PRIVATE tiravo_warnings)

set(TIRAVO_FRAMEWORK_SOURCES)
foreach(folder IN LISTS TIRAVO_SOURCE_FOLDERS)
    if(folder STREQUAL "dsplib")
        continue()
    endif()
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_SOURCE_DIR}/${folder}/*.h")
    list(APPEND TIRAVO_FRAMEWORK_SOURCES ${folder_sources})
endforeach()

# The build batches are a library of their own (below).
list(FILTER TIRAVO_FRAMEWORK_SOURCES EXCLUDE REGEX "/definitions/batches/")
add_library(tiravo_framework STATIC ${TIRAVO_FRAMEWORK_SOURCES})
target_include_directories(tiravo_framework PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(tiravo_framework
    PUBLIC
        tiravo_juce
        tiravo_resources
        nlohmann_json::nlohmann_json
        PkgConfig::TIRAVO_SQLITE)
target_compile_definitions(tiravo_framework PUBLIC
    TIRAVO_VERSION_STRING="${PROJECT_VERSION}")
target_link_libraries(tiravo_framework PRIVATE tiravo_warnings)

# The build batches (definitions/batches) construct their constant copies when the library loads,
# and nothing calls into them; they are their own library so that the plug-in can carry all of it.
# Each source is an object library of its own, which the link-order tests (tests/batches) link as
# they are, in orders of their own.
file(GLOB_RECURSE TIRAVO_BATCH_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/definitions/batches/*.cpp"
    "${CMAKE_SOURCE_DIR}/definitions/batches/*.h")
tiravo_add_library_per_source(tiravo_batches LINK tiravo_framework SOURCES ${TIRAVO_BATCH_SOURCES})
