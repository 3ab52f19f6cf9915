# What the portable Linux builds share: the Debian 11 roots they build and run in, the
# mounts into them, and which libraries travel with the game. Source it from bash (after
# setting pkg_who); it brings tools/lib/packages.sh and tools/lib/build_facts.sh with it,
# and defines functions and a few names.
#
#   portable_arch_ok ARCH          true for x86_64 and aarch64, the two folders we make
#   portable_bundled               the libraries the folder carries in lib/, by soname: the
#                                  one list that build.sh copies, test.sh checks and the
#                                  README names
#   portable_root KIND BUILD       the cached root of that kind (make-root.sh), its path
#                                  to $root; BUILD is where sources and logs go
#   portable_hold_root ROOT        waits for, then holds until the script ends, the right to
#                                  mount into ROOT: builds in one root share its mount points
#   portable_bind FROM TO [ro]     bind-mounts a host folder into a root; every mount made
#                                  here is undone by portable_unmount_all (called from the
#                                  EXIT trap of each script that mounts)
#   portable_proc ROOT             /proc and /dev inside ROOT, for builds and the game
#   portable_in ROOT COMMAND...    runs a command inside ROOT with a clean environment
#   portable_refuse_mounted DIR    ends the script when anything is mounted below DIR (a
#                                  killed run could leave one; removing the folder then
#                                  would reach through into the host)
#   portable_programs FOLDER       the folder's programs and libraries, one a line
#   portable_glibc_need OBJDUMP FILE...
#                                  the newest GLIBC_ version the files ask for (objdump -T;
#                                  OBJDUMP is objdump or aarch64-linux-gnu-objdump)
#   portable_foreign_needs OBJDUMP FILE
#                                  the libraries FILE needs that are neither glibc's nor
#                                  bundled, one a line: none, for every file of the folder

# shellcheck shell=bash disable=SC2034 # the names are for the scripts that source it
portable_lib=${BASH_SOURCE[0]}
portable_here=$(cd "$(dirname "$portable_lib")" && pwd)
# shellcheck source=../lib/packages.sh
. "$portable_here/../lib/packages.sh"
# shellcheck source=../lib/build_facts.sh
. "$portable_here/../lib/build_facts.sh"

# The bundled SDL stack. SDL itself loads X11, Wayland, KMS/DRM, ALSA and PulseAudio when
# the system has them, so none of those travel with the game; libstdc++ and libgcc are linked
# into the programs (a libstdc++.so beside the game would be loaded by the system's Mesa
# drivers too, and break them).
portable_bundled=(libSDL2-2.0.so.0 libSDL2_image-2.0.so.0 libSDL2_ttf-2.0.so.0)

# A build or test stopped by a signal still runs its EXIT trap, which undoes its mounts.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

portable_arch_ok() { [[ $1 == x86_64 || $1 == aarch64 ]]; }

portable_root() {
    root=$("$portable_here/make-root.sh" "$1" "$2") || exit 1
    [[ -d $root/usr/bin ]] || pkg_die "make-root.sh $1 gave no root ($root)"
}

portable_hold_root() {
    local fd
    # Inside the root, so that it goes when an older root is removed.
    exec {fd}>>"$1/.kelmo-mounts.lock" || pkg_die "cannot open $1/.kelmo-mounts.lock"
    if ! flock -n "$fd"; then
        pkg_say "waiting for another build in $1"
        flock "$fd" || pkg_die "cannot lock $1/.kelmo-mounts.lock"
    fi
}

portable_mounts=()
portable_bind() {
    local from=$1 to=$2
    [[ -d $to ]] || pkg_die "no mount point $to"
    mount --bind "$from" "$to" || pkg_die "cannot bind $from to $to"
    portable_mounts+=("$to")
    if [[ ${3:-} == ro ]]; then
        mount -o remount,bind,ro "$to" || pkg_die "cannot make $to read-only"
    fi
}

portable_proc() {
    local root=$1
    mkdir -p "$root/proc" "$root/dev"
    mount -t proc proc "$root/proc" || pkg_die "cannot mount /proc in $root"
    portable_mounts+=("$root/proc")
    portable_bind /dev "$root/dev"
}

portable_unmount_all() {
    local i point
    for ((i = ${#portable_mounts[@]} - 1; i >= 0; i--)); do
        point=${portable_mounts[i]}
        umount "$point" 2>/dev/null || umount -l "$point" 2>/dev/null ||
            pkg_say "could not unmount $point"
    done
    portable_mounts=()
}

portable_refuse_mounted() {
    local dir
    dir=$(realpath -m "$1")
    if findmnt -rn -o TARGET | awk -v d="$dir/" 'index($0 "/", d) == 1 { found = 1 } END { exit !found }'; then
        pkg_die "something is still mounted below $dir (see findmnt); unmount it first"
    fi
}

portable_in() {
    local root=$1
    shift
    env -i PATH=/opt/cmake/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root LC_ALL=C.UTF-8 TZ=UTC \
        SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-}" /usr/sbin/chroot "$root" "$@"
}

portable_programs() {
    printf '%s\n' "$1/kelmo.bin" "$1/kelmo-replay" "$1"/lib/*
}

portable_glibc_need() {
    local objdump=$1 file
    shift
    for file; do
        # A file may ask for no versioned glibc call at all.
        "$objdump" -T "$file" | { grep -o 'GLIBC_[0-9.]*' || true; } | sed 's/GLIBC_//'
    done | sort -uV | tail -n 1
}

# What glibc itself is made of, for both architectures.
portable_glibc_libraries=" libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 ld-linux-aarch64.so.1 "
portable_foreign_needs() {
    local needed
    for needed in $("$1" -p "$2" | awk '$1 == "NEEDED" { print $2 }'); do
        [[ $portable_glibc_libraries == *" $needed "* || " ${portable_bundled[*]} " == *" $needed "* ]] ||
            echo "$needed"
    done
}
