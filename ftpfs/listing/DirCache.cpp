/*
 * Reads a directory's listing text from its source, keeps it with the outcome of the transfer, and
 * finds entries in it by name. Load fills the text once and records completeness and failure,
 * which ListingFailure turns into an answer code. Lookup builds its name index from a walk that
 * the caller supplies, on the first call only.
 */
#include "ftpfs/listing/DirCache.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/listing/ListingTrace.h"

#include <cstring>

namespace skiffd {

// A trailing slash is not counted: "/a/b/" gives 2, "/a" gives 1, and both "/" and an empty path
// give 0.
int CountSlashes(std::string_view path) {
    int count = 0;
    for (char c : path)
        if (c == '/') ++count;
    if (!path.empty() && path.back() == '/') --count;
    return count < 0 ? 0 : count;
}

namespace {
std::atomic<size_t> g_maxListing{size_t(64) << 20};
}

size_t DirCache::MaxListing() { return g_maxListing.load(); }
void DirCache::SetMaxListing(size_t bytes) { g_maxListing.store(bytes); }

// Cancellation outranks the state of the cache. An incomplete listing with no recorded failure
// still yields 3, so it is never reported as success.
uint32_t ListingFailure(const DirCache* cache) {
    constexpr uint32_t kPathNotFound = 3;
    if (RequestCancelled()) return kAnswerInterrupted;
    if (!cache) return kPathNotFound;
    if (cache->state.load() == DirCache::kNotLoaded) return kAnswerNotReady;
    if (cache->complete.load() != DirCache::kIncomplete) return 0;
    uint32_t failure = cache->failure.load();
    return failure ? failure : kPathNotFound;
}

DirCache::DirCache(ListingSource* host, std::string path)
    : Item(kTypeDirCache, "Directory cache"), host_(host), path_(std::move(path)) {}

DirCache::~DirCache() = default;

std::shared_ptr<DirCache> MakeDirCache(ListingSource* host, std::string path) {
    return MakeSharedItem<DirCache>(host, std::move(path));
}

int DirCache::setcache(const uint8_t* bytes, size_t size) {
    if (ListingTracing())
        ListingTrace("%08x: DirCache::setcache %08x->%08x (state=%i size=%i)\n", id(), TraceId(text_.data()),
                     TraceId(bytes), int(state.load()), int(size));
    std::vector<uint8_t> fresh;
    if (bytes && size != 0) fresh.assign(bytes, bytes + size);
    text_.swap(fresh);
    // A non-null pointer with size 0 is a loaded, empty listing; only null means not loaded.
    int32_t newState = bytes ? kLoaded : kNotLoaded;
    state.store(newState);
    return newState;
}

const DirEntry* DirCache::Lookup(const std::string& name, const std::function<ItemPtr<FtpDirectory>()>& makeWalk) {
    std::call_once(indexOnce_, [&] {
        ItemPtr<FtpDirectory> walk = makeWalk();
        DirEntry entry;
        while (walk->NextEntry(entry) == 0) {
            // Names are matched exactly: the servers' file systems tell
            // "README" and "readme" apart, and so does Linux.
            if (byName_.emplace(std::string(entry.Name()), entries_.size()).second) entries_.push_back(entry);
        }
    });
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

void DirCache::Load() {
    if (state.load() != kNotLoaded) return;
    setcache(nullptr, 0);
    constexpr uint16_t kPathNotFound = 3;
    // Cleared before the open, so that an earlier failure is not read back below as this load's.
    ClearConnectionFailure();
    std::unique_ptr<ListingStream> stream = host_ ? host_->OpenListing(path_) : nullptr;
    std::vector<uint8_t> text;
    if (stream) {
        // Larger steps than a kilobyte: long listings need fewer reads.
        constexpr int kStep = 16384;
        const size_t most = MaxListing();
        bool tooLong = false;
        for (;;) {
            size_t used = text.size();
            // Tested before each read, so a listing of exactly the limit passes and the text can
            // exceed it by at most one step of 16384 bytes.
            if (used > most) {
                tooLong = true;
                break;
            }
            text.resize(used + kStep);
            int count = stream->Read(text.data() + used, kStep);
            text.resize(used + (count > 0 ? size_t(count) : 0));
            if (count <= 0) break;
        }
        if (tooLong) {
            // An endless listing (a hostile server) must not take the memory.
            ListingTrace("%08x: Listing of %s is longer than %zu bytes: not taken\n", id(), path_.c_str(), most);
            // Swapping with a temporary releases the memory at once; clear() would keep the
            // capacity.
            std::vector<uint8_t>().swap(text);
            NoteConnectionFailure(kAnswerNotReady);
        }
        // A read count of zero or less ends the loop on failure too, so the stream must confirm
        // the end. Text cut short is kept but marked incomplete.
        const bool whole = !tooLong && stream->ReachedEnd();
        if (!whole) failure.store(LastConnectionFailure());
        complete.store(whole ? kComplete : kIncomplete);
        stream.reset();  // ends the transfer and gives the connection back
    } else {
        // A source that says nothing of why refused the listing.
        failure.store(LastConnectionFailure(kPathNotFound));
        complete.store(kIncomplete);
    }
    text.shrink_to_fit();
    text_.swap(text);
    // Stored last: whoever sees kLoaded finds the text, complete and failure already set.
    state.store(kLoaded);
}

}  // namespace skiffd
