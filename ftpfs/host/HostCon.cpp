#include "ftpfs/host/HostCon.h"

#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <cctype>
#include <unistd.h>

namespace skiffd {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

int TypeOf(const HostConArgs& a) {
    if (a.meta) return kHostMeta;
    return StartsWithNoCase(a.proxy, "http://") ? kHostHttpProxy : kHostFtpServer;
}

// The PR option of an FTP proxy, without its "ftp://".
std::string FtpProxyName(const std::string& proxy) {
    return StartsWithNoCase(proxy, "ftp://") ? proxy.substr(6) : proxy;
}

// The host text before its first '/' (what follows names a start directory).
std::string HostWithoutPath(const std::string& host) { return host.substr(0, host.find('/')); }

}  // namespace

unsigned TraceThread() { return unsigned(gettid()) & 0xff; }

std::string HostCon::ComposedLoginUser(const HostConArgs& a) {
    if (TypeOf(a) != kHostFtpServer || FtpProxyName(a.proxy).empty()) return a.user;
    std::string target = HostWithoutPath(a.host);
    if (a.port != 0 && a.port != 21) return a.user + "@" + target + ":" + std::to_string(a.port);
    return a.user + "@" + target;
}

HostCon::HostCon(const HostConArgs& a)
    : ConnectionHost(TypeOf(a), a.meta ? "META drive" : HostWithoutPath(a.host), a.port, a.options, false),
      parentId_(a.parent ? a.parent->Id() : 0),
      name_(a.name),
      proxyPort_(a.proxyPort),
      startDirectory_(a.startDirectory),
      driveSize_(a.driveSize),
      maxConnections_(std::clamp(a.maxConnections, 0, kMaxIdle)),
      returnToStart_(a.returnToStart),
      noCache_(a.noCache) {
    if (Tracing())
        Trace("%08x %02x: Creating hostcon: %s:%d un=%s pass=%s parent=%08x\n", Id(), TraceThread(), a.host.c_str(),
              a.port, a.user.c_str(), a.password.empty() ? "" : "****", parentId_);
    if (type_ != kHostMeta) {
        // "host/dir" starts below /dir.
        if (size_t slash = a.host.find('/'); slash != std::string::npos) startDirectory_ += a.host.substr(slash);
        // It goes in front of paths that begin with '/': "S=/" must not make "//dir".
        while (!startDirectory_.empty() && startDirectory_.back() == '/') startDirectory_.pop_back();
        user_ = a.user;
        password_ = a.password;
    }
    if (type_ == kHostHttpProxy) {
        if (Tracing()) Trace("%08x %02x: HTTP proxy connection\n", Id(), TraceThread());
        proxyHost_ = a.proxy.substr(7);
        if (proxyPort_ == 0) proxyPort_ = 80;
    } else if (type_ == kHostFtpServer) {
        if (Tracing()) Trace("%08x %02x: FTP server connection\n", Id(), TraceThread());
        std::string ftpProxy = FtpProxyName(a.proxy);
        if (!ftpProxy.empty()) {
            // The proxy is the host we talk to; it learns the target from the user.
            user_ = ComposedLoginUser(a);
            hostName_ = ftpProxy;
            port_ = a.proxyPort == 0 ? 21 : a.proxyPort;
        }
    } else {
        proxyHost_ = a.proxy;  // kept as given for the sub-hosts
        subHostArgs_ = a;
        subHostArgs_.parent = this;
        subHostArgs_.meta = false;
        subHostArgs_.password.clear();
    }
    if (type_ != kHostMeta) {
        caches_ = std::make_unique<DirCacheList>(&services_, Id());
        StartConnectionThread();
    }
    Registry(kTypeHostCon).Add(this);
    if (Tracing()) Trace("%08x %02x: HostCon created\n", Id(), TraceThread());
}

HostCon::HostCon(int type, std::string hostName, int port, HostOptions options)
    : ConnectionHost(type, std::move(hostName), port, std::move(options), false) {
    if (type_ != kHostMeta) caches_ = std::make_unique<DirCacheList>(&services_, Id());
    Registry(kTypeHostCon).Add(this);
}

HostCon::~HostCon() {
    // Whatever still waits on a server (a background reload) gives up within the grace.
    stop_.Begin();
    // Connection threads put their connection into the pool before they
    // end, so they are waited for first; then nothing touches the pool.
    OneShotThreads threads;
    {
        std::lock_guard lock(poolMutex_);
        stopping_ = true;
        threads = connectionThreads_.TakeAll();
    }
    poolChanged_.notify_all();  // a background reload waiting for a connection gives up
    threads.JoinAll();
    if (caches_) caches_->Shutdown();
    std::vector<FtpConnection*> idle;
    {
        std::lock_guard lock(poolMutex_);
        idle.swap(pool_);
    }
    for (FtpConnection* c : idle) c->Unlock();
    caches_.reset();
    std::vector<HostCon*> subHosts;
    {
        std::lock_guard lock(subHostMutex_);
        subHosts.swap(subHosts_);
    }
    for (HostCon* h : subHosts) h->Unlock();
}

int HostCon::SubHostCount() const {
    std::lock_guard lock(subHostMutex_);
    return int(subHosts_.size());
}

HostConPtr HostCon::LockSubHostAt(int index) const {
    std::lock_guard lock(subHostMutex_);
    if (index < 0 || size_t(index) >= subHosts_.size()) return nullptr;
    HostCon* h = subHosts_[size_t(index)];
    return HostConPtr(h->TryLock() ? h : nullptr);
}

}  // namespace skiffd
