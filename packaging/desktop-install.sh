#!/bin/sh
# Puts Kelmo in one user's desktop menus, and takes it out again, for a copy of the game
# that no package installed (the portable folder): the menu entry with "Watch the last
# game", the entry that opens a double-clicked .kelr replay, the replay files' type and the
# icons, all below ~/.local/share (XDG_DATA_HOME).
#
#   desktop-install.sh install COMMAND    COMMAND: the absolute path of the start script
#   desktop-install.sh uninstall
#
# It reads, from its own folder, the files the Debian package installs from packaging/:
# kelmo.desktop.in, kelmo-watch.desktop.in, kelmo-mime.xml and icons/kelmo-{48,256}.png.
# The desktop's caches are brought up to date where their tools are installed; desktops
# that have none of them read the folders themselves.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-${HOME:?HOME is not set}/.local/share}
case $data in
/*) ;;
*) echo "desktop-install.sh: XDG_DATA_HOME must be an absolute path, not '$data'" >&2; exit 2 ;;
esac
applications=$data/applications
mime=$data/mime
icons=$data/icons/hicolor

refresh() {
    if command -v update-mime-database >/dev/null 2>&1; then update-mime-database "$mime" || true; fi
    if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database "$applications" || true; fi
    if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$icons/index.theme" ]; then
        gtk-update-icon-cache -q "$icons" || true
    fi
}

# An Exec= line's argument: quoted where the path holds more than plain characters; inside
# the quotes ", `, $ and \ are escaped, and the desktop file's own string escaping doubles
# every backslash again. A percent sign is a field code unless doubled.
exec_argument() {
    case $1 in
    *[!A-Za-z0-9_./+-]*)
        printf '"%s"' "$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')"
        ;;
    *) printf '%s' "$1" ;;
    esac
}

# A template with its @KELMO_COMMAND_PATH@ replaced, as CMake's configure_file does it for
# the package. awk takes the replacement from the environment, so no character in it is special.
entry() {
    KELMO_EXEC=$2 awk '{
        line = $0; out = ""
        while ((i = index(line, "@KELMO_COMMAND_PATH@")) > 0) {
            out = out substr(line, 1, i - 1) ENVIRON["KELMO_EXEC"]
            line = substr(line, i + 20)
        }
        print out line
    }' "$here/$1"
}

case ${1:-} in
install)
    command=${2:-}
    case $command in
    /*) ;;
    *) echo "desktop-install.sh: install needs the start script's absolute path" >&2; exit 2 ;;
    esac
    case $command in
    *'
'*) echo "desktop-install.sh: the start script's path holds a line break" >&2; exit 2 ;;
    esac
    [ -x "$command" ] || { echo "desktop-install.sh: $command is not a program" >&2; exit 2; }
    quoted=$(exec_argument "$command")
    mkdir -p "$applications" "$mime/packages" "$icons/48x48/apps" "$icons/256x256/apps"
    entry kelmo.desktop.in "$quoted" >"$applications/kelmo.desktop"
    entry kelmo-watch.desktop.in "$quoted" >"$applications/kelmo-watch.desktop"
    cp "$here/kelmo-mime.xml" "$mime/packages/kelmo.xml"
    cp "$here/icons/kelmo-48.png" "$icons/48x48/apps/kelmo.png"
    cp "$here/icons/kelmo-256.png" "$icons/256x256/apps/kelmo.png"
    refresh
    echo "Kelmo is in the menus, and opens .kelr replays (below $data)."
    ;;
uninstall)
    rm -f "$applications/kelmo.desktop" "$applications/kelmo-watch.desktop" "$mime/packages/kelmo.xml" \
        "$icons/48x48/apps/kelmo.png" "$icons/256x256/apps/kelmo.png"
    [ -d "$mime" ] && [ -d "$applications" ] && refresh
    echo "Kelmo is out of the menus (below $data)."
    ;;
*)
    echo "usage: desktop-install.sh install COMMAND | uninstall" >&2
    exit 2
    ;;
esac
