# Proves that the rules guard bites: builds it twice from a copy of the sources, as they are
# and with the lock delay one frame longer, and expects the first to pass and the second to
# fail, saying that the games changed under an unchanged rules version.
#
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<C++ compiler> -P guard_bites.cmake
#
# Only what the guard needs is compiled: the game, the common and scripted kits, the
# harness, the tests' support and the guard, in one compiler call; the changed file is
# compiled again on its own.
foreach(var SOURCE WORK CXX)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "guard_bites.cmake needs -D${var}=...")
    endif()
endforeach()

set(copy "${WORK}/src")
file(REMOVE_RECURSE "${WORK}")
foreach(folder main model rules display platform/common platform/scripted harness tests/support tests/rules_guard)
    file(COPY "${SOURCE}/${folder}/" DESTINATION "${copy}/${folder}")
endforeach()
file(COPY "${SOURCE}/platform/kit.h" "${SOURCE}/platform/kit_game.h" DESTINATION "${copy}/platform")

set(sources "")
foreach(folder main model rules display platform/common platform/scripted)
    file(GLOB found "${copy}/${folder}/*.cpp")
    list(APPEND sources ${found})
endforeach()
list(APPEND sources "${copy}/harness/game_fixture.cpp" "${copy}/tests/support/play_fixture.cpp"
    "${copy}/tests/support/soak_play.cpp" "${copy}/harness/soak_bot.cpp" "${copy}/tests/rules_guard/rules_guard.cpp")
set(flags -std=c++17 -O1 -DKELMO_DEBUG_MODE=0 "-I${copy}")

function(run what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}"
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}${err}")
    endif()
endfunction()

run("compiling the copy" "${CXX}" ${flags} -c ${sources})
file(GLOB objects "${WORK}/*.o")
list(LENGTH sources sourceCount)
list(LENGTH objects objectCount)
if(NOT sourceCount EQUAL objectCount)
    message(FATAL_ERROR "${sourceCount} sources gave ${objectCount} objects: two sources share a file name, "
        "and one compiler call puts their objects in one folder")
endif()
run("linking the guard" "${CXX}" ${objects} -o "${WORK}/guard_as_is")

# The lock delay: the frames a resting block waits before it locks.
set(changed "${copy}/model/blocks_game.cpp")
file(READ "${changed}" text)
string(FIND "${text}" "game.Limit_Landing = 30;" at)
string(REPLACE "game.Limit_Landing = 30;" "game.Limit_Landing = 31;" edited "${text}")
string(FIND "${edited}" "game.Limit_Landing = 30;" left)
if(at EQUAL -1 OR NOT left EQUAL -1)
    message(FATAL_ERROR "model/blocks_game.cpp no longer sets the lock delay once as \"game.Limit_Landing = 30;\": "
        "pick the constant this test changes again")
endif()
file(WRITE "${changed}" "${edited}")
run("compiling the changed file" "${CXX}" ${flags} -c "${changed}")
run("linking the changed guard" "${CXX}" ${objects} -o "${WORK}/guard_changed")

execute_process(COMMAND "${WORK}/guard_as_is" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the guard built from the unchanged copy fails (${status}), so this test proves nothing:\n${out}")
endif()
execute_process(COMMAND "${WORK}/guard_changed" OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 1 OR NOT out MATCHES "the games changed, but the rules version did not")
    message(FATAL_ERROR "with the lock delay changed, the guard should fail saying the games changed; "
        "it gave ${status}:\n${out}")
endif()
message(STATUS "the guard passes the sources as they are and fails them with the lock delay changed:\n${out}")
