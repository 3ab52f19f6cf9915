// The version of the rules this build plays. A replay holds only a seed and pad states, so
// it plays the same game only under the same rules: any change that alters any frame of
// any game (a timing, a score, the order of a frame's steps, the random source, what the
// state hash reads) must raise it. tests/rules_guard/rules_guard.cpp pins a digest of many games
// to each version and fails when the games change under an unchanged version.
#pragma once

constexpr int Rules_Version = 1;
