// Walks the cached listing of one directory and turns it, line by line,
// into directory entries: first "." and "..", then one per usable line.
// One directory belongs to one search or lookup, used by one thread at a time.
#pragma once
#include "ftpfs/listing/DirCache.h"
#include "ftpfs/listing/DirEntry.h"
#include "ftpfs/listing/ListingHost.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/listing/ListingTrace.h"

#include <atomic>
#include <memory>
#include <string>

namespace skiffd {

class FtpDirectory : public Item {
public:
    // The listing of `path` (made to end in '/'); with `leaveOutDots` the
    // walk starts at the listing lines. Made with MakeFtpDirectory. The
    // host outlives the directory.
    FtpDirectory(ListingHost& host, std::string path, bool leaveOutDots);
    // A walk over a listing the caller holds already (no new lookup).
    FtpDirectory(ListingHost& host, std::shared_ptr<DirCache> cache, bool leaveOutDots);
    // Gives up the listing's reference.
    ~FtpDirectory() override;

    // Fills the next entry; 0 when one was produced, -1 at the end.
    int NextEntry(DirEntry& entry);
    // The next listing byte; 1, or -1 at the end of the listing.
    int GetByte(char& byte);

    // The search state, saved and restored by the find requests.
    struct Position {
        size_t readPosition = 0;
        int step = 0;
    };
    Position GetPosition() const { return {readPosition_, step_}; }
    void SetPosition(Position position) { readPosition_ = position.readPosition; step_ = position.step; }
    size_t readPosition() const { return readPosition_; }
    void SetReadPosition(size_t position) { readPosition_ = position; }

    const std::string& path() const { return path_; }
    // The cached listing (none when the host could not list the directory).
    const std::shared_ptr<DirCache>& cache() const { return cache_; }
    // The search pattern of the find requests (at most 999 characters).
    std::string pattern;
    // True from the first find request to the close (set and cleared once).
    std::atomic<bool> searchOpen{false};

    // The clock that dates lines without a year (tests set their own).
    void SetClock(int year, int month);
    uint32_t id() const { return Id(); }

    // Longest line taken; a longer one is left out (its name would be cut).
    static constexpr size_t kMaxLine = 4096;

private:
    void Setup(bool leaveOutDots);
    // Next line of the listing, whole (lines cut short are left out, so
    // that no name is ever shortened into another); false at the end (or at
    // a line starting with NUL).
    bool ReadLine(std::string_view& line);
    void FillEntry(const ListingFields& fields, DirEntry& entry) const;

    ListingHost& host_;
    ItemRef hostHold_;  // keeps the host alive while the directory lives
    std::string path_;
    std::shared_ptr<DirCache> cache_;
    ListingContext context_;
    size_t readPosition_ = 0;
    int step_ = 0;  // 0 next is ".", 1 next is "..", 2 listing lines
    char lineEnd_ = 0;   // '\n', or '\r' for a listing without LF; 0 until the first line
    bool crlf_ = false;  // the listing's lines end with CR LF
};

// A new directory walk, locked once for the caller.
inline ItemPtr<FtpDirectory> MakeFtpDirectory(ListingHost& host, std::string path, bool leaveOutDots) {
    return MakeItem<FtpDirectory>(host, std::move(path), leaveOutDots);
}
inline ItemPtr<FtpDirectory> MakeFtpDirectory(ListingHost& host, std::shared_ptr<DirCache> cache, bool leaveOutDots) {
    return MakeItem<FtpDirectory>(host, std::move(cache), leaveOutDots);
}

// Looks up one file's entry by name in its directory's listing (ignoring
// case). Fills the first 22 bytes' fields (dates, sizes, attributes) of
// `entry`; answers 0 when found, 2 when not. The root "/" is a directory.
int FindFileInfo(const std::string& path, ListingHost& host, DirEntry& entry);

}  // namespace skiffd
