/*
 * Answers requests for directory listings from a recency-ordered list and renews them in the
 * background. Get loads a new entry on the calling thread, waits while another thread loads it, or
 * returns the old text after StartRefresh has put Refresh on its own thread. Refresh loads a
 * second copy and hands it to Replace, which swaps it in or drops it. One mutex covers the list
 * and the entry states, while the slow loads run outside it.
 */
#include "ftpfs/listing/DirCacheList.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/listing/ListingTrace.h"

namespace skiffd {

DirCacheList::DirCacheList(ListingSource* source, uint32_t hostId) : source_(source), hostId_(hostId) {}

DirCacheList::~DirCacheList() { Shutdown(); }

void DirCacheList::Shutdown() {
    OneShotThreads threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        threads = threads_.TakeAll();
    }
    // Joined only after the mutex is released: a running Refresh needs it to finish, so joining
    // under the lock would never end. No thread can be added after TakeAll, because Get checks
    // stopping_ under the same mutex before it calls StartRefresh.
    threads.JoinAll();
}

std::list<std::shared_ptr<DirCache>>::iterator DirCacheList::FindLocked(const std::string& path) {
    // Exact match: the servers' names are case-sensitive, so "/Pub/" and
    // "/pub/" are two directories with two listings.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if ((*it)->path() == path) return it;
    return entries_.end();
}

std::shared_ptr<DirCache> DirCacheList::Get(const std::string& path) {
    const bool tracing = ListingTracing();
    if (tracing) ListingTrace("%08x: Request for directory %s\n", hostId_, path.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<DirCache> entry;
    auto it = FindLocked(path);
    if (it != entries_.end()) {
        if ((*it)->complete.load() != DirCache::kIncomplete) {
            entry = *it;
            entries_.erase(it);
            entries_.push_front(entry);
        } else {
            entries_.erase(it);  // broke off before: load it anew
        }
    }
    if (!entry) {
        if (tracing) ListingTrace("%08x: Creating directory cache %s\n", hostId_, path.c_str());
        entry = MakeDirCache(source_, path);
        // Room is made before the insert: at 100 entries the last one goes, then the new one makes
        // 100 again. Threads still holding the dropped listing keep it alive.
        if (entries_.size() >= kMaxEntries) {
            if (tracing) ListingTrace("%08x: freeing directory cache %s\n", hostId_, entries_.back()->path().c_str());
            entries_.pop_back();
        }
        entries_.push_front(entry);
    }
    for (;;) {
        if (!entry->busy.load()) {
            // busy marks the one thread that may load this entry while the mutex is free; others
            // that find it set go on to the wait below.
            entry->busy.store(1);
            int32_t state = entry->state.load();
            if (state == DirCache::kNotLoaded) {
                lock.unlock();
                entry->Load();
                lock.lock();
                loaded_.notify_all();
            } else if (state == DirCache::kLoaded && !stopping_) {
                StartRefresh(entry);
            }
            // Cleared with the mutex held again, so a waiter woken by notify_all sees busy 0
            // together with the new state.
            entry->busy.store(0);
        }
        if (entry->state.load() != DirCache::kNotLoaded) break;
        // Another thread is loading it; a request given up meanwhile stops waiting.
        if (!CurrentCancelToken()) {
            loaded_.wait(lock);
        } else if (RequestCancelled()) {
            break;
        } else {
            // Nothing signals loaded_ when a request is given up, so a thread with a cancel token
            // wakes at intervals of kCancelCheck to look at it. Leaving that way can return an
            // entry whose state is still 0.
            loaded_.wait_for(lock, kCancelCheck);
        }
    }
    return entry;
}

// The new thread stops at Refresh's first lock until Get lets go of the mutex, and by then
// replacement, state and counter are set. State 2 keeps later requests from starting a second
// reload of the same entry.
void DirCacheList::StartRefresh(const std::shared_ptr<DirCache>& entry) {
    entry->replacement = MakeDirCache(source_, entry->path());
    entry->state.store(DirCache::kRefreshing);
    ++runningRefreshes_;
    if (!threads_.Start([this, entry] { Refresh(entry); })) {
        // No thread to spare: the listing stays as it is, unrefreshed.
        entry->replacement.reset();
        entry->state.store(DirCache::kLoaded);
        --runningRefreshes_;
        if (ListingTracing()) ListingTrace("%08x: Cant start refresh of %s\n", hostId_, entry->path().c_str());
    }
}

void DirCacheList::Refresh(std::shared_ptr<DirCache> entry) {
    if (ListingTracing()) ListingTrace("%08x: Refreshing directory cache %s\n", hostId_, entry->path().c_str());
    std::shared_ptr<DirCache> fresh;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fresh = entry->replacement;
    }
    entry.reset();
    fresh->Load();
    // Replace locks the mutex itself, so it must be called without it. The counter falls only
    // afterwards, so once WaitForRefreshes returns, the result has been swapped in or dropped.
    Replace(fresh);
    std::lock_guard<std::mutex> lock(mutex_);
    --runningRefreshes_;
    refreshDone_.notify_all();
}

