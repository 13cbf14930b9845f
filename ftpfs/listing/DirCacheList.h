// A host's list of the 100 most recently used directory listings. A
// directory listed for the first time is loaded by the asking thread while
// other askers wait; later requests are answered from memory at once and
// start one background reload, whose result is swapped in unless a change
// in the directory made it out of date meanwhile.
#pragma once
#include "ftpfs/listing/DirCache.h"
#include "ftpfs/threads/OneShotThreads.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skiffd {

class DirCacheList {
public:
    static constexpr size_t kMaxEntries = 100;

    // `source` loads the listings and outlives the list; `hostId` names the
    // host in traces.
    DirCacheList(ListingSource* source, uint32_t hostId);
    // Calls Shutdown.
    ~DirCacheList();
    // Starts no more reloads and waits for those running. A host calls it
    // before it stops serving listings (its destructor's first step).
    void Shutdown();
    DirCacheList(const DirCacheList&) = delete;
    DirCacheList& operator=(const DirCacheList&) = delete;

    // The listing of a path ending in '/', loaded; a listing that broke off
    // before is loaded anew. Never none.
    std::shared_ptr<DirCache> Get(const std::string& path);
    // Drops the cached listing of a path (after a change in the directory);
    // a reload that is running for it is not swapped in.
    void Invalidate(const std::string& path);
    // Swaps a freshly loaded copy in for the entry of its path; answers false
    // when it was out of date or its entry is gone.
    bool Replace(const std::shared_ptr<DirCache>& fresh);
    // Number of cached listings, and whether a path is among them.
    size_t Count();
    bool Contains(const std::string& path);
    // Waits until no background reload runs (tests and shutdown).
    void WaitForRefreshes();
    // Writes the list to the trace.
    void Dump();

private:
    void StartRefresh(const std::shared_ptr<DirCache>& entry);  // cache mutex held
    void Refresh(std::shared_ptr<DirCache> entry);
    std::list<std::shared_ptr<DirCache>>::iterator FindLocked(const std::string& path);
    void DumpLocked();

    ListingSource* source_;
    uint32_t hostId_;
    // Guards entries_ and the entries' state, busy and replacement fields.
    // Never held while a listing is loaded.
    std::mutex mutex_;
    std::condition_variable loaded_;   // a listing was loaded or replaced
    std::list<std::shared_ptr<DirCache>> entries_;  // most recently used first
    std::condition_variable refreshDone_;
    int runningRefreshes_ = 0;  // guarded by mutex_
    bool stopping_ = false;     // guarded by mutex_
    OneShotThreads threads_;  // guarded by mutex_
};

}  // namespace skiffd
