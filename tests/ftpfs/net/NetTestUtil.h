// Helpers of the connection tests: loopback addresses and owned items.
#pragma once
#include "Item.h"
#include "Trace.h"

#include <arpa/inet.h>
#include <netinet/in.h>

inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Takes the creator's reference of a new item (Lock, ReleaseCreationHold)
// and gives it back at the end of the scope.
template <class T>
struct Owned {
    T* p;
    explicit Owned(T* item) : p(item) {
        p->Lock();
        p->ReleaseCreationHold();
    }
    ~Owned() { p->Unlock(); }
    T* operator->() const { return p; }
    Owned(const Owned&) = delete;
};

// Quiet traces for a test; the level stays the default unless changed.
struct QuietTraces {
    QuietTraces() { skiffd::SetTraceToStdout(false); }
    ~QuietTraces() {
        skiffd::SetTraceToStdout(true);
        skiffd::SetTraceLevel(skiffd::kDefaultTraceLevel);
    }
};
