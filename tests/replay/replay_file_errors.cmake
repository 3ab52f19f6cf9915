# kelmo-replay and replay files: every bad file of kelmo_write_bad_replays refused with exit 2
# and its line, every lying header caught with exit 3, links and --write as well.
#
#   cmake -DREPLAY=<kelmo-replay> -DWRITER=<kelmo_write_bad_replays> -DFIXTURE=<clears.kelr>
#         -DWORK=<scratch folder> [-DEMULATOR=<runner>] -P replay_file_errors.cmake
#
# EMULATOR runs the cross-built programs (wine64, qemu-aarch64).
set(failures 0)
function(expect name status prefix)
    cmake_parse_arguments(PARSE_ARGV 3 case "USAGE" "INPUT" "ARGS")
    if(NOT case_INPUT)
        set(case_INPUT "${WORK}/empty.pads")
    endif()
    execute_process(COMMAND ${EMULATOR} "${REPLAY}" ${case_ARGS} INPUT_FILE "${case_INPUT}"
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    string(FIND "${errors}" "${prefix}" at)
    if(NOT result EQUAL status)
        message(SEND_ERROR "${name}: expected exit ${status}, got ${result}; stderr: ${errors}")
    elseif(prefix STREQUAL "")
        if(NOT errors STREQUAL "")
            message(SEND_ERROR "${name}: expected nothing on stderr: ${errors}")
        endif()
    elseif(NOT at EQUAL 0)
        message(SEND_ERROR "${name}: stderr does not start with '${prefix}': ${errors}")
    elseif(NOT case_USAGE)
        # One line, nothing more; a usage error adds the usage.
        string(REGEX MATCHALL "\n" lines "${errors}")
        list(LENGTH lines count)
        if(NOT count EQUAL 1)
            message(SEND_ERROR "${name}: ${count} lines on stderr: ${errors}")
        endif()
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bad")
file(WRITE "${WORK}/empty.pads" "")
execute_process(COMMAND ${EMULATOR} "${WRITER}" "${FIXTURE}" "${WORK}/bad" RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "kelmo_write_bad_replays failed (${status}): ${errors}")
endif()

file(GLOB cases "${WORK}/bad/*.kelr")
list(LENGTH cases count)
if(count LESS 20)
    message(FATAL_ERROR "only ${count} bad replays were written")
endif()
foreach(case IN LISTS cases)
    get_filename_component(name "${case}" NAME_WE)
    file(READ "${WORK}/bad/${name}.exit" status)
    file(READ "${WORK}/bad/${name}.message" text)
    expect("${name}" ${status} "kelmo-replay: ${case}: ${text}" ARGS --verify "${case}")
endforeach()

# The other modes refuse a bad file the same way.
set(flipped "${WORK}/bad/flipped_pad_bit.kelr")
expect("frames of a bad file" 2 "kelmo-replay: ${flipped}: checksum mismatch" ARGS "${flipped}")
expect("link of a bad file" 2 "kelmo-replay: ${flipped}: checksum mismatch" ARGS --link "${flipped}")
expect("missing file" 2 "kelmo-replay: ${WORK}/nosuch.kelr: cannot open" ARGS --verify "${WORK}/nosuch.kelr")

# Links: the tool takes one wherever it takes a file.
execute_process(COMMAND ${EMULATOR} "${REPLAY}" --link "${FIXTURE}" --base "https://example.org/kelmo/#old"
    OUTPUT_VARIABLE link RESULT_VARIABLE status)
string(STRIP "${link}" link)
if(NOT status EQUAL 0 OR NOT link MATCHES "^https://example.org/kelmo/#r=[A-Za-z0-9_-]+$")
    message(SEND_ERROR "--link gave ${status}: ${link}")
endif()
execute_process(COMMAND ${EMULATOR} "${REPLAY}" --verify "${link}" OUTPUT_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "link: frame count, score and final hash match")
    message(SEND_ERROR "--verify of the fixture's link gave ${status}: ${output}")
endif()
string(LENGTH "https://example.org/kelmo/#r=" at)
string(SUBSTRING "${link}" 0 ${at} head)
string(SUBSTRING "${link}" ${at} -1 tail)
string(SUBSTRING "${tail}" 1 -1 rest)
math(EXPR position "${at} + 1")
expect("link with a stray character" 2 "kelmo-replay: link: not base64url at character ${position}"
    ARGS --verify "${head}!${rest}")
# The fixture's bytes with one byte changed, through a link: "S0VMUg" is "KELR".
string(REPLACE "S0VMUg" "S0VMUw" changed "${link}")
expect("link of a changed file" 2 "kelmo-replay: link: " ARGS --verify "${changed}")
expect("link to nothing" 2 "kelmo-replay: link: empty file" ARGS --verify "https://example.org/#r=")

# Writing: pads that do not fit, a folder that cannot be written, arguments that clash.
file(WRITE "${WORK}/wide.pads" "0\n16\n0x10000\n")
expect("pad past 16 bits" 2 "kelmo-replay: line 3: pad state 0x10000 does not fit a replay (16 bits)"
    INPUT "${WORK}/wide.pads" ARGS --write "${WORK}/wide.kelr")
file(WRITE "${WORK}/frames.pads" "0\n0x10\n0\n0x10\n")
expect("unwritable folder" 1 "kelmo-replay: cannot write ${WORK}/nosuch/x.kelr"
    INPUT "${WORK}/frames.pads" ARGS --write "${WORK}/nosuch/x.kelr")
expect("seed with a replay" 2 "kelmo-replay: a replay file brings its own seed" USAGE ARGS --seed 3 "${FIXTURE}")
expect("--played-at alone" 2 "kelmo-replay: --played-at goes with --write" USAGE INPUT "${WORK}/frames.pads"
    ARGS --played-at 5)
expect("--base alone" 2 "kelmo-replay: --base goes with --link" USAGE ARGS --verify "${FIXTURE}" --base x)

# Written and read back: the images that failed in the written run fail when it is verified.
expect("write" 0 "" INPUT "${WORK}/frames.pads" ARGS --missing tetblock.bmp --write "${WORK}/written.kelr")
execute_process(COMMAND ${EMULATOR} "${REPLAY}" --verify "${WORK}/written.kelr"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(SEND_ERROR "--verify of a written replay gave ${status}: ${output}${errors}")
endif()
