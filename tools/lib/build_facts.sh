# Facts every build, package and release script needs, each read in one place. Source it
# from bash; it defines functions only.
#
#   kelmo_version                 the package version, from the project() line of CMakeLists.txt
#   kelmo_release_version         the release's version: the package version and the release
#                                 number kept in packaging/release-number (2.2.1)
#   kelmo_source_time             the sources' time in seconds since 1970: SOURCE_DATE_EPOCH
#                                 when set, else the last commit's time; a tree without git
#                                 (made by git archive) has that time in packaging/source-time,
#                                 which git archive fills in (.gitattributes: export-subst)
#   kelmo_source_commit           the commit the sources are, from git or, without it, from
#                                 packaging/source-commit (filled in by git archive as well)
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

# True when this tree has git history of its own: a source tarball unpacked inside another
# repository must not take that repository's commit or time.
build_facts_own_git() {
    [[ $(git -C "$build_facts_top" rev-parse --show-toplevel 2>/dev/null) == "$(cd "$build_facts_top" && pwd -P)" ]]
}

# build_facts_recorded FILE PATTERN: what git archive wrote into packaging/FILE.
build_facts_recorded() {
    local recorded
    recorded=$(tr -d '[:space:]' <"$build_facts_top/packaging/$1")
    [[ $recorded =~ $2 ]] || {
        echo "no git history here, and packaging/$1 holds nothing git archive filled in ('$recorded'):" \
            "make source tarballs with git archive, or set SOURCE_DATE_EPOCH" >&2
        return 1
    }
    echo "$recorded"
}

kelmo_source_time() {
    if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
        [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || { echo "SOURCE_DATE_EPOCH is not a number: '$SOURCE_DATE_EPOCH'" >&2; return 1; }
        echo "$SOURCE_DATE_EPOCH"
    elif build_facts_own_git; then
        git -C "$build_facts_top" log -1 --format=%ct
    else
        build_facts_recorded source-time '^[0-9]+$'
    fi
}

kelmo_source_commit() {
    if build_facts_own_git; then
        git -C "$build_facts_top" rev-parse HEAD
    else
        build_facts_recorded source-commit '^[0-9a-f]{40}$'
    fi
}

kelmo_replay_program() {
    echo "${1:?kelmo_replay_program: no build folder}/kelmo-replay/kelmo-replay"
}
