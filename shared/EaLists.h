// Building and walking the EA lists of the control program's EA calls.
// Every list is an owning byte buffer; an allocation failure shows the
// builder's box (its name as the third line) and gives an empty buffer.
#pragma once
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <string>
#include <vector>

namespace tw {

using EaBuffer = std::vector<unsigned char>;

// A GEA2LIST naming one EA; empty for an empty or too long name.
EaBuffer CreateGEAList(const std::string& name);
// An FEA2LIST holding one EA with the given value bytes (type, length,
// data...). A value of exactly 5 bytes (no data) gets length 0: writing it
// removes the EA.
EaBuffer CreateFEAList(const std::string& name, const unsigned char* value, size_t size);
// A list of cb bytes for a level-3 query result (cb 1 to 0x2000A).
EaBuffer CreateResultList(ULONG cb);

// The entries of an FEA2LIST, bounded by its cbList.
struct FeaEntry {
    std::string name;
    const unsigned char* value;  // cbValue bytes
    USHORT cbValue;
    BYTE fEA;
};
std::vector<FeaEntry> WalkFeaList(const FEA2LIST* list);
// An FEA2LIST of the given entries (packed on 4-byte boundaries).
EaBuffer BuildFeaList(const std::vector<FeaEntry>& entries);

// Reads one EA of a path: its value bytes (type, length, data), empty when
// the file has no such EA. Returns the system's code.
APIRET QueryOneEa(const std::string& path, const std::string& name, EaBuffer* value);
// Writes an FEA2LIST to a path, write-through.
APIRET WriteFeaList(const std::string& path, EaBuffer& list);

// What GetEASize does once it knows the path's EA list size (cbList of all
// its EAs as the find call or GetFileEA report it): shows the EA size in
// item 12006 of hwndDlg (when given), brings the active pane's record of the
// path up to date, and returns the size. For a caller that has just read
// the whole list and need not read it again.
ULONG ShowEASize(HWND hwndDlg, PCSZ pszPath, ULONG cbList);

}  // namespace tw
