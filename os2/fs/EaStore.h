// Where the EAs of a file live. Each EA is a Linux extended attribute
// "user.os2ea.<name>" whose value is the fEA flag byte followed by the
// value bytes exactly as OS/2 keeps them (type word, length, data). What
// the file system cannot hold (ext4 keeps about 4 KB of attributes per
// file; names longer than the attribute name limit) goes to the fallback
// store: a file ".os2ea.<name of the file>" in the same folder (for "/":
// "/.os2ea."), written whole and atomically. The file then carries the
// attribute "user.os2easide" with the 8-byte id that the store's header
// repeats, so that a store left behind by a rename outside our calls is
// not taken for the EAs of a new file of that name. Our copy, move and
// delete calls carry the store along. Names match without case. Only the
// "user.os2ea." names are ever listed or removed: security, ACL and other
// attributes stay untouched. On a file system without user attributes
// every EA goes to the fallback store (TW_EA_NO_XATTR=1 makes any disk
// behave so, for tests).
//
// Fallback store layout (little-endian):
//   "TWEA" | u16 version (1) | u16 0 | u64 id | u32 count |
//   count x { u8 fEA | u8 cbName | u16 cbValue | name | value } | u32 crc32
// of everything before it.
#pragma once
#include "os2/types.h"
#include <string>
#include <vector>

namespace os2::fs {

// One EA as the calls see it.
struct Ea {
    std::string name;
    BYTE flags = 0;     // fEA
    std::string value;  // the value bytes, at most 65535
};

// The EAs of `path`, xattrs first. ERROR_EA_FILE_CORRUPT for a damaged
// fallback store.
APIRET ListEas(const std::string& path, std::vector<Ea>* eas);
// Applies `changes`: an EA with an empty value removes that name, others
// replace or add. With `replaceAll` every EA not in `changes` goes too.
// All or nothing: on failure the file keeps the EAs it had.
APIRET ChangeEas(const std::string& path, const std::vector<Ea>& changes, bool replaceAll);
// The fallback store of `path` ("" for none possible).
std::string FallbackStoreOf(const std::string& path);
// True for names of fallback stores (hidden from directory listings).
bool IsFallbackStoreName(const std::string& baseName);

}  // namespace os2::fs
