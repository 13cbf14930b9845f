// The record of a host connection (object type 1): a drive's host at the
// top of the tree, or a host under its META drive.
#pragma once
#include "ftpmon/ContainerRecord.h"
#include <vector>

namespace connview {

class HostRecord : public ContainerRecord {
public:
    HostRecord(ULONG objectId, HWND container, ContainerRecord* parent);

    // Property 3: the drive of a top-level host, or the name under its META drive.
    void SetName(const char* text);
    // Property 1: the URL, kept without its user part; an empty text changes nothing.
    void SetUrl(const char* text);
    void SetFreeCount(LONG count);  // property 7
    void SetMadeCount(LONG count);  // property 6
    // Property 5: 0 a META drive, non-zero otherwise.
    void SetHostType(LONG type);
    // Shows "name  -  url" (a META drive: the name alone) once it is known.
    void UpdateText();

    // An error box of this code for a connection of the host: true when
    // none was shown for it since the host's connections last worked.
    bool TakeErrorBox(LONG code);
    // A connection of the host works (idle or open without an error).
    void ConnectionWorks() { boxedCodes_.clear(); }

    const char* Name() const { return name_; }
    const char* Url() const { return url_; }
    bool NotMeta() const { return notMeta_ != 0; }

private:
    char name_[255] = {};
    char url_[256] = {};
    LONG notMeta_ = 1;  // 1 until the type is known
    LONG idleCount_ = 0;
    LONG madeCount_ = 0;
    std::vector<LONG> boxedCodes_;  // error codes whose box was shown for the host
};

}  // namespace connview
