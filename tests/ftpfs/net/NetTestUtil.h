// Helpers of the connection tests: loopback addresses and owned items.
#pragma once
#include "ftpfs/items/Item.h"
#include "ftpfs/trace/Trace.h"

#include <arpa/inet.h>
#include <utility>
#include <netinet/in.h>

inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The creator's reference of a new item (AdoptItem), given back at the end
// of the scope; `p` is the item.
template <class T>
struct Owned {
    skiffd::ItemPtr<T> ref;
    T* p;
    explicit Owned(T* created) : Owned(skiffd::AdoptItem(created)) {}
    explicit Owned(skiffd::ItemPtr<T> adopted) : ref(std::move(adopted)), p(ref.get()) {}
    T* operator->() const { return p; }
};

// Quiet traces for a test; the level stays the default unless changed.
struct QuietTraces {
    QuietTraces() { skiffd::SetTraceToStdout(false); }
    ~QuietTraces() {
        skiffd::SetTraceToStdout(true);
        skiffd::SetTraceLevel(skiffd::kDefaultTraceLevel);
    }
};