bool DirCacheList::Replace(const std::shared_ptr<DirCache>& fresh) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ListingTracing()) ListingTrace("%08x: Replacing directory %s\n", hostId_, fresh->path().c_str());
    auto it = FindLocked(fresh->path());
    if (it != entries_.end() && (*it)->replacement == fresh && fresh->complete.load() == DirCache::kIncomplete) {
        // A reload that broke off keeps the listing we have rather than
        // making the directory look empty or short.
        (*it)->replacement.reset();
        (*it)->state.store(DirCache::kLoaded);
        if (ListingTracing()) ListingTrace("%08x: Refresh incomplete, keeping %s\n", hostId_, fresh->path().c_str());
        return false;
    }
    // The valid flag matters when a path is requested again after Invalidate: a new entry then
    // stands under that path, and without the flag the older copy would overwrite it.
    if (fresh->valid.load() && it != entries_.end()) {
        std::shared_ptr<DirCache> old = *it;
        if (old->replacement == fresh) old->replacement.reset();
        // Readers of the old entry keep its text: they hold it.
        old->state.store(DirCache::kLoaded);
        *it = fresh;
        loaded_.notify_all();
        if (ListingTracing()) ListingTrace("%08x: Replacing done\n", hostId_);
        return true;
    }
    if (ListingTracing())
        ListingTrace("%08x: Cant find dir to replace (May be deleted after some write op)\n", hostId_);
    return false;
}

void DirCacheList::Invalidate(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ListingTracing()) ListingTrace("%08x: Refreshing cache entry %s\n", hostId_, path.c_str());
    auto it = FindLocked(path);
    if (it == entries_.end()) return;
    if (ListingTracing()) ListingTrace("%08x: Found cache entry %s to refresh\n", hostId_, path.c_str());
    if ((*it)->state.load() == DirCache::kRefreshing && (*it)->replacement) (*it)->replacement->valid.store(0);
    entries_.erase(it);
}

size_t DirCacheList::Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

bool DirCacheList::Contains(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindLocked(path) != entries_.end();
}

void DirCacheList::WaitForRefreshes() {
    std::unique_lock<std::mutex> lock(mutex_);
    refreshDone_.wait(lock, [this] { return runningRefreshes_ == 0; });
}

void DirCacheList::Dump() {
    std::lock_guard<std::mutex> lock(mutex_);
    DumpLocked();
}

void DirCacheList::DumpLocked() {
    ListingTrace("%08x: Current list of cached dirs:\n", hostId_);
    int index = 0;
    for (auto& entry : entries_)
        ListingTrace("%08x:   %i: %08x (name=%s state=%i buf=%08x)\n", hostId_, index++, entry->id(),
                     entry->path().c_str(), int(entry->state.load()), TraceId(entry->text().data()));
    ListingTrace("%08x:    Overall count:%i\n", hostId_, index);
}

}  // namespace skiffd
