#!/bin/bash
# Starts Kelmo on a handheld, from the firmware's ports menu. The firmware's control helper
# (control.txt in its PortMaster folder) says where the ports live, which pad mapping the
# device has and how its exit hotkey is watched; the game's files stay in its own folder.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
    controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
    controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
    controlfolder="$XDG_DATA_HOME/PortMaster"
else
    controlfolder="/roms/ports/PortMaster"
fi

# shellcheck source=/dev/null
source "$controlfolder/control.txt"
# shellcheck source=/dev/null
[ -f "$controlfolder/mod_$CFW_NAME.txt" ] && source "$controlfolder/mod_$CFW_NAME.txt"
get_controls

# shellcheck disable=SC2154 # $directory comes from control.txt
GAMEDIR="/$directory/ports/kelmo"
cd "$GAMEDIR" || exit 1
: >"$GAMEDIR/log.txt" && exec > >(tee "$GAMEDIR/log.txt") 2>&1

# Replays, the sound setting and (without a runtime folder from the firmware) the
# single-instance lock live in the game's folder, not in a home folder the firmware may
# wipe. A runtime folder the firmware has stays: its sound server listens there.
mkdir -p "$GAMEDIR/conf/data" "$GAMEDIR/conf/config" "$GAMEDIR/conf/cache"
chmod 700 "$GAMEDIR/conf" "$GAMEDIR/conf/cache" 2>/dev/null
export XDG_DATA_HOME="$GAMEDIR/conf/data"
export XDG_CONFIG_HOME="$GAMEDIR/conf/config"
export XDG_CACHE_HOME="$GAMEDIR/conf/cache"
# shellcheck disable=SC2154 # $sdl_controllerconfig comes from get_controls
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"

# The firmware's exit hotkey ends the game; Back + Start held does too, with the pad alone.
$GPTOKEYB "kelmo.bin" &
pm_platform_helper "$GAMEDIR/kelmo.bin"
./kelmo.bin
pm_finish
