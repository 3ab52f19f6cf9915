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

// "#r=" and the bytes; the caller puts the page's address before it.
std::string ReplayLink_Make(const std::uint8_t* bytes, std::size_t size);
// The bytes of the replay in a link: a whole address, or only its "#r=..." part. Nothing
// else may follow the replay's characters. False, with `error` set, when the link holds no
// replay, is over the cap or is not base64url.
bool ReplayLink_Read(const char* link, std::size_t length, std::vector<std::uint8_t>& bytes, ReplayError& error);
