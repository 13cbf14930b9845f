/*
 * Holds the values last received for one connection and turns them into the record's text, the
 * window title and, at times, an error box. Most setters only store a value and say whether a
 * rebuild is due, so the caller has to call UpdateStatus after a true; SetState calls it itself.
 */
#include "ftpmon/ConnectionRecord.h"
#include "ftpmon/HostRecord.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/ModuleStrings.h"
#include "ftpmon/PendingTexts.h"
#include "ftpmon/StringIds.h"
#include "ftpmon/WindowMessages.h"
#include <cstring>

namespace connview {

namespace {
// Cuts to N - 1 characters and ends the field itself: a 300-character path leaves its first 254 in
// path_. Null empties the field.
template <size_t N> void CopyCut(char (&field)[N], const char* text) {
    size_t n = text ? strnlen(text, N - 1) : 0;
    std::memcpy(field, text ? text : "", n);
    field[n] = '\0';
}
}  // namespace

ConnectionRecord::ConnectionRecord(ULONG objectId, HAB hab, HWND container, ContainerRecord* parent)
    : ContainerRecord(objectId, 5, container, parent), hab_(hab) {
    SetIcon(ModulePointer(kIdConnectionPointer));
}

void ConnectionRecord::SetState(LONG state) {
    state_ = state;
    UpdateStatus();
}

bool ConnectionRecord::SetErrorCode(LONG code) {
    if (code == error_) return false;
    error_ = code;
    return true;
}

bool ConnectionRecord::SetReply(const char* text) {
    if (!reply_[0] && (!text || !*text)) return false;
    CopyCut(reply_, text);
    return true;
}

bool ConnectionRecord::SetPath(const char* text) {
    CopyCut(path_, text);
    return true;
}

// The position is stored without a path too, and shows up at the next rebuild.
bool ConnectionRecord::SetPosition(LONG position) {
    position_ = position;
    return path_[0] != '\0';
}

bool ConnectionRecord::SetListingKind(LONG kind) {
    listingKind_ = kind;
    return path_[0] != '\0';
}

bool ConnectionRecord::SetBytes(LONG bytes) {
    if (bytes == bytes_) return false;
    bytes_ = bytes;
    return true;
}

bool ConnectionRecord::SetElapsedMs(LONG ms) {
    if (ms == elapsedMs_) return false;
    elapsedMs_ = ms;
    return true;
}

ConnectionFacts ConnectionRecord::Facts() const {
    ConnectionFacts facts;
    facts.state = state_;
    facts.error = error_;
    facts.reply = reply_;
    facts.transfer.path = path_;
    facts.transfer.position = position_;
    facts.transfer.listingKind = listingKind_;
    facts.transfer.bytes = bytes_;
    facts.transfer.elapsedMs = elapsedMs_;
    return facts;
}

void ConnectionRecord::UpdateStatus() {
    ConnectionView view = BuildConnectionView(Facts(), ModuleStrings(hab_));
    // The title is moved out here, so only the view's other members may be read below.
    if (PendingTexts* pending = State().pendingTexts.load()) pending->SetTitle(std::move(view.title));
    if (error_ != 0) {
        if (ConnWindowHandle* block = State().handleBlock.load()) block->lastError = USHORT(error_);
    }
    // The box reports each new error of a connection once, and an error
    // that the host's next connections meet again (the daemon tries again
    // with new ones) only after the host's connections worked meanwhile.
    // The window thread shows it, so that the pipe is read on meanwhile.
    auto* host = dynamic_cast<HostRecord*>(Parent());
    // This comes before the box is decided, so that a working connection clears the host's codes
    // first.
    if (host && error_ == 0 && (state_ == 0 || state_ == 2)) host->ConnectionWorks();
    if (!view.boxError) {
        // Forgetting the code lets the same error, coming back after a status without a box, ask
        // the host again.
        boxedError_ = 0;
    } else if (boxedError_ != error_) {
        // Noted even when the host refuses the box, so later rebuilds with the same error don't
        // ask it again. TakeErrorBox also records the code, so it may be called only when a box is
        // to follow.
        boxedError_ = error_;
        if (!host || host->TakeErrorBox(error_))
            WinPostMsg(State().hwndClient.load(), kWmErrorBox, MPFROMLONG(error_), MPFROMLONG(ObjectId()));
    }
    SetText(view.text.c_str());
}

}  // namespace connview
