// Whether the player left the sound muted, kept between runs: the file settings.txt in the
// game's settings folder (user_files.h: $XDG_CONFIG_HOME/kelmo, %APPDATA%\Kelmo), one line,
// "sound=on" or "sound=off", written whole.
//
// The file comes from outside. A missing one says nothing; a bad, oversized or linked one
// costs one line on stderr and is left unread. Sound never depends on the file: a folder
// that cannot be written costs one line at the first change, and the mute key goes on
// working for the run.
#pragma once

#include <cstddef>

// What the file's bytes say: false with `why` filled ("line 2: ...") when they are not a
// setting. Blank lines and lines starting with '#' are skipped; spaces around the name and
// the value and a CR before the line's end are allowed.
bool SoundSetting_Parse(const unsigned char* bytes, std::size_t size, bool& muted, char* why, std::size_t whySize);

// Opens the settings folder and reads the file: true when it says the sound was left muted.
bool SoundSetting_Start();
// The sound as the run starts with it (KELMO_SOUND may overrule the file): what later
// changes are measured against.
void SoundSetting_StartedAs(bool muted);
// Keeps `muted` when it differs from what the run last kept or started with. A write of a
// few bytes flushed to the disk: call it where a frame has time to spare (after a present).
void SoundSetting_Follow(bool muted);
void SoundSetting_End();
