#include "ftpfs/net/Resolver.h"

#include "os2.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace skiffd {

namespace {

// Held exactly around a lookup: the system resolver was not thread-safe
// where the daemon began, and lookups stay serialised.
std::atomic<HMTX> g_resolverMutex{0};

// Holds the resolver mutex for a scope.
class ResolverLock {
public:
    ResolverLock() {
        CreateResolverMutex();
        held_ = DosRequestMutexSem(g_resolverMutex.load(), SEM_INDEFINITE_WAIT) == NO_ERROR;
    }
    ~ResolverLock() {
        if (held_) DosReleaseMutexSem(g_resolverMutex.load());
    }

private:
    bool held_ = false;
};

}  // namespace

bool CreateResolverMutex() {
    static std::mutex once;  // two first users must not make two semaphores
    std::lock_guard lock(once);
    if (g_resolverMutex.load() != 0) return true;
    HMTX h = 0;
    if (DosCreateMutexSem(nullptr, &h, 0, FALSE) != NO_ERROR) return false;
    g_resolverMutex.store(h);
    return true;
}

static std::atomic<NameLookup> g_lookup{nullptr};

void SetNameLookupForTest(NameLookup lookup) { g_lookup.store(lookup); }

ResolveResult ResolveHost(const std::string& host, in_addr& out, int& resolverError) {
    resolverError = 0;
    if (inet_pton(AF_INET, host.c_str(), &out) == 1) return ResolveResult::Ok;
    if (NameLookup lookup = g_lookup.load()) {
        ResolverLock lock;
        return lookup(host, out, resolverError);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc;
    {
        ResolverLock lock;
        rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    }
    if (rc != 0 || !found) {
        resolverError = rc;
        if (found) freeaddrinfo(found);
        return rc == EAI_AGAIN ? ResolveResult::TryAgain : ResolveResult::NotFound;
    }
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return ResolveResult::Ok;
}

}  // namespace skiffd
