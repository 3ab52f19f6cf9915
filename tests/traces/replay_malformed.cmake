# kelmo-replay stops at a line that is not a pad state: exit code 2, the line's number on
# standard error, and the frames before it already written.
#
#   cmake -DREPLAY=<kelmo-replay> -DPADS=<malformed.pads> -DLINE=<number> -DFRAMES=<count>
#         [-DEMULATOR=<runner>] -P replay_malformed.cmake
execute_process(COMMAND ${EMULATOR} "${REPLAY}" INPUT_FILE "${PADS}"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2)
    message(FATAL_ERROR "expected exit code 2, got ${status}; stderr: ${errors}")
endif()
if(NOT errors MATCHES "line ${LINE}:")
    message(FATAL_ERROR "stderr does not name line ${LINE}: ${errors}")
endif()
string(REGEX MATCHALL "\n" newlines "${output}")
list(LENGTH newlines frames)
if(NOT frames EQUAL FRAMES)
    message(FATAL_ERROR "expected ${FRAMES} frames before the bad line, got ${frames}")
endif()
