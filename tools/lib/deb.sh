# shellcheck shell=bash
# The check of a Kelmo Debian package (amd64 or arm64): what every package must hold, be and
# leave behind. packaging/check-package.sh (this machine's package) and
# tools/arm64/check-package.sh (the arm64 one, through multiarch) run it. Source it from bash
# after tools/lib/window.sh, whose clean-up at exit calls stop_more: this library's stop_more
# purges a package a failed check left installed, after the hook deb_stop_more.
#
#   deb_check_package PACKAGE ARCH
#                          the checks, in order: the package itself (its name, architecture
#                          and version, computed dependencies, every file and nothing else,
#                          owners and modes, the program for ARCH and stripped, the desktop
#                          entry, icons, man page and changelog), lintian; installed through
#                          apt (where its files go), then
#                          the calling script's deb_check_installed, which starts the
#                          installed game; purged, with nothing left. Prints the counts and
#                          returns 0 when every check passed.
#   deb_check_can_install  ends the script unless it runs as root on a machine without kelmo
#                          installed (a check installs, then purges, the package)
#   check NAME COMMAND...  runs the command, prints "ok: NAME" or "FAILED: NAME" and counts
#                          it in $passes or $failures
#
# and the parts of it:
#   deb_files              the package's files, one a line, as dpkg-deb -c names them (./usr/...)
#   deb_missing ROOT       prints the files of deb_files not found below ROOT (an unpacked
#                          package, or / once installed)
#   deb_left INSTALLED     prints what is still there of the paths listed in the file
#                          INSTALLED (dpkg -L before the purge): the package's own files and
#                          folders; shared folders that another package owns or that hold
#                          other files may stay
#   deb_lintian PACKAGE    prints lintian's findings for the record and checks that none is
#                          an error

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

deb_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=build_facts.sh
. "$(dirname "${BASH_SOURCE[0]}")/build_facts.sh"
deb_installed=
deb_stop_more() { :; }
# A failed check leaves nothing installed behind it. Through apt, which waits while another
# install holds dpkg's lock.
stop_more() {
    deb_stop_more
    if [[ -n $deb_installed ]]; then deb_purge "$deb_installed" >/dev/null 2>&1 || true; fi
}
deb_purge() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 purge -y -qq "$1"; }

# What file(1) says of a program built for each architecture.
declare -A deb_program_type=([amd64]='x86-64' [arm64]='ARM aarch64')

