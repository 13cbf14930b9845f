// A host connection: one attached FTP host, reached directly, through an
// FTP proxy or through an HTTP proxy, or a META drive whose first path
// element names a sub-host of its own. A host keeps a pool of logged-in FTP
// connections that grows on demand up to its L option, the 100 directories
// last known to exist (the cwdlist) and the 100 listings last used (answered
// from memory and reloaded in the background).
//
// Ownership: the drive table, or a META drive's sub-host list, holds the one
// reference that construction gives; every request that uses the host holds
// one more (Lock/Unlock). A sub-host names its META drive only by id, so the
// two never keep each other alive.
//
// Locks: the cwd, pool and sub-host mutexes are each taken alone (a new
// sub-host is made under the sub-host mutex, but makes its first connection
// on a thread of its own); no host mutex is held while a listing is loaded
// or the server is asked about a directory.
#pragma once
#include "ftpfs/ftp/ConnectionHost.h"
#include "ftpfs/threads/OneShotThreads.h"
#include "ftpfs/listing/DirCacheList.h"
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/host/HostConServices.h"
#include "ftpfs/items/Item.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skiffd {

class HostCon;
// A host locked for its holder: the pointer's end unlocks it.
using HostConPtr = ItemPtr<HostCon>;

// The arguments of a host, in the order the attach code hands them over.
struct HostConArgs {
    const HostCon* parent = nullptr;  // the META drive of a sub-host
    bool noCache = false;             // N: ask HTTP proxies not to cache
    std::string name;                 // "X:" for a drive, the element for a sub-host
    bool returnToStart = false;       // F: CWD back to the start directory on return
    HostOptions options;              // C, T, PA, transfer type (and the proxy details)
    uint32_t driveSize = 0;           // DS, in 512-byte units
    std::string startDirectory;       // S
    std::string proxy;                // PR as given ("http://host", "ftp://host" or "host")
    int proxyPort = 0;                // PR port, 0 when none was given
    int maxConnections = 100;         // L, at most kMaxIdle
    std::string host;                 // may carry "/path" after the name
    int port = 21;
    std::string user;
    std::string password;             // empty: FTPPASSWORD is used if the server asks
    bool meta = false;                // a META drive
};

class HostCon : public ConnectionHost {
public:
    static constexpr int kMaxIdle = 500;         // slots of the pool, and the highest L
    static constexpr size_t kMaxKnownDirs = 100; // cwdlist entries
    static constexpr size_t kFieldMax = 99;      // host, user and password texts (100-byte fields)

    // A host from its attach arguments; an FTP server or HTTP proxy host
    // starts making its first connection at once. The user of an FTP proxy
    // login ("user@host[:port]") must fit kFieldMax: check with
    // ComposedLoginUser first. Enters registry 1 as its last step.
    explicit HostCon(const HostConArgs& args);
    // A bare host of the given type with default settings (tools and tests
    // that only need its pool); it makes no connection until one is asked for.
    HostCon(int type, std::string hostName, int port, HostOptions options);
    ~HostCon() override;

    // The login name a host made with these arguments uses: through an FTP
    // proxy "user@host" or "user@host:port"; else the user as given.
    static std::string ComposedLoginUser(const HostConArgs& args);

    // --- Connection pool (used by the file and directory requests) ---
    // A logged-in connection in state 1 (in use), locked for the caller
    // alone, or nullptr with the reason noted for the calling thread
    // (ConnectionFailure.h): a META drive, the login failed twice (a login
    // is retried once), the host ends, or the request was given up. Waits
    // without a time-out while L connections exist and none is idle.
    FtpConnection* TakeConnection();
    static constexpr int kLoginRetries = 1;
    // Gives a taken connection (its transfer closed) back to the pool, which
    // takes over the caller's lock; a connection that lost its login is
    // dropped (no login is tried here).
    void PutConnection(FtpConnection* connection);
    // The server's reply to the last login that failed ("" when none did).
    std::string LastLoginFailure() const;
    // The host ends: waits for connections give up, sockets heed the grace
    // (StopSignal.h); so do its sub-hosts'.
    void BeginStop(int graceMs = StopSignal::DefaultGraceMs()) override;
    // Counts one more connection made and makes it on a thread of its own.
    void StartConnectionThread();
    // Idle connections in the pool (property 7).
    int IdleCount() const;

    // --- Known directories ---
    // 200 when the remote directory exists (from the cwdlist, else by CWD on
    // a pooled connection); else the server's reply code, 500 for a host
    // that has no directories of its own, -1 when the server could not be
    // asked (why is noted for the calling thread, ConnectionFailure.h).
    int CheckCwd(const std::string& directory);
    // Drops a directory and every directory below it from the cwdlist
    // (after it was removed or renamed).
    void ForgetDirectory(const std::string& directory);
    // True when the cwdlist holds exactly this directory (tests).
    bool KnowsDirectory(const std::string& directory);

