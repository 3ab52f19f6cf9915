# Installing Debian packages and fetching Debian source packages, for every script of the
# project that needs either. Source it from bash; it defines functions only.
#
#   pkg_install PACKAGE...          installs those not installed yet (apt-get update once)
#   pkg_missing PACKAGE...          prints those not installed, one a line
#   pkg_as_root COMMAND...          runs a command as root (directly, or through sudo)
#   pkg_fetch_source PKG DIR LOGS   downloads Debian's source of PKG, unpacks it with
#                                   Debian's patches into DIR/PKG; the package's version
#                                   ("name_version") is printed on stdout
#
# Messages go to stderr with the calling script's name in front ($pkg_who, default the
# script's file name). A failure ends the calling script with exit 1.

pkg_who=${pkg_who:-$(basename "$0")}
pkg_apt_updated=0

pkg_say() { echo "$pkg_who: $*" >&2; }
pkg_die() { echo "$pkg_who: error: $*" >&2; exit 1; }

pkg_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        pkg_die "needs root or sudo for: $*"
    fi
}

# Another script (a parallel build, unattended upgrades) may hold dpkg's lock for a while:
# installs wait for it. An update does not wait for another update's lock: it tries again
# for two minutes, which also rides out a short outage of the archive.
pkg_apt_update() {
    local tries=0
    if [[ $pkg_apt_updated -eq 0 ]]; then
        pkg_say "apt-get update"
        until pkg_as_root apt-get -o DPkg::Lock::Timeout=900 update -qq >&2; do
            ((++tries < 24)) || pkg_die "apt-get update failed"
            pkg_say "apt-get update failed; trying again in 5 s"
            sleep 5
        done
        pkg_apt_updated=1
    fi
}

pkg_missing() {
    local package native lines
    native=$(dpkg --print-architecture)
    for package in "$@"; do
        # Once a second architecture is added (tools/arm64/), a bare name also matches that
        # one's package: it stands for this machine's own, or an architecture-independent one.
        lines=$(dpkg-query -W -f='${Architecture} ${Status}\n' "$package" 2>/dev/null || true)
        if [[ $package == *:* ]]; then
            grep -qx "${package##*:} install ok installed" <<<"$lines" || echo "$package"
        else
            grep -Eqx "($native|all) install ok installed" <<<"$lines" || echo "$package"
        fi
    done
}

pkg_install() {
    local missing
    mapfile -t missing < <(pkg_missing "$@")
    [[ ${#missing[@]} -eq 0 ]] && return 0
    pkg_apt_update
    pkg_say "installing ${missing[*]}"
    pkg_as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >&2 ||
        pkg_die "could not install ${missing[*]}"
}

# apt-get source needs deb-src entries. Debian 12 ships none, so mirror every Debian binary
# archive this machine already uses (main, updates, security).
pkg_deb_src_entries() {
    local signed=""
    [[ -f /usr/share/keyrings/debian-archive-keyring.gpg ]] &&
        signed="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' \
        'Created-By: Packages' 'Origin: Debian' 2>/dev/null | sort -u |
        awk -v s="$signed" '$3 == "main" { print "deb-src " s $1 " " $2 " main" }'
}

# pkg_ensure_deb_src PKG: makes sure apt knows where PKG's source comes from.
pkg_ensure_deb_src() {
    local probe=$1 list=/etc/apt/sources.list.d/kelmo-deb-src.list entries
    [[ -n $(apt-cache showsrc "$probe" 2>/dev/null) ]] && return 0
    pkg_install dpkg-dev xz-utils
    entries=$(pkg_deb_src_entries)
    if [[ -z $entries ]]; then
        pkg_apt_update
        entries=$(pkg_deb_src_entries)
    fi
    [[ -n $entries ]] || pkg_die "no Debian archive configured in apt; cannot add deb-src"
    pkg_say "adding deb-src entries in $list"
    printf '# Added by kelmo tools/lib/packages.sh for apt-get source.\n%s\n' \
        "$entries" | pkg_as_root tee "$list" >/dev/null
    pkg_apt_updated=0
    pkg_apt_update
    [[ -n $(apt-cache showsrc "$probe" 2>/dev/null) ]] ||
        pkg_die "apt still knows no source for $probe after adding $list"
}

# pkg_fetch_source PKG DIR LOGS: where the security archive's source cannot be fetched,
# falls back to the version of the release's main archive.
pkg_fetch_source() {
    local pkg=$1 dir=$2 logs=$3 codename dsc log
    mkdir -p "$dir/dl-$pkg" "$logs"
    log=$logs/fetch-$pkg.log
    pkg_ensure_deb_src "$pkg"
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    pkg_say "fetching source of $pkg"
    if ! (cd "$dir/dl-$pkg" && apt-get source --download-only "$pkg") >>"$log" 2>&1; then
        [[ -n $codename ]] || pkg_die "apt-get source $pkg failed (log: $log)"
        pkg_say "  $pkg: default version not reachable, pinning the $codename archive's version"
        (cd "$dir/dl-$pkg" && apt-get source --download-only "$pkg/$codename") >>"$log" 2>&1 ||
            pkg_die "apt-get source $pkg/$codename failed (log: $log)"
    fi
    dsc=$(ls "$dir/dl-$pkg/${pkg}_"*.dsc 2>/dev/null | head -n 1 || true)
    [[ -n $dsc ]] || pkg_die "no .dsc for $pkg after apt-get source (log: $log)"
    rm -rf "${dir:?}/$pkg"
    dpkg-source -x "$dsc" "$dir/$pkg" >>"$log" 2>&1 || pkg_die "unpacking $dsc failed (log: $log)"
    basename "$dsc" .dsc
}
