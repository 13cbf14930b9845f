// What the listing code needs from a host: its cached listings, the check
// whether a path is a directory, and how its listings are made.
#pragma once
#include "ftpfs/listing/DirCache.h"
#include "ftpfs/listing/ListingParser.h"

#include <memory>
#include <string>

namespace skiffd {

class ListingHost : public ListingSource {
public:
    // The cached listing of a directory path ending in '/', with a reference
    // for the caller; none when the host cannot list it.
    virtual std::shared_ptr<DirCache> GetDirCache(const std::string& path) = 0;
    // 200 when the remote directory exists; else the server's reply code or
    // 500; -1 when the server could not be asked (ConnectionFailure.h).
    virtual int CheckCwd(const std::string& directory) = 0;
    // HTML for a host behind an HTTP proxy, the simple list for NLST hosts.
    virtual ListingKind GetListingKind() const = 0;
    // The 32-bit identifier of the host in traces.
    virtual uint32_t HostId() const { return 0; }
    // The host as an item, which directories lock while they live; none
    // when the host's life is managed otherwise (tests).
    virtual Item* HostItem() { return nullptr; }
    // True when every name in the directory (a path ending in '/') is a
    // directory, listed or not: the root of a META drive, where each name
    // stands for a host that is only reached when something below it is.
    virtual bool EveryNameIsADirectory(const std::string& directory) {
        (void)directory;
        return false;
    }
};

}  // namespace skiffd