    // --- Listing cache ---
    // The listing of a directory path ending in '/', with a reference for
    // the caller; a META drive makes its root listing anew each time (one
    // line per sub-host) and has no other. None for a META drive's deeper
    // paths.
    std::shared_ptr<DirCache> GetDirCache(const std::string& path);
    // Drops a directory's cached listing; a reload that runs for it is discarded.
    void InvalidateDirCache(const std::string& path);
    // Swaps a freshly loaded listing in; false when its entry is gone.
    bool ReplaceDirCache(const std::shared_ptr<DirCache>& fresh);
    // Writes the cache list to the trace.
    void DumpDirCaches();
    // The cache list itself (tests wait for its background reloads).
    DirCacheList* Caches() { return caches_.get(); }

    // --- META drives ---
    // The host that serves a path of this host, locked for the caller, with
    // the path rewritten in place: the start directory in front (FTP and
    // proxy hosts), or the first element taken off and its sub-host made
    // when needed (META drives; the drive itself for its root level). None
    // when the element cannot name a host (a text too long).
    HostConPtr ResolveMetaPath(std::string& path);
    // Appends a sub-host, taking over the caller's reference; with locked,
    // under the sub-host mutex (else the caller holds it).
    void AddSubHost(HostCon* subHost, bool locked);
    // The sub-host of that name (a leading '/' skipped), locked for the
    // caller, or none.
    HostConPtr FindSubHost(const std::string& name, bool locked);
    // Removes the sub-host named by the path's first element from the list
    // (requests still holding it finish with it): 1 removed, 0 not.
    int RemoveSubHost(const std::string& path);
    int SubHostCount() const;
    // The sub-host at an index, locked for the caller, or none.
    HostConPtr LockSubHostAt(int index) const;

    // --- Properties ---
    const std::string& Name() const { return name_; }
    const std::string& User() const { return user_; }
    bool HasPassword() const { return !password_.empty(); }
    const std::string& StartDirectory() const { return startDirectory_; }
    uint32_t ParentId() const { return parentId_; }
    uint32_t DriveSize() const { return driveSize_; }
    int MaxConnections() const { return maxConnections_; }
    bool ReturnToStart() const { return returnToStart_; }
    bool NoCache() const { return noCache_; }
    const std::string& ProxyHost() const { return proxyHost_; }
    int ProxyPort() const { return proxyPort_; }

    // The host as the directory and file requests see it.
    HostConServices& Services() { return services_; }

private:
    friend class HostConServices;
    void MakeConnection();          // body of a connection thread
    // Waits (poolMutex_ held) until the pool changed after `changes`.
    void WaitForPool(std::unique_lock<std::mutex>& lock, uint64_t changes);
    HostConPtr MakeSubHost(const std::string& element);  // sub-host mutex held
    std::shared_ptr<DirCache> MetaRootListing(const std::string& path);

    uint32_t parentId_ = 0;
    std::string name_;
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string user_;
    std::string password_;          // never traced or announced
    std::string startDirectory_;
    uint32_t driveSize_ = 0;
    int maxConnections_ = 100;
    bool returnToStart_ = false;
    bool noCache_ = false;
    HostConArgs subHostArgs_;       // META drive: what its sub-hosts inherit

    // Pool. A waiter sleeps on poolChanged_ until the pool changed: a
    // connection came back or was dropped, a connection thread ended (with
    // a connection for the pool or a failed login), the host ends.
    mutable std::mutex poolMutex_;
    std::condition_variable poolChanged_;
    std::vector<FtpConnection*> pool_;  // idle, each locked once by the pool; the last is taken first
    uint64_t poolChanges_ = 0;
    uint64_t failedConnections_ = 0;    // connection threads whose login failed
    uint32_t lastFailure_ = 0;          // the error of the last failed login (FtpError)
    std::string lastFailureReply_;      // and the server's reply to it
    OneShotThreads connectionThreads_;  // guarded by poolMutex_
    bool stopping_ = false;                            // guarded by poolMutex_

    // Known directories, most recently used first. Not held while the
    // server is asked (so that a request holding a connection can always
    // forget a directory); cwdForgotten_ counts the forgets, so that a check
    // that overlapped one does not enter a directory that may be gone.
    std::mutex cwdMutex_;
    std::deque<std::string> cwdList_;
    uint64_t cwdForgotten_ = 0;

    // Sub-hosts of a META drive, each locked once by the list.
    mutable std::mutex subHostMutex_;
    std::vector<HostCon*> subHosts_;

    HostConServices services_{*this};
    std::unique_ptr<DirCacheList> caches_;  // none for a META drive
};

// The thread number in the host's trace lines.
unsigned TraceThread();

}  // namespace skiffd
