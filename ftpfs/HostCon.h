// A host connection: one FTP server (or HTTP proxy, or META drive) that a
// drive is attached to. This is the part its FTP connections need: type,
// options and the count of connections made; the pool and the caches of a
// host stand on it.
#pragma once
#include "HostOptions.h"
#include "Item.h"

#include <atomic>
#include <string>

namespace skiffd {

class HostCon : public Item {
public:
    // Enters registry 1 as the last step of construction.
    HostCon(int type, std::string hostName, int port, HostOptions options);
    ~HostCon() override = default;

    int Type() const { return type_; }
    const std::string& HostName() const { return hostName_; }
    int Port() const { return port_; }
    const HostOptions& Options() const { return options_; }
    HostOptions& MutableOptions() { return options_; }

    // Connections made and not yet deleted (property 6).
    int ConnectionsMade() const { return connectionsMade_.load(); }
    void AddConnectionMade(int delta);

private:
    int type_;
    std::string hostName_;
    int port_;
    HostOptions options_;
    std::atomic<int> connectionsMade_{0};
};

}  // namespace skiffd
