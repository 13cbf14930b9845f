// The pool of a host's logged-in FTP connections: taken by a request (or an
// open file) for its own use, given back when done, and grown by one
// connection thread at a time while fewer than L connections exist.
#include "HostCon.h"

#include "IpcAnnouncer.h"
#include "Trace.h"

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
        ++connectionThreadsEnded_;
        poolChanged_.notify_all();
    }
}

void HostCon::MakeConnection() {
    if (Tracing()) Trace("%08x %02x: Creating ftp connection\n", Id(), TraceThread());
    // Counted by StartConnectionThread; the connection's destructor counts it off.
    // It logs in only once this thread holds its reference: a monitor may
    // find it in the registry from the start.
    auto* connection = new FtpConnection(this, hostName_, port_, user_, password_, false);
    connection->Lock();
    connection->ReleaseCreationHold();
    connection->ConnectAndLogin();
    PutConnection(connection);
    std::lock_guard lock(poolMutex_);
    ++connectionThreadsEnded_;
    poolChanged_.notify_all();
}

FtpConnection* HostCon::TakeConnection() {
    if (Tracing()) Trace("%08x %02x: Request for connection (freecount=%i)\n", Id(), TraceThread(), IdleCount());
    if (type_ == kHostMeta) {
        if (Tracing()) Trace("%08x %02x: No connections for METAhost\n", Id(), TraceThread());
        return nullptr;
    }
    FtpConnection* connection = nullptr;
    for (int attempt = 0; attempt < 2 && !connection; ++attempt) {
        {
            std::unique_lock lock(poolMutex_);
            while (pool_.empty()) {
                if (stopping_) return nullptr;
                if (Tracing()) Trace("%08x %02x:   No connection is available,creating one \n", Id(), TraceThread());
                if (ConnectionsMade() < maxConnections_) {
                    lock.unlock();
                    StartConnectionThread();
                    lock.lock();
                } else {
                    Trace("%08x %02x:   Cant create connection: limit reached. Awaiting for connection to free\n", Id(),
                          TraceThread());
                }
                // Woken by a returned connection, or by a connection thread
                // that ended (its connection may have gone to another
                // request: then this one may start the next).
                uint64_t ended = connectionThreadsEnded_;
                poolChanged_.wait(lock, [&] { return !pool_.empty() || connectionThreadsEnded_ != ended || stopping_; });
            }
            connection = pool_.back();
            pool_.pop_back();
            AnnounceProperty(*this, 7, int64_t(pool_.size()));
            if (Tracing()) Trace("%08x %02x: Connection taken (freecount=%i)\n", Id(), TraceThread(), int(pool_.size()));
        }
        if (type_ == kHostFtpServer && !connection->ConnectAndLogin()) {
            connection->Unlock();  // dropped: its login failed
            connection = nullptr;
        }
    }
    if (!connection) return nullptr;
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
    if (returnToStart_ && connection->ChangedDirectory()) {
        if (FtpControlConnection* control = connection->ConnectAndLogin()) {
            std::string cwd = "CWD " + (startDirectory_.empty() ? std::string("/") : startDirectory_);
            control->Command(cwd.c_str(), true);
        }
        connection->SetChangedDirectory(0);
    }
    // The login is checked before the pool is locked: a reconnection must
    // not keep other requests from the pool.
    bool loggedIn = connection->ConnectAndLogin() != nullptr;
    bool drop = false;
    int idle;
    {
        std::lock_guard lock(poolMutex_);
        drop = (!loggedIn && !pool_.empty()) || pool_.size() >= size_t(kMaxIdle);
        if (!drop) {
            pool_.push_back(connection);
            AnnounceProperty(*this, 7, int64_t(pool_.size()));
            connection->SetState(kConnIdle);
            poolChanged_.notify_all();
        }
        idle = int(pool_.size());
    }
    if (drop) {
        connection->Unlock();
        if (Tracing()) Trace("%08x %02x: Cant add connection (freecount=%i)\n", Id(), TraceThread(), idle);
        return;
    }
    if (Tracing()) Trace("%08x %02x: Connection added (freecount=%i)\n", Id(), TraceThread(), idle);
}

}  // namespace skiffd
