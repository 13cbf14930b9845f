/*
 * Collects text changes under one lock, while an atomic flag lets changes made before a flush
 * share its message.
 */
#include "ftpmon/PendingTexts.h"
#include "ftpmon/ContainerRecord.h"
#include "ftpmon/WindowMessages.h"

namespace connview {

PendingTexts::PendingTexts(HWND client) : client_(client) {}

void PendingTexts::PostFlush() {
    if (!flushPosted_.exchange(true)) WinPostMsg(client_, kWmFlushTexts, MPVOID, MPVOID);
}

void PendingTexts::SetRecordText(ContainerRecord* record, std::string text) {
    {
        std::lock_guard lock(mutex_);
        texts_[record] = std::move(text);
    }
    PostFlush();
}

void PendingTexts::SetTitle(std::string title) {
    {
        std::lock_guard lock(mutex_);
        if (title_ == title) return;
        title_ = std::move(title);
        titleChanged_ = true;
    }
    PostFlush();
}

void PendingTexts::Forget(ContainerRecord* record) {
    // Waits for a running Flush, so a caller that forgets a record before freeing it cannot pull
    // it away from ShowText.
    std::lock_guard lock(mutex_);
    texts_.erase(record);
}

void PendingTexts::Flush(HWND frame) {
    // Cleared before the texts are taken: if cleared afterwards, a text stored in between could
    // find the flag still set and be left without a message.
    flushPosted_.store(false);  // changes from here on post again
    std::lock_guard lock(mutex_);
    for (auto& [record, text] : texts_) record->ShowText(text);
    texts_.clear();
    if (titleChanged_) {
        WinSetWindowText(frame, title_.c_str());
        titleChanged_ = false;
    }
}

}  // namespace connview
