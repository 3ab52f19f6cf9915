# shellcheck shell=bash
# What every Kelmo Debian package (amd64 or arm64) must hold and leave behind, shared by
# packaging/check-package.sh and tools/arm64/check-package.sh. Source it from bash; it
# defines functions and the counters of check.
#
#   deb_files              the package's files, one a line, as dpkg-deb -c names them (./usr/...)
#   deb_missing ROOT       prints the files of deb_files not found below ROOT (an unpacked
#                          package, or / once installed)
#   deb_left INSTALLED     prints what is still there of the paths listed in the file
#                          INSTALLED (dpkg -L before the purge): the package's own files and
#                          folders; shared folders that another package owns or that hold
#                          other files may stay
#   check NAME COMMAND...  runs the command, prints "ok: NAME" or "FAILED: NAME" and counts
#                          it in $passes or $failures
#   deb_lintian PACKAGE    prints lintian's findings for the record and checks that none is
#                          an error
#   deb_check_can_install  ends the script unless it runs as root on a machine without kelmo
#                          installed (a check installs, then purges, the package)

passes=0
failures=0

deb_check_can_install() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "${0##*/} installs and removes a package: run it as root" >&2
        exit 1
    fi
    if dpkg-query -W -f='${Status}\n' kelmo 2>/dev/null | grep -q 'installed'; then
        echo "kelmo is installed on this machine already; the check would remove it." >&2
        echo "Remove it first: apt-get purge kelmo" >&2
        exit 1
    fi
}
check() {
    local name=$1
    shift
    if "$@"; then
        echo "ok: $name"
        passes=$((passes + 1))
    else
        echo "FAILED: $name"
        failures=$((failures + 1))
    fi
}

deb_lintian() {
    local findings status=0
    findings=$(lintian --fail-on error --display-info --tag-display-limit 0 "$1" 2>&1) || status=$?
    findings=$(grep -v '^running with root' <<<"$findings" || true)
    echo "lintian says:"
    echo "${findings:-  (nothing)}" | sed 's/^/  /'
    check "lintian finds no error (exit $status)" test "$status" -eq 0
}

deb_files() {
    cat <<'EOF'
./usr/games/kelmo
./usr/games/kelmo-replay
./usr/lib/games/kelmo/kelmo
./usr/share/games/kelmo/Bitmap/tetblock.bmp
./usr/share/games/kelmo/Bitmap/FieldFrame.png
./usr/share/games/kelmo/Bitmap/Result.bmp
./usr/share/games/kelmo/Bitmap/gameover.png
./usr/share/games/kelmo/Bitmap/tetblockover.bmp
./usr/share/games/kelmo/fonts/unifont-ascii.otf
./usr/share/games/kelmo/fonts/LICENSE-unifont.txt
./usr/share/applications/kelmo.desktop
./usr/share/icons/hicolor/48x48/apps/kelmo.png
./usr/share/icons/hicolor/256x256/apps/kelmo.png
./usr/share/man/man6/kelmo.6.gz
./usr/share/man/man6/kelmo-replay.6.gz
./usr/share/doc/kelmo/copyright
./usr/share/doc/kelmo/changelog.gz
EOF
}

deb_missing() {
    local root=$1 path
    while IFS= read -r path; do
        [[ -f $root/$path ]] || echo "$path"
    done < <(deb_files)
}

deb_left() {
    local path
    while IFS= read -r path; do
        [[ $path == /. ]] && continue
        if [[ -d $path ]]; then
            dpkg-query -S "$path" >/dev/null 2>&1 && continue
            [[ $path == *kelmo* || -z $(ls -A "$path") ]] && echo "$path"
        elif [[ -e $path || -L $path ]]; then
            echo "$path"
        fi
    done <"$1"
    return 0
}
