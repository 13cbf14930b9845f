// The clipboard as the block operations use it: one checked sequence of
// open, read (to append), allocate, empty, set and close.
#include <cstring>
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/WindowServices.h"

namespace {

void ClipboardError(const char* text) { Windows().MessageBox(BoxKind::Error, "Clipboard error", text); }

}  // namespace

BOOL PutTextOnClipboard(const ClipboardSource& source, LONG length, BOOL append, BOOL joinLines) {
    if (length < 0) return 0;
    WindowServices& w = Windows();
    if (!w.OpenClipboard()) {
        ClipboardError("Failed to open clipboard.");
        return 0;
    }
    std::string old = append ? w.QueryClipboardText() : std::string();
    if (joinLines && !old.empty() && old.back() != '\n') old += "\r\n";
    size_t total = old.size() + static_cast<size_t>(length);
    // Old text, new text and the zero, with room to spare.
    char* area = total < 0x7fffffffu - 12 ? static_cast<char*>(qp::Allocate(total + 12)) : nullptr;
    if (!area) {
        w.MessageBox(BoxKind::Error, "Memory allocation error",
                     "Clipboard memory allocation error:\r\rNot enough memory is available to process this command.\r\r");
        w.CloseClipboard();
        return 0;
    }
    std::memcpy(area, old.data(), old.size());
    if (length > 0) source(area + old.size());
    area[total] = 0;
    // Emptied only now, so that a failure before leaves the old text there.
    BOOL ok = append || w.EmptyClipboard();
    ok = ok && w.SetClipboardData(area, static_cast<LONG>(total));
    qp::Release(area);
    if (!ok) {
        ClipboardError("Failed to insert clipboard data.");
        w.CloseClipboard();
        return 0;
    }
    if (!w.CloseClipboardChecked()) {
        ClipboardError("Failed to close clipboard.");
        return 0;
    }
    return 1;
}

BOOL GetClipboardText(std::string* text) {
    text->clear();
    WindowServices& w = Windows();
    if (!w.OpenClipboard()) {
        ClipboardError("Failed to open clipboard.");
        return 0;
    }
    *text = w.QueryClipboardText();
    w.CloseClipboard();
    // Text from other programs ends at its first zero byte.
    if (size_t z = text->find('\0'); z != std::string::npos) text->resize(z);
    return text->empty() ? 0 : 1;
}
