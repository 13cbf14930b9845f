// The raw text of one directory listing of one host, exactly as the server
// (or the HTTP proxy, or a META drive) delivered it. Directory searches and
// file lookups read it instead of asking the server again.
#pragma once
#include "ftpfs/listing/DirEntry.h"
#include "ftpfs/items/Item.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skiffd {

class FtpDirectory;

// An open listing transfer (a remote file in listing mode).
class ListingStream {
public:
    virtual ~ListingStream() = default;
    // Reads up to `size` bytes; 0 at the end, negative on a failure.
    virtual int Read(uint8_t* buffer, int size) = 0;
    // True once the transfer reached its regular end.
    virtual bool ReachedEnd() const = 0;
};

// What a host offers its caches: a listing transfer of a directory.
class ListingSource {
public:
    virtual ~ListingSource() = default;
    // Opens the listing of a directory path ending in '/'; none when no
    // connection is free or the server refused the listing.
    virtual std::unique_ptr<ListingStream> OpenListing(const std::string& path) = 0;
};

// The number of '/' in a path, minus one when it ends in '/'; 0 for "" and "/".
int CountSlashes(std::string_view path);

class DirCache : public Item {
public:
    enum State : int32_t { kNotLoaded = 0, kLoaded = 1, kRefreshing = 2 };
    enum Complete : int32_t { kCompleteUnknown = -1, kIncomplete = 0, kComplete = 1 };

    // State 0, not busy, no text, valid, completeness unknown. The source
    // (the host) outlives the object's loads: a load runs while the host is
    // held. Made with MakeDirCache, which registers it for the pipe.
    DirCache(ListingSource* host, std::string path);
    ~DirCache() override;

    // Replaces the text with a copy of the bytes (none: empty). Answers the
    // new state: 1 when bytes were given, else 0.
    int setcache(const uint8_t* bytes, size_t size);
    int setcache(std::string_view bytes) { return setcache(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

    // Loads the listing from the host when not loaded yet. Afterwards the
    // state is 1; a failed or broken transfer leaves what was read, complete
    // 0 and the failure noted. A listing longer than MaxListing() is not
    // taken: the transfer is ended, nothing kept, the failure is 21.
    void Load();
    // The longest listing taken (64 MiB unless set: skiffd --max-listing).
    static size_t MaxListing();
    static void SetMaxListing(size_t bytes);

    const std::string& path() const { return path_; }
    // The listing bytes; not changed while the object is visible to readers.
    std::string_view text() const { return {reinterpret_cast<const char*>(text_.data()), text_.size()}; }
    size_t size() const { return text_.size(); }
    ListingSource* host() const { return host_; }
    uint32_t id() const { return Id(); }

    // Written under the host's cache mutex, read anywhere.
    std::atomic<int32_t> state{kNotLoaded};
    std::atomic<int32_t> busy{0};
    std::atomic<int32_t> valid{1};
    std::atomic<int32_t> complete{kCompleteUnknown};
    // Why a listing is incomplete, as a request answers it (an OS/2 return
    // code, ConnectionFailure.h): 3 when the server refused the listing,
    // 5 when it refused the login, 21 when it could not be reached or the
    // transfer broke off, 95 when the request that loaded it was given up.
    std::atomic<uint32_t> failure{0};
    // The fresh copy being loaded while the state is 2 (guarded by the cache mutex).
    std::shared_ptr<DirCache> replacement;

    // The entry of a name (matched exactly; the first of equal names), or
    // none. The first lookup walks the listing once with the directory that
    // `makeWalk` makes over this object and keeps every entry by name, so a
    // lookup per entry of a long listing stays cheap. Safe from any thread
    // once the text is final.
    const DirEntry* Lookup(const std::string& name, const std::function<ItemPtr<FtpDirectory>()>& makeWalk);

private:
    ListingSource* host_;
    std::once_flag indexOnce_;
    std::vector<DirEntry> entries_;                     // filled once by Lookup
    std::unordered_map<std::string, size_t> byName_;    // name -> entries_ index
    std::string path_;
    std::vector<uint8_t> text_;
};

// A new listing object, locked once for the holders of the pointer.
std::shared_ptr<DirCache> MakeDirCache(ListingSource* host, std::string path);

// 0 when a listing can answer for its directory (read, and not broken off);
// else what a request answers: the listing's failure, 3 without a listing,
// 95 when the calling thread's request was given up.
uint32_t ListingFailure(const DirCache* cache);

}  // namespace skiffd
