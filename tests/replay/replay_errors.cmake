# kelmo-replay's own errors: each case must end with its exit code and say what failed.
#
#   cmake -DREPLAY=<kelmo-replay> -DWORK=<scratch folder> [-DEMULATOR=<runner>] -P replay_errors.cmake
#
# EMULATOR runs a cross-built tool (qemu-aarch64 for arm64).
function(expect name status pattern)
    cmake_parse_arguments(PARSE_ARGV 3 case "" "INPUT;OUTPUT" "ARGS")
    if(NOT case_OUTPUT)
        set(case_OUTPUT "${WORK}/out.jsonl")
    endif()
    # A case that hangs fails here rather than holding up the whole run.
    execute_process(COMMAND ${EMULATOR} "${REPLAY}" ${case_ARGS} INPUT_FILE "${case_INPUT}" OUTPUT_FILE "${case_OUTPUT}"
        ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL status)
        message(SEND_ERROR "${name}: expected exit ${status}, got ${result}; stderr: ${errors}")
    elseif(NOT errors MATCHES "${pattern}")
        message(SEND_ERROR "${name}: stderr does not match '${pattern}': ${errors}")
    endif()
    string(LENGTH "${errors}" length)
    if(length GREATER 1000)
        message(SEND_ERROR "${name}: ${length} bytes on stderr")
    endif()
endfunction()

file(WRITE "${WORK}/frames.pads" "0\n0x10\n0\n")
expect("write error" 1 "cannot write the frames" INPUT "${WORK}/frames.pads" OUTPUT /dev/full)
expect("unknown --missing" 2 "--missing nosuch.png: not an image of the game"
    INPUT "${WORK}/frames.pads" ARGS --missing nosuch.png)
expect("--missing twice" 2 "--missing gameover.png given twice"
    INPUT "${WORK}/frames.pads" ARGS --missing gameover.png --missing gameover.png)
expect("every image missing" 0 "^$" INPUT "${WORK}/frames.pads"
    ARGS --missing Result.bmp --missing tetblock.bmp --missing FieldFrame.png --missing gameover.png
         --missing tetblockover.bmp)

# A bad line of 1 MB is named by its start and its length, not echoed whole.
string(REPEAT "x" 1048576 long)
file(WRITE "${WORK}/long.pads" "0\n\n${long}\n0\n")
expect("long bad line" 2 "line 3: not a pad state: x+\\.\\.\\. \\(1048576 bytes\\)" INPUT "${WORK}/long.pads")
# Control bytes in a bad line are shown as escapes.
string(ASCII 11 vt)
file(WRITE "${WORK}/control.pads" "1\n${vt}5\n")
expect("control byte" 2 "line 2: not a pad state: \\\\x0b5\n$" INPUT "${WORK}/control.pads")
# The last line needs no line end.
file(WRITE "${WORK}/noend.pads" "0\n0x1x")
expect("bad last line without a line end" 2 "line 2:" INPUT "${WORK}/noend.pads")

# Replay files named on the command line that are no files: refused at once with one line,
# never read without end (a FIFO with no writer would block a plain open for ever).
execute_process(COMMAND mkfifo "${WORK}/fifo.kelr" RESULT_VARIABLE made)
if(made EQUAL 0)
    expect("a FIFO" 2 "fifo.kelr: cannot open: not a regular file\n$" ARGS --verify "${WORK}/fifo.kelr")
    file(REMOVE "${WORK}/fifo.kelr")
endif()
expect("a folder" 2 "cannot open: a folder, not a file\n$" ARGS --link "${WORK}")
expect("a device" 2 "cannot open: not a regular file\n$" ARGS /dev/zero)
