// The profile file format (all numbers little-endian):
//   "TWPF" | u16 version (1) | u16 flags (0) | u32 application count |
//   per application: u16 name length | name | u32 key count |
//     per key: u16 name length | name | u32 value length | value |
//   u32 CRC-32 of every byte before it.
// Names are stored without NUL; values as the caller gave them (strings
// with their NUL). A file is written whole: a temporary file beside it,
// fsync, rename over the old one, fsync of the folder, so that a crash at
// any moment leaves the old or the new profile and never a mix.
#pragma once
#include "os2/types.h"
#include <string>
#include <utility>
#include <vector>

namespace os2::fs {

// One application and its keys, in the order they were first written.
struct ProfileApp {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};
using ProfileData = std::vector<ProfileApp>;

std::string EncodeProfile(const ProfileData& data);
// ERROR_BAD_FORMAT when the bytes are not a profile (wrong magic or
// version), ERROR_INVALID_DATA when they are a damaged one.
APIRET DecodeProfile(const std::string& bytes, ProfileData* data);
// Reads a whole file; ERROR_FILE_NOT_FOUND when it does not exist.
APIRET ReadWholeFile(const std::string& path, std::string* bytes);
// Replaces `path` by `bytes` atomically and durably.
APIRET WriteFileDurably(const std::string& path, const std::string& bytes);

}  // namespace os2::fs
