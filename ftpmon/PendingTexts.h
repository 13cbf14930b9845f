// Texts that the reader thread wants shown, handed to the window thread.
// A record's text is painted by the window thread, so only that thread
// replaces it: the reader stores the newest text per record and the title,
// and posts one flush message to the client while none is pending; the
// window thread applies whatever is newest when the flush arrives. Many
// changes between two flushes cost one redraw, and the last text wins.
//
// The reader never sends a message while it holds the lock, and the window
// thread never waits on the reader while it holds it.
#pragma once
#include "os2/types.h"
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

namespace connview {

class ContainerRecord;

class PendingTexts {
public:
    // client: the window that gets the flush message.
    explicit PendingTexts(HWND client);

    // Reader thread: the newest text of an inserted record, and the title.
    void SetRecordText(ContainerRecord* record, std::string text);
    void SetTitle(std::string title);
    // Reader thread: the record goes; nothing of it is applied any more.
    void Forget(ContainerRecord* record);

    // Window thread (the flush message): shows the newest texts and title.
    void Flush(HWND frame);

private:
    void PostFlush();

    HWND client_;
    std::mutex mutex_;  // guards texts_, title_, titleChanged_
    std::unordered_map<ContainerRecord*, std::string> texts_;
    std::string title_;
    bool titleChanged_ = false;
    std::atomic<bool> flushPosted_{false};  // set by the reader, cleared by the window thread
};

}  // namespace connview
