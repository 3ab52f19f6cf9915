#!/usr/bin/env bash
# Fails on an include that runs up the layers. The game's layers, top to bottom:
#   main -> display, rules -> model -> platform (kit.h and the platforms behind it)
# A file may include its own layer and any layer below it; display/ and rules/ are peers
# that neither includes the other (drawing reads the record, the rules never draw);
# platform/ includes nothing of the game. tests/, tools/, bench/, harness/ and kelmo-replay/
# stand outside and may include any layer, but no layer may include them.
#
# Inside platform/, the kits (platform/README.md) run one way as well:
#   seam (kit.h, kit_game.h) <- common <- sdl <- desktop, web;  common <- scripted
#   seam, common <- replay <- sdl, desktop, web
#   seam <- files <- sdl, desktop, web
# common/ and sdl/ include neither the desktop nor the web kit, those two do not include
# each other, the scripted kit includes no SDL kit, and the seam includes no kit. The
# replay codec (with the journal a run is recorded into and the watcher's speeds) is plain
# C++: only the SDL kits use it, and neither it nor common/ includes SDL; nor does files/,
# the plain file read whole that the SDL kits and kelmo-replay share.
# Inside the desktop and web kits' folders, the kit itself (<folder>_kit.cpp) and its
# program entry (<folder>_main.cpp) stand on top: the units they call (present, wait,
# pacing, fit, ...) never include them back. (sdl/ is not such a kit: sdl_kit.h there is
# the window and renderer that its units draw with.)
#   tools/check_layers.sh [REPO]
set -euo pipefail
repo=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$repo"

rank() {
    case $1 in
    platform) echo 0 ;;
    model) echo 1 ;;
    rules | display) echo 2 ;;
    main) echo 3 ;;
    *) echo 99 ;; # tests/, tools/, bench/, harness/, kelmo-replay/: above every layer
    esac
}

# The kit a file under platform/ belongs to: its folder, or "seam" for the files beside
# the folders.
kit_of() {
    local rest=${1#platform/}
    if [[ $rest == */* ]]; then echo "${rest%%/*}"; else echo seam; fi
}

# The kits each kit may include besides itself.
kit_may_include() {
    case $1 in
    seam) echo "" ;;
    common) echo "seam" ;;
    sdl) echo "seam common replay files" ;;
    desktop | web) echo "seam common sdl replay files" ;;
    scripted | replay) echo "seam common" ;;
    *) echo "seam common" ;; # a new folder: it may use what every kit shares until it says more
    esac
}

# The kit itself and its program entry, on top of their folder's units.
is_kit_top() {
    local path=$1 kit
    kit=$(kit_of "$path")
    [[ ${path##*/} == "${kit}_kit."* || ${path##*/} == "${kit}_main."* ]]
}

bad=0
checked=0
while IFS= read -r file; do
    checked=$((checked + 1))
    own=${file%%/*}
    own_rank=$(rank "$own")
    while IFS=: read -r line target; do
        layer=${target%%/*}
        if [[ $(rank "$layer") -gt $own_rank ]]; then
            echo "$file:$line: includes \"$target\": $own/ must not reach up to $layer/" >&2
            bad=$((bad + 1))
        elif [[ $layer != "$own" && $(rank "$layer") -eq $own_rank && $own_rank -ne 99 ]]; then
            echo "$file:$line: includes \"$target\": $own/ and $layer/ are peers and must not include each other" >&2
            bad=$((bad + 1))
        elif [[ $own == platform && $layer == platform ]]; then
            own_kit=$(kit_of "$file")
            target_kit=$(kit_of "$target")
            if [[ $target_kit != "$own_kit" && " $(kit_may_include "$own_kit") " != *" $target_kit "* ]]; then
                echo "$file:$line: includes \"$target\": the $own_kit kit must not reach the $target_kit kit" >&2
                bad=$((bad + 1))
            elif [[ $target_kit == "$own_kit" && ($own_kit == desktop || $own_kit == web) ]] &&
                is_kit_top "$target" && ! is_kit_top "$file"; then
                echo "$file:$line: includes \"$target\": a unit of the $own_kit kit must not call its kit back" >&2
                bad=$((bad + 1))
            fi
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find main display rules model platform -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# The kits that must build without SDL: any include naming SDL, in quotes or brackets.
while IFS=: read -r file line _; do
    echo "$file:$line: includes SDL: the $(kit_of "$file") kit is plain C++" >&2
    bad=$((bad + 1))
done < <(grep -rn -i '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' platform/common platform/replay platform/files || true)

if [[ $bad -ne 0 ]]; then
    echo "layers: $bad include(s) break the layer order" >&2
    exit 1
fi
echo "layers: $checked files, every include runs down the order main -> display, rules -> model -> platform, and the kits keep to their own (common, replay and files without SDL)"
