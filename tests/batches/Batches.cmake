# The build batches linked in opposite orders. C++ leaves the order of initialisation between
# translation units open, so two executables link the same batches (compiled here again, as their
# own objects) ascending and descending, and must show the same: each batch with its own equal
# copies, class-level constants with one address, teardown in reverse (QRVBatchTeardownWitness).
#
# They run under AddressSanitizer's strict initialisation-order check (their default options),
# which stops a process whose initialisers read a global of another translation unit. Only these
# small executables are instrumented by default; they link the uninstrumented JUCE and framework
# libraries, so nothing is built twice, and a read that happens inside JUCE's compiled code goes
# unseen. A build configured with TIRAVO_ASAN instruments JUCE as well and sees those too.

option(TIRAVO_BATCH_ORDER_ASAN "Instrument the batch link-order tests with AddressSanitizer" ON)

set(TIRAVO_BATCH_ORDER_SANITIZE OFF)
if(TIRAVO_BATCH_ORDER_ASAN AND NOT TIRAVO_TSAN)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=address")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address")
    check_cxx_source_compiles("int main() { return 0; }" TIRAVO_HAS_ASAN)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    set(TIRAVO_BATCH_ORDER_SANITIZE ${TIRAVO_HAS_ASAN})
endif()

function(tiravo_batch_order_sanitize target)
    if(TIRAVO_BATCH_ORDER_SANITIZE)
        # GCC 12 reports false maybe-uninitialized warnings inside <regex> when instrumented.
        target_compile_options(${target} PRIVATE -fsanitize=address -fno-omit-frame-pointer
                                                 -Wno-maybe-uninitialized)
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
endfunction()

set(batches "${CMAKE_SOURCE_DIR}/definitions/batches")
set(here "${CMAKE_CURRENT_SOURCE_DIR}/batches")
set(TIRAVO_BATCH_ORDER_SOURCES
    "${here}/QRVBatchTeardownWitness.cpp"
    "${batches}/QRVBuildBatch01.cpp"
    "${batches}/QRVBuildBatch03.cpp"
    "${batches}/QRVBuildBatch05.cpp"
    "${batches}/QRVBuildBatch06.cpp"
    "${batches}/QRVBuildBatch07.cpp"
    "${batches}/QRVBuildBatch09.cpp"
    "${batches}/QRVBuildBatch10.cpp"
    "${batches}/QRVBuildBatch12.cpp"
    "${batches}/QRVBuildBatches.cpp"
    "${batches}/QRVBuildBatch.cpp"
    "${batches}/QRVBatchConstant.cpp"
    "${here}/QRVBatchLinkOrderTest.cpp"
    "${here}/QRVBatchOrderMain.cpp")
set(TIRAVO_BATCH_ORDER_SOURCES_REVERSED ${TIRAVO_BATCH_ORDER_SOURCES})
list(REVERSE TIRAVO_BATCH_ORDER_SOURCES_REVERSED)

foreach(order ascending descending)
    set(target tiravo_batch_order_${order})
    if(order STREQUAL "ascending")
        add_executable(${target} ${TIRAVO_BATCH_ORDER_SOURCES})
    else()
        add_executable(${target} ${TIRAVO_BATCH_ORDER_SOURCES_REVERSED})
    endif()
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE tiravo_processor GTest::gtest)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    tiravo_batch_order_sanitize(${target})
    gtest_discover_tests(${target}
        TEST_PREFIX batches.${order}.
        DISCOVERY_MODE PRE_TEST
        PROPERTIES TIMEOUT 120)
endforeach()

add_test(NAME batches.OppositeLinkOrdersGiveEqualValues
    COMMAND ${CMAKE_COMMAND}
        -DFIRST=$<TARGET_FILE:tiravo_batch_order_ascending>
        -DSECOND=$<TARGET_FILE:tiravo_batch_order_descending>
        -P "${here}/CompareBatchDumps.cmake")

# The check itself must be live: a deliberate cross-unit read at load has to be reported. Reads
# that happen inside JUCE's compiled code are seen only when JUCE is instrumented too, in a build
# configured with TIRAVO_ASAN; elsewhere that probe is reported as not run.
if(TIRAVO_BATCH_ORDER_SANITIZE)
    foreach(probe std_string juce_string)
        set(target tiravo_init_order_probe_${probe})
        add_executable(${target} "${here}/QRVInitOrderProbeReader.cpp" "${here}/QRVInitOrderProbeDefinition.cpp")
        target_link_libraries(${target} PRIVATE tiravo_juce)
        target_compile_definitions(${target} PRIVATE
            QRV_PROBE_READS_JUCE_STRING=$<STREQUAL:${probe},juce_string>)
        tiravo_batch_order_sanitize(${target})
    endforeach()

    add_test(NAME batches.InitOrderCheckReportsACrossUnitRead COMMAND tiravo_init_order_probe_std_string)
    add_test(NAME batches.InitOrderCheckReportsACrossUnitReadInsideJuce COMMAND tiravo_init_order_probe_juce_string)
    set_tests_properties(batches.InitOrderCheckReportsACrossUnitRead
                         batches.InitOrderCheckReportsACrossUnitReadInsideJuce
        PROPERTIES PASS_REGULAR_EXPRESSION "initialization-order-fiasco")

    if(NOT TIRAVO_ASAN)
        set_tests_properties(batches.InitOrderCheckReportsACrossUnitReadInsideJuce PROPERTIES DISABLED TRUE)
    endif()
endif()
