// What a host remembers of its server: the directories known to exist (the
// cwdlist) and the listings last used (the DirCacheList), and the META
// drive's root listing of its sub-hosts.
#include "ftpfs/host/HostCon.h"

#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>

namespace skiffd {

namespace {

constexpr int kNoSuchDirectory = 500;

bool Is2xx(int code) { return code >= 200 && code <= 299; }

// True when path is directory itself or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& directory) {
    if (path.compare(0, directory.size(), directory) != 0) return false;
    if (path.size() == directory.size()) return true;
    return directory.empty() || directory.back() == '/' || path[directory.size()] == '/';
}

}  // namespace

int HostCon::CheckCwd(const std::string& directory) {
    uint64_t forgotten;
    {
        std::lock_guard lock(cwdMutex_);
        if (Tracing())
            Trace("%08x: Check for CWD %s (cwduse=%i, tp=%i)\n", Id(), directory.c_str(), int(cwdList_.size()), type_);
        if (type_ == kHostMeta || type_ == kHostHttpProxy) return 200;
        if (type_ > kHostHttpProxy) return kNoSuchDirectory;
        // Exact comparison: the server's names are case-sensitive.
        auto it = std::find(cwdList_.begin(), cwdList_.end(), directory);
        if (it != cwdList_.end()) {
            int index = int(it - cwdList_.begin());
            std::string known = std::move(*it);
            cwdList_.erase(it);
            cwdList_.push_front(std::move(known));
            if (Tracing()) Trace("%08x: Found in cache cwdlist[%i]=%s\n", Id(), index, directory.c_str());
            return 200;
        }
        forgotten = cwdForgotten_;
    }
    // The list is not held while the server is asked: a request that holds
    // the last free connection may want to forget a directory meanwhile.
    FtpConnection* connection = TakeConnection();
    if (!connection) return -1;  // why is noted for the caller
    connection->SetChangedDirectory(1);
    std::string cwd = "CWD " + (directory.empty() ? std::string("/") : directory);
    int code = connection->SendCommand(cwd.c_str(), true, true);
    if (code < 0) NoteConnectionError(connection->Error() ? connection->Error() : kFtpConnectFailed);
    PutConnection(connection);
    if (Is2xx(code)) {
        std::lock_guard lock(cwdMutex_);
        // A directory forgotten during the check may be gone already.
        if (forgotten == cwdForgotten_ && std::find(cwdList_.begin(), cwdList_.end(), directory) == cwdList_.end()) {
            if (cwdList_.size() >= kMaxKnownDirs) cwdList_.pop_back();
            cwdList_.push_front(directory);
        }
    }
    return code;
}

void HostCon::ForgetDirectory(const std::string& directory) {
    std::lock_guard lock(cwdMutex_);
    ++cwdForgotten_;
    auto gone = std::remove_if(cwdList_.begin(), cwdList_.end(),
                               [&](const std::string& known) { return IsAtOrBelow(known, directory); });
    cwdList_.erase(gone, cwdList_.end());
}

bool HostCon::KnowsDirectory(const std::string& directory) {
    std::lock_guard lock(cwdMutex_);
    return std::find(cwdList_.begin(), cwdList_.end(), directory) != cwdList_.end();
}

std::shared_ptr<DirCache> HostCon::GetDirCache(const std::string& path) {
    if (Tracing()) Trace("%08x %02x: Request for directory %s (tp=%i)\n", Id(), TraceThread(), path.c_str(), type_);
    if (type_ > kHostHttpProxy) return nullptr;
    if (type_ == kHostMeta) return MetaRootListing(path);
    if (TracingBits(kTraceDirCache)) DumpDirCaches();
    std::shared_ptr<DirCache> entry = caches_->Get(path);
    if (TracingBits(kTraceDirCache)) DumpDirCaches();
    return entry;
}

std::shared_ptr<DirCache> HostCon::MetaRootListing(const std::string& path) {
    if (CountSlashes(path) != 0) {
        if (Tracing()) Trace("%08x %02x: Non META request\n", Id(), TraceThread());
        return nullptr;
    }
    std::string listing;
    {
        std::lock_guard lock(subHostMutex_);
        for (HostCon* sub : subHosts_) {
            listing += '\x01';
            listing += sub->Name();
            listing += '\r';
        }
    }
    // Made anew for every request and kept in no list: the sub-hosts change.
    std::shared_ptr<DirCache> root = MakeDirCache(&services_, path);
    root->setcache(listing);
    root->complete.store(DirCache::kComplete);
    return root;
}

void HostCon::InvalidateDirCache(const std::string& path) {
    if (type_ == kHostMeta || !caches_) return;
    caches_->Invalidate(path);
    if (TracingBits(kTraceDirCache)) {
        Trace("%08x %02x: %i cache entries left\n", Id(), TraceThread(), int(caches_->Count()));
        DumpDirCaches();
    }
}

bool HostCon::ReplaceDirCache(const std::shared_ptr<DirCache>& fresh) {
    if (type_ == kHostMeta || !caches_) return false;
    return caches_->Replace(fresh);
}

void HostCon::DumpDirCaches() {
    if (caches_) caches_->Dump();
}

}  // namespace skiffd
