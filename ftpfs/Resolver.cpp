/*
 * Turns a host text into an IPv4 address in three steps: a dotted literal is converted at once, an
 * installed lookup answers next, and otherwise getaddrinfo runs, one call at a time under the
 * mutex.
 */
#include "Resolver.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace skiffd {

static std::mutex& ResolverMutex() {
    // Allocated and never freed, so it stays usable during static destruction.
    static auto* mutex = new std::mutex;  // held exactly around a lookup
    return *mutex;
}

static std::atomic<NameLookup> g_lookup{nullptr};

void SetNameLookupForTest(NameLookup lookup) { g_lookup.store(lookup); }

ResolveResult ResolveHost(const std::string& host, in_addr& out, int& resolverError) {
    resolverError = 0;
    if (inet_pton(AF_INET, host.c_str(), &out) == 1) return ResolveResult::Ok;
    if (NameLookup lookup = g_lookup.load()) return lookup(host, out, resolverError);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc;
    {
        std::lock_guard lock(ResolverMutex());
        rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    }
    if (rc != 0 || !found) {
        resolverError = rc;
        if (found) freeaddrinfo(found);
        // EAI_AGAIN alone counts as temporary; an empty result with rc 0 is NotFound with
        // resolverError 0.
        return rc == EAI_AGAIN ? ResolveResult::TryAgain : ResolveResult::NotFound;
    }
    out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return ResolveResult::Ok;
}

}  // namespace skiffd
