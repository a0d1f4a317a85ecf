# Writes OUTPUT: the JUCE source SOURCE with Unix line endings and PATCH applied, or stops the build
# when the patch does not apply as it stands (another JUCE version).
#   cmake -DSOURCE=... -DPATCH=... -DOUTPUT=... -DPATCH_PROGRAM=... -P TiravoPatchJuceSource.cmake

file(READ "${SOURCE}" content)
string(REPLACE "\r\n" "\n" content "${content}")
file(WRITE "${OUTPUT}.unpatched" "${content}")

execute_process(
    COMMAND "${PATCH_PROGRAM}" --batch --forward --silent --fuzz=0 --no-backup-if-mismatch
            --reject-file=- --output=${OUTPUT}.patched "${OUTPUT}.unpatched" "${PATCH}"
    RESULT_VARIABLE result)
file(REMOVE "${OUTPUT}.unpatched")

if(NOT result EQUAL 0)
    file(REMOVE "${OUTPUT}.patched")
    message(FATAL_ERROR "${PATCH} does not apply to ${SOURCE}")
endif()

file(RENAME "${OUTPUT}.patched" "${OUTPUT}")
