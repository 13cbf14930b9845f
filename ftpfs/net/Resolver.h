// Host-name resolution for FTP and proxy connections, serialised by the
// resolver mutex.
#pragma once
#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace skiffd {

enum class ResolveResult { Ok, NotFound, TryAgain };

// Creates the resolver mutex (a platform mutex semaphore); false when it
// cannot be made. ResolveHost creates it on first use when start-up did not.
bool CreateResolverMutex();

// A dotted IPv4 address is taken as it stands; every other name (also one
// that begins with a digit, such as "1host.example") is looked up.
ResolveResult ResolveHost(const std::string& host, in_addr& out, int& resolverError);

// Test seam: replaces the name lookup (not the dotted-address case);
// nullptr puts the system resolver back.
using NameLookup = ResolveResult (*)(const std::string& host, in_addr& out, int& resolverError);
void SetNameLookupForTest(NameLookup lookup);

}  // namespace skiffd
