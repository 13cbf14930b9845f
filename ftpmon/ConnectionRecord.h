// The record of an FTP connection (object type 5), under its host: its
// state, its transfer and its error in up to three lines. The connection
// rebuilt last decides the window title. The setters of the pipe's
// properties return true when the record's text is to be rebuilt
// (UpdateStatus).
#pragma once
#include "ftpmon/ContainerRecord.h"
#include "ftpmon/StatusText.h"

namespace connview {

class ConnectionRecord : public ContainerRecord {
public:
    ConnectionRecord(ULONG objectId, HAB hab, HWND container, ContainerRecord* parent);

    // Property 7; always rebuilds.
    void SetState(LONG state);
    bool SetErrorCode(LONG code);         // property 8: when it differs
    bool SetReply(const char* text);      // property 9: when either is not empty
    bool SetPath(const char* text);       // property 10: always
    bool SetPosition(LONG position);      // property 11: while a path is open
    bool SetListingKind(LONG kind);       // property 12: while a path is open
    bool SetBytes(LONG bytes);            // property 13: when it differs
    bool SetElapsedMs(LONG ms);           // property 14: when it differs

    // Rebuilds the record's text and the window title; an error that the
    // error box reports asks the window for its box once (see the .cpp).
    void UpdateStatus();

    ConnectionFacts Facts() const;

private:
    LONG state_ = 1;
    LONG error_ = 0;
    char reply_[1000] = {};
    char path_[255] = {};
    LONG listingKind_ = 0;
    LONG position_ = 0;
    LONG bytes_ = 0;
    LONG elapsedMs_ = 1;
    HAB hab_;                // the reader's anchor block, for the strings
    LONG boxedError_ = 0;    // the error code whose box was asked for last
};

}  // namespace connview
