/*
 * Keeps a host's values and builds its line from name, URL and type. Each property setter stores
 * its value and rebuilds the line itself. The host also remembers which error codes had a box,
 * across all its connections.
 */
#include "ftpmon/HostRecord.h"
#include "ftpmon/HostText.h"
#include "ftpmon/ModuleStrings.h"
#include "ftpmon/StringIds.h"
#include <algorithm>
#include <cstring>

namespace connview {

namespace {
template <size_t N> void CopyCut(char (&field)[N], std::string_view text) {
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
}  // namespace

HostRecord::HostRecord(ULONG objectId, HWND container, ContainerRecord* parent)
    : ContainerRecord(objectId, 1, container, parent) {
    SetIcon(ModulePointer(kIdHostPointer));
}

void HostRecord::SetName(const char* text) {
    if (text) CopyCut(name_, text);
    UpdateText();
}

void HostRecord::SetUrl(const char* text) {
    // Cut only after ShownUrl has worked on the full text.
    if (text && *text) CopyCut(url_, ShownUrl(text));
    UpdateText();
}

void HostRecord::SetFreeCount(LONG count) {
    idleCount_ = count;
    UpdateText();
}

void HostRecord::SetMadeCount(LONG count) {
    madeCount_ = count;
    UpdateText();
}

void HostRecord::SetHostType(LONG type) {
    notMeta_ = type;
    if (type == 0) SetIcon(ModulePointer(kIdMetaPointer));
    UpdateText();
}

// If two connections fail with 0xEE03, the first call returns true and the second false, until
// ConnectionWorks empties the list.
bool HostRecord::TakeErrorBox(LONG code) {
    if (std::find(boxedCodes_.begin(), boxedCodes_.end(), code) != boxedCodes_.end()) return false;
    boxedCodes_.push_back(code);
    return true;
}

void HostRecord::UpdateText() {
    // Without a line the old text stays; a new host has none and so remains out of the container.
    if (auto line = HostLine(name_, url_, notMeta_ != 0)) SetText(line->c_str());
}

}  // namespace connview