deb_check_package() {
    local package=$1 arch=$2 name=kelmo:$2 version
    version=$(kelmo_version)
    [[ -n ${deb_program_type[$arch]:-} ]] || { echo "deb_check_package: no check for architecture $arch" >&2; return 2; }

    # ------------------------------------------------------------------ the package
    echo "package: $package ($(stat -c %s "$package") bytes)"
    check "package named kelmo_${version}_$arch.deb" test "$(basename "$package")" = "kelmo_${version}_$arch.deb"
    check "package is for $arch" test "$(dpkg-deb -f "$package" Architecture)" = "$arch"
    check "package version is the project's" test "$(dpkg-deb -f "$package" Version)" = "$version"
    local depends
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    # dpkg-shlibdeps writes the lowest versions the program's symbols need: a hand-written list
    # would not have them.
    check "dependencies computed (SDL2 libraries with their versions among them)" \
        grep -Eq 'libsdl2-2\.0-0 \(>= [^)]+\).*libsdl2-image-2\.0-0 \(>= [^)]+\).*libsdl2-ttf-2\.0-0 \(>= ' <<<"$depends"
    check "libdecor's plugin recommended (title bars on GNOME's Wayland)" \
        grep -q 'libdecor-0-plugin-1-cairo' <<<"$(dpkg-deb -f "$package" Recommends)"

    local root=$work/package-root missing extra program_type
    dpkg-deb -c "$package" >"$work/contents"
    dpkg-deb -x "$package" "$root"
    mapfile -t missing < <(deb_missing "$root")
    check "package holds every file (missing: ${missing[*]:-none})" test ${#missing[@]} -eq 0
    extra=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | grep -vxF -f <(deb_files) || true)
    check "package holds nothing else (more: ${extra:-none})" test -z "$extra"
    check "everything owned by root:root" test -z "$(awk '$2 != "root/root"' "$work/contents")"
    check "programs 0755, every other file 0644, folders 0755" \
        test -z "$(awk '
            $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print; next }
            $6 == "./usr/games/kelmo" || $6 == "./usr/games/kelmo-replay" || $6 == "./usr/lib/games/kelmo/kelmo" {
                if ($1 != "-rwxr-xr-x") print; next }
            { if ($1 != "-rw-r--r--") print }' "$work/contents")"
    program_type=$(file -b "$root/usr/lib/games/kelmo/kelmo")
    echo "file: $program_type"
    check "program is an $arch one (file says ${deb_program_type[$arch]})" grep -q "${deb_program_type[$arch]}" <<<"$program_type"
    check "program stripped" grep -q ', stripped' <<<"$program_type"
    local replay_type
    replay_type=$(file -b "$root/usr/games/kelmo-replay")
    check "kelmo-replay is an $arch program, stripped" \
        bash -c 'grep -q "$1" <<<"$2" && grep -q ", stripped" <<<"$2"' _ "${deb_program_type[$arch]}" "$replay_type"
    check "desktop entry starts the installed command in the game's menus" \
        grep -qx 'Exec=/usr/games/kelmo' "$root/usr/share/applications/kelmo.desktop"
    check "desktop entry valid (desktop-file-validate)" \
        desktop-file-validate "$root/usr/share/applications/kelmo.desktop"
    check "icons are 48 and 256 pixels square" test \
        "$(file -b "$root/usr/share/icons/hicolor/48x48/apps/kelmo.png" | cut -d, -f2)$(
           file -b "$root/usr/share/icons/hicolor/256x256/apps/kelmo.png" | cut -d, -f2)" \
        = " 48 x 48 256 x 256"
    check "man pages compressed by gzip -9n" \
        bash -c 'deb_gzip_9n "$1" && deb_gzip_9n "$2"' _ "$root/usr/share/man/man6/kelmo.6.gz" \
        "$root/usr/share/man/man6/kelmo-replay.6.gz"
    check "changelog compressed by gzip -9n" deb_gzip_9n "$root/usr/share/doc/kelmo/changelog.gz"
    check "changelog's latest entry is this version" \
        test "$(zcat "$root/usr/share/doc/kelmo/changelog.gz" | sed -n '1s/^kelmo (\([^)]*\)).*/\1/p')" = "$version"

    # lintian: errors fail the check; warnings and notes are printed for the record.
    deb_lintian "$package"

    # ------------------------------------------------------------------ installed
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
        "$package" >/dev/null
    deb_installed=$name
    check "$name installed" grep -q 'install ok installed' <<<"$(dpkg-query -W -f='${Status}' "$name")"
    dpkg -L "$name" >"$work/installed-files"
    local misplaced absent
    mapfile -t misplaced < <(deb_files | sed 's/^\.//' | grep -vxF -f "$work/installed-files" || true)
    mapfile -t absent < <(deb_missing /)
    check "its files are where they belong (elsewhere: ${misplaced[*]:-none}; absent: ${absent[*]:-none})" \
        test $((${#misplaced[@]} + ${#absent[@]})) -eq 0
    deb_check_installed

    # ------------------------------------------------------------------ removed
    deb_purge "$name" >/dev/null
    deb_installed=
    check "package purged" bash -c '! dpkg-query -W "$1" >/dev/null 2>&1' _ "$name"
    local left
    mapfile -t left < <(deb_left "$work/installed-files")
    check "nothing of the package is left (left: ${left[*]:-none})" test ${#left[@]} -eq 0

    echo "$arch package: $passes passed, $failures failed"
    [[ $failures -eq 0 ]]
}

# gzip -9n: no file name, no time stamp (header bytes 3 to 7 zero), best compression (byte 8 = 2).
deb_gzip_9n() { test "$(od -An -tx1 -N9 "$1" | tr -d ' \n')" = "1f8b08000000000002"; }
export -f deb_gzip_9n
