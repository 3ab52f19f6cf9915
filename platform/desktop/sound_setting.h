// How the player left the sound, kept between runs: the file settings.txt in the game's
// settings folder (user_files.h: $XDG_CONFIG_HOME/kelmo, %APPDATA%\Kelmo), a line a key,
// "sound=on" or "sound=off" and "volume=0" to "volume=10", always written whole with both.
//
// The file comes from outside, and is read key by key. A missing one says nothing; an
// oversized or linked one costs one line on stderr and is left unread; a bad line costs one
// line (the first bad one is named), its key keeps its default (sound on, full volume) and
// the good keys are taken. Sound never depends on the file: a folder that cannot be written
// costs one line at the first change, and the keys go on working for the run.
#pragma once

#include <cstddef>

struct SoundChoice {
    bool muted;
    int volume; // 0 .. SoundSetting_VolumeSteps
};

constexpr int SoundSetting_VolumeSteps = 10;
constexpr SoundChoice SoundSetting_Default = {false, SoundSetting_VolumeSteps};

// What the file's bytes say, key by key: `choice` holds every good key's value and the
// default for the others. False with `why` filled ("line 2 is ...") when a line is not a
// setting, or when no key is there. Blank lines and lines starting with '#' are skipped;
// spaces around the name and the value and a CR before the line's end are allowed.
bool SoundSetting_Parse(const unsigned char* bytes, std::size_t size, SoundChoice& choice, char* why,
                        std::size_t whySize);

// Opens the settings folder and reads the file: how the player left the sound.
SoundChoice SoundSetting_Start();
// The sound as the run starts with it (KELMO_SOUND may overrule the file): what later
// changes are measured against.
void SoundSetting_StartedAs(SoundChoice choice);
// Keeps `choice` when it differs from what the run last kept or started with. A write of a
// few bytes flushed to the disk: call it where a frame has time to spare (after a present).
void SoundSetting_Follow(SoundChoice choice);
void SoundSetting_End();
