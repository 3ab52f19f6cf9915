# Facts every build, package and release script needs, each read in one place. Source it
# from bash; it defines functions only.
#
#   kelmo_version                 the package version, from the project() line of CMakeLists.txt
#   kelmo_release_version         the release's version: the package version and the release
#                                 number kept in packaging/release-number (2.2.1)
#   kelmo_source_time             the sources' time in seconds since 1970: SOURCE_DATE_EPOCH
#                                 when set, else the last commit's time
#   kelmo_replay_program BUILD    where a CMake build folder keeps the kelmo-replay program
#                                 (add .exe or .js for the Windows and web builds)

build_facts_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

kelmo_version() {
    sed -n 's/^project(kelmo VERSION \([0-9.]*\).*/\1/p' "$build_facts_top/CMakeLists.txt"
}

kelmo_release_version() {
    local number
    number=$(tr -d '[:space:]' <"$build_facts_top/packaging/release-number")
    [[ $number =~ ^[0-9]+$ ]] || { echo "packaging/release-number: not a number: '$number'" >&2; return 1; }
    echo "$(kelmo_version).$number"
}

kelmo_source_time() {
    if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
        echo "$SOURCE_DATE_EPOCH"
    else
        git -C "$build_facts_top" log -1 --format=%ct
    fi
}

kelmo_replay_program() {
    echo "${1:?kelmo_replay_program: no build folder}/kelmo-replay/kelmo-replay"
}
