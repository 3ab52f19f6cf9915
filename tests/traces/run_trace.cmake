# Runs kelmo-replay on a pad script and compares its output with the golden trace.
#
#   cmake -DREPLAY=<kelmo-replay> -DPADS=<x.pads> -DEXPECTED=<x.jsonl> -DACTUAL=<output file>
#         [-DUPDATE=ON] [-DEMULATOR=<runner>] [-DIGNORE_EOL=ON] [-DREPLAY_ARGS=<arguments>] -P run_trace.cmake
#
# The pad script names the tool's arguments on a line "# args: ..."; REPLAY_ARGS replaces
# them (a replay file to play instead of the pad lines, for one). With UPDATE=ON the
# output replaces the golden trace instead of being compared with it. EMULATOR runs a
# cross-built tool; IGNORE_EOL takes CR LF line ends as LF.
foreach(var REPLAY PADS EXPECTED ACTUAL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_trace.cmake needs -D${var}=...")
    endif()
endforeach()

file(STRINGS "${PADS}" argsLine REGEX "^# args:" LIMIT_COUNT 1)
set(args "")
if(argsLine)
    string(REGEX REPLACE "^# args:[ \t]*" "" argsLine "${argsLine}")
    separate_arguments(args UNIX_COMMAND "${argsLine}")
endif()
if(DEFINED REPLAY_ARGS)
    set(args ${REPLAY_ARGS})
endif()

if(EMULATOR)
    message(STATUS "running ${REPLAY} under ${EMULATOR}")
elseif(REPLAY MATCHES "\\.exe$")
    message(FATAL_ERROR "${REPLAY} is a Windows program and this build has no emulator to run it: configure the build folder again once wine64 is installed")
endif()
execute_process(COMMAND ${EMULATOR} "${REPLAY}" ${args}
    INPUT_FILE "${PADS}" OUTPUT_FILE "${ACTUAL}" ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "kelmo-replay ${args} < ${PADS} failed (${status}): ${errors}")
endif()

if(UPDATE)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${ACTUAL}" "${EXPECTED}")
    message(STATUS "wrote ${EXPECTED}")
    return()
endif()

set(compareOptions "")
if(IGNORE_EOL)
    set(compareOptions --ignore-eol)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files ${compareOptions} "${EXPECTED}" "${ACTUAL}"
    RESULT_VARIABLE differ)
if(differ EQUAL 0)
    return()
endif()

# Show where they part: the first differing line, around its first differing character.
file(READ "${EXPECTED}" want)
file(READ "${ACTUAL}" got)
string(LENGTH "${want}" wantLength)
string(LENGTH "${got}" gotLength)
set(low 0)
if(wantLength LESS gotLength)
    set(high ${wantLength})
else()
    set(high ${gotLength})
endif()
# Longest common prefix by bisection: [0, low) is common, [0, high] may be.
while(low LESS high)
    math(EXPR mid "(${low} + ${high} + 1) / 2")
    string(SUBSTRING "${want}" 0 ${mid} a)
    string(SUBSTRING "${got}" 0 ${mid} b)
    if(a STREQUAL b)
        set(low ${mid})
    else()
        math(EXPR high "${mid} - 1")
    endif()
endwhile()
string(SUBSTRING "${want}" 0 ${low} common)
string(REGEX MATCHALL "\n" newlines "${common}")
list(LENGTH newlines line)
math(EXPR line "${line} + 1")
math(EXPR from "${low} - 160")
if(from LESS 0)
    set(from 0)
endif()
string(SUBSTRING "${want}" ${from} 320 wantAround)
string(SUBSTRING "${got}" ${from} 320 gotAround)
message(FATAL_ERROR
    "${ACTUAL} differs from ${EXPECTED} from line ${line} (frame ${line} of the trace), "
    "character ${low} of the file.\n"
    "expected: ...${wantAround}...\n"
    "actual:   ...${gotAround}...\n"
    "If the change is intended, regenerate the trace as tests/traces/README.md says.")
