# Runs both link-order executables with --dump-batches and fails unless they print the same.
foreach(exe FIRST SECOND)
    execute_process(COMMAND "${${exe}}" --dump-batches
        OUTPUT_VARIABLE dump_${exe} ERROR_VARIABLE errors RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${${exe}} --dump-batches failed (${result}):\n${errors}")
    endif()
endforeach()

string(LENGTH "${dump_FIRST}" length)
if(length EQUAL 0)
    message(FATAL_ERROR "The batches dumped nothing")
endif()

if(NOT dump_FIRST STREQUAL dump_SECOND)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/batches-first.txt" "${dump_FIRST}")
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/batches-second.txt" "${dump_SECOND}")
    message(FATAL_ERROR "The two link orders give different values; see batches-first.txt and batches-second.txt")
endif()

message(STATUS "Both link orders give the same ${length} bytes of batch constants")
