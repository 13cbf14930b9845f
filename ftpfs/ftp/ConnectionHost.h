// The part of a host connection that its FTP connections read: the host's
// type, its options and the count of connections made. HostCon (ftpfs/host)
// is the whole host, with its pool, caches and sub-hosts; the connection
// code of this library sees it only through this base, and tests of the
// connections alone use a ConnectionHost as a bare stand-in host.
#pragma once
#include "ftpfs/ftp/HostOptions.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/net/StopSignal.h"

#include <atomic>
#include <string>

namespace skiffd {

class ConnectionHost : public Item {
public:
    // An item of registry 1; registerNow false leaves the registration to
    // the derived class (HostCon enters the registry as its last step).
    ConnectionHost(int type, std::string hostName, int port, HostOptions options, bool registerNow = true);
    ~ConnectionHost() override = default;

    int Type() const { return type_; }
    const std::string& HostName() const { return hostName_; }
    int Port() const { return port_; }
    const HostOptions& Options() const { return options_; }
    HostOptions& MutableOptions() { return options_; }

    // Connections made and not yet deleted (property 6), changed by one
    // step from any thread and announced.
    int ConnectionsMade() const { return connectionsMade_.load(); }
    void AddConnectionMade(int delta);

    // The host's end: its sockets heed it (StopSignal.h).
    const StopSignal& Stop() const { return stop_; }
    virtual void BeginStop(int graceMs = StopSignal::DefaultGraceMs()) { stop_.Begin(graceMs); }

protected:
    int type_;
    std::string hostName_;  // the FTP server, or the FTP proxy in front of it
    int port_;
    HostOptions options_;
    std::atomic<int> connectionsMade_{0};
    StopSignal stop_;
};

}  // namespace skiffd
