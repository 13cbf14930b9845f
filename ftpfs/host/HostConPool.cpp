// The pool of a host's logged-in FTP connections: taken by a request (or an
// open file) for its own use, given back when done, and grown by one
// connection thread at a time while fewer than L connections exist.
//
// A login that fails is tried once more and then given up: whoever waits
// for a connection is answered within two logins' time, whatever the
// server does, and learns why (ConnectionFailure.h).
#include "ftpfs/host/HostCon.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/trace/Trace.h"

namespace skiffd {

int HostCon::IdleCount() const {
    std::lock_guard lock(poolMutex_);
    return int(pool_.size());
}

void HostCon::StartConnectionThread() {
    AddConnectionMade(1);
    if (type_ == kHostMeta) return;
    std::lock_guard lock(poolMutex_);
    if (stopping_) {
        AddConnectionMade(-1);
        return;
    }
    if (!connectionThreads_.Start([this] { MakeConnection(); })) {
        AddConnectionMade(-1);  // no thread to spare: a later request asks again
        ++poolChanges_;
        poolChanged_.notify_all();
    }
}

void HostCon::MakeConnection() {
    if (Tracing()) Trace("%08x %02x: Creating ftp connection\n", Id(), TraceThread());
    // Counted by StartConnectionThread; the connection's destructor counts it off.
    // It logs in only once this thread holds its reference: a monitor may
    // find it in the registry from the start.
    ItemPtr<FtpConnection> connection = MakeItem<FtpConnection>(this, hostName_, port_, user_, password_, false);
    // A host behind an HTTP proxy has no login: its connections are made per transfer.
    if (type_ == kHostFtpServer && !connection->ConnectAndLogin()) {
        // Kept in an empty pool with its error, so that a monitor goes on
        // showing why the host cannot be used (the next request logs it in
        // anew); dropped when the pool has a connection.
        {
            std::lock_guard lock(poolMutex_);
            lastFailure_ = connection->Error();
            lastFailureReply_ = connection->ErrorText();
            ++failedConnections_;
            ++poolChanges_;
            if (pool_.empty() && !stopping_) {
                pool_.push_back(connection.get());
                AnnounceProperty(*this, 7, int64_t(pool_.size()));
                connection.release()->SetState(kConnIdle);  // the pool's reference now
            }
        }
        poolChanged_.notify_all();
        return;  // one not kept is unlocked here
    }
    PutConnection(connection.release());
    std::lock_guard lock(poolMutex_);
    ++poolChanges_;
    poolChanged_.notify_all();
}

void HostCon::WaitForPool(std::unique_lock<std::mutex>& lock, uint64_t changes) {
    auto changed = [&] { return poolChanges_ != changes; };
    // A request that its caller gives up must not wait on: look now and then.
    if (CurrentCancelToken()) {
        while (!changed() && !RequestCancelled()) poolChanged_.wait_for(lock, kCancelCheck, changed);
    } else {
        poolChanged_.wait(lock, changed);
    }
}

FtpConnection* HostCon::TakeConnection() {
    if (Tracing()) Trace("%08x %02x: Request for connection (freecount=%i)\n", Id(), TraceThread(), IdleCount());
    if (type_ == kHostMeta) {
        if (Tracing()) Trace("%08x %02x: No connections for METAhost\n", Id(), TraceThread());
        NoteConnectionFailure(kAnswerNotReady);
        return nullptr;
    }
    int failures = 0;
    FtpConnection* connection = nullptr;
    std::unique_lock lock(poolMutex_);
    uint64_t failuresSeen = failedConnections_;
    while (!connection) {
        // The failures count before a pooled connection is taken: the
        // connection of a failed login waits in the pool for the next request.
        for (;;) {
            if (failedConnections_ != failuresSeen) {
                failures += int(failedConnections_ - failuresSeen);
                failuresSeen = failedConnections_;
            }
            if (stopping_ || failures > kLoginRetries || RequestCancelled()) {
                if (Tracing()) Trace("%08x %02x: No connection: %s\n", Id(), TraceThread(), stopping_ ? "the host ends" : RequestCancelled() ? "the request was given up" : "the login failed");
                NoteConnectionError(failures > kLoginRetries ? lastFailure_ : kFtpConnectFailed);
                return nullptr;
            }
            // A connection kept from a failed login is this request's to log
            // in anew only while it has failed no login yet (or can make no
            // connection of its own).
            if (!pool_.empty() &&
                (failures == 0 || pool_.back()->Error() == 0 || ConnectionsMade() >= maxConnections_))
                break;
            if (Tracing()) Trace("%08x %02x:   No connection is available,creating one \n", Id(), TraceThread());
            // Woken by a returned or dropped connection, or a connection
            // thread that ended (its connection may have gone to another
            // request: then this one may start the next).
            const uint64_t changes = poolChanges_;
            if (ConnectionsMade() < maxConnections_) {
                lock.unlock();
                StartConnectionThread();
                lock.lock();
            } else {
                Trace("%08x %02x:   Cant create connection: limit reached. Awaiting for connection to free\n", Id(),
                      TraceThread());
            }
            WaitForPool(lock, changes);
        }
        connection = pool_.back();
        pool_.pop_back();
        AnnounceProperty(*this, 7, int64_t(pool_.size()));
        if (Tracing()) Trace("%08x %02x: Connection taken (freecount=%i)\n", Id(), TraceThread(), int(pool_.size()));
        if (type_ != kHostFtpServer) break;
        // An idle connection that the server closed meanwhile logs in anew.
        lock.unlock();
        if (!connection->ConnectAndLogin()) {
            const uint32_t error = connection->Error();
            std::string reply = connection->ErrorText();
            connection->Unlock();  // dropped: its login failed
            connection = nullptr;
            lock.lock();
            lastFailure_ = error;
            lastFailureReply_ = std::move(reply);
            ++failures;
            continue;
        }
        lock.lock();
    }
    lock.unlock();
    if (connection->Error() != 0) connection->SetError(0);
    connection->SetState(kConnInUse);
    return connection;
}

void HostCon::PutConnection(FtpConnection* connection) {
    if (!connection) return;
    if (Tracing())
        Trace("%08x %02x: Adding connection %08x to pool(freecount=%i)\n", Id(), TraceThread(), connection->Id(),
              IdleCount());
    if (type_ == kHostMeta) {
        if (Tracing()) Trace("%08x %02x: No connection pool in METAhost\n", Id(), TraceThread());
        connection->Unlock();
        return;
    }
    // No login is tried here: a connection whose server went away (or whose
    // request was given up in the middle of a reply) is dropped, and the
    // next request makes a new one.
    const bool ftp = type_ == kHostFtpServer;
    if (ftp && returnToStart_ && connection->ChangedDirectory() && connection->LoggedIn()) {
        std::string cwd = "CWD " + (startDirectory_.empty() ? std::string("/") : startDirectory_);
        connection->Control()->Command(cwd.c_str(), true);
    }
    connection->SetChangedDirectory(0);
    const bool usable = ftp ? connection->LoggedIn() : true;
    bool drop;
    int idle;
    {
        std::lock_guard lock(poolMutex_);
        // Connections through an HTTP proxy carry no login: one idle is enough.
        drop = !usable || (!ftp && !pool_.empty()) || pool_.size() >= size_t(kMaxIdle);
        if (!drop) {
            pool_.push_back(connection);
            AnnounceProperty(*this, 7, int64_t(pool_.size()));
            connection->SetState(kConnIdle);
        }
        ++poolChanges_;
        idle = int(pool_.size());
    }
    if (drop) {
        connection->Unlock();
        if (Tracing()) Trace("%08x %02x: Cant add connection (freecount=%i)\n", Id(), TraceThread(), idle);
    } else if (Tracing()) {
        Trace("%08x %02x: Connection added (freecount=%i)\n", Id(), TraceThread(), idle);
    }
    // Also after a drop: a waiter may now start a connection of its own.
    poolChanged_.notify_all();
}

void HostCon::BeginStop(int graceMs) {
    ConnectionHost::BeginStop(graceMs);
    {
        std::lock_guard lock(poolMutex_);
        stopping_ = true;
        ++poolChanges_;
    }
    poolChanged_.notify_all();
    std::lock_guard lock(subHostMutex_);
    for (HostCon* sub : subHosts_) sub->BeginStop(graceMs);
}

std::string HostCon::LastLoginFailure() const {
    std::lock_guard lock(poolMutex_);
    return lastFailureReply_;
}

}  // namespace skiffd
