# The build batches linked in opposite orders. C++ leaves the order of initialisation between
# translation units open, so two executables link the same batch objects (those of the plug-in's
# tiravo_batches, compiled once, and the tests' own, compiled once as well) ascending and
# descending, and must show the same: each batch with its own equal copies, class-level constants
# with one address, teardown in reverse (QRVBatchTeardownWitness).
#
# AddressSanitizer's strict initialisation-order check (the executables' default options) stops a
# process whose initialisers read a global of another translation unit. It sees only instrumented
# code, so it runs in a build configured with TIRAVO_ASAN, where the batches, the framework and
# JUCE are all instrumented (TIRAVO_CMAKE_ARGS=-DTIRAVO_ASAN=ON ./test.sh); there the probes below
# also show that the check is live. Other builds run the same tests without it.

set(here "${CMAKE_CURRENT_SOURCE_DIR}/batches")
foreach(name QRVBatchTeardownWitness QRVBatchLinkOrderTest QRVBatchOrderMain)
    add_library(tiravo_batch_order.${name} OBJECT "${here}/${name}.cpp")
    target_include_directories(tiravo_batch_order.${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(tiravo_batch_order.${name} PRIVATE tiravo_processor GTest::gtest tiravo_warnings)
endforeach()

set(TIRAVO_BATCH_ORDER_OBJECTS
    tiravo_batch_order.QRVBatchTeardownWitness
    tiravo_batches.QRVBuildBatch01
    tiravo_batches.QRVBuildBatch03
    tiravo_batches.QRVBuildBatch05
    tiravo_batches.QRVBuildBatch06
    tiravo_batches.QRVBuildBatch07
    tiravo_batches.QRVBuildBatch09
    tiravo_batches.QRVBuildBatch10
    tiravo_batches.QRVBuildBatch12
    tiravo_batches.QRVBuildBatches
    tiravo_batches.QRVBuildBatch
    tiravo_batches.QRVBatchConstant
    tiravo_batch_order.QRVBatchLinkOrderTest
    tiravo_batch_order.QRVBatchOrderMain)

foreach(order ascending descending)
    set(target tiravo_batch_order_${order})
    set(objects ${TIRAVO_BATCH_ORDER_OBJECTS})
    if(order STREQUAL "descending")
        list(REVERSE objects)
    endif()
    list(TRANSFORM objects REPLACE "(.+)" "$<TARGET_OBJECTS:\\1>")
    add_executable(${target} ${objects})
    target_link_libraries(${target} PRIVATE tiravo_processor GTest::gtest)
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

# The check itself must be live: a deliberate cross-unit read at load has to be reported, both by
# code compiled here and inside JUCE's compiled code.
if(TIRAVO_ASAN)
    foreach(probe std_string juce_string)
        set(target tiravo_init_order_probe_${probe})
        add_executable(${target} "${here}/QRVInitOrderProbeReader.cpp" "${here}/QRVInitOrderProbeDefinition.cpp")
        target_link_libraries(${target} PRIVATE tiravo_juce tiravo_warnings)
        target_compile_definitions(${target} PRIVATE
            QRV_PROBE_READS_JUCE_STRING=$<STREQUAL:${probe},juce_string>)
    endforeach()

    add_test(NAME batches.InitOrderCheckReportsACrossUnitRead COMMAND tiravo_init_order_probe_std_string)
    add_test(NAME batches.InitOrderCheckReportsACrossUnitReadInsideJuce COMMAND tiravo_init_order_probe_juce_string)
    set_tests_properties(batches.InitOrderCheckReportsACrossUnitRead
                         batches.InitOrderCheckReportsACrossUnitReadInsideJuce
        PROPERTIES PASS_REGULAR_EXPRESSION "initialization-order-fiasco")
endif()
