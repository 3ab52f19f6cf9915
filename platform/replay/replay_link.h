// A replay as a link: the file's bytes in base64url, without padding, behind "#r=" on the
// page's address. The part after '#' never reaches a server.
#pragma once

#include "platform/replay/replay_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What follows "#r=": no longer than a file at the size cap in base64url.
constexpr std::size_t ReplayLink_MaxCharacters = 1398102;

// The longest argument a Linux command line takes (a page short of 128 KiB, its end
// included): a longer link goes on standard input ("-") or stays a file.
constexpr std::size_t ReplayLink_ArgumentCap = 131071;
// What standard input may hold in place of a file or a link: a link at the cap behind an
// address and line ends of up to 4 KB (a file at its size cap is smaller).
constexpr std::size_t ReplayLink_InputCap = ReplayLink_MaxCharacters + 4096;

// "#r=" and the bytes; the caller puts the page's address before it.
std::string ReplayLink_Make(const std::uint8_t* bytes, std::size_t size);
// The bytes of the replay in a link: a whole address, or only its "#r=..." part. Nothing
// else may follow the replay's characters. False, with `error` set, when the link holds no
// replay, is over the cap or is not base64url.
bool ReplayLink_Read(const char* link, std::size_t length, std::vector<std::uint8_t>& bytes, ReplayError& error);
// The replay in what came on standard input: a replay file's bytes as they are (the file
// itself is checked by whoever reads it), or a link with blanks and line ends around it.
// False, with `error` set, when it is neither.
bool ReplayLink_FromInput(const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& bytes,
                          ReplayError& error);
