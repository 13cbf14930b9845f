/*
 * Keeps a host's settings and its count of connections, and announces each change of the count.
 */
#include "ftpfs/ftp/ConnectionHost.h"

#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/items/Registries.h"

namespace skiffd {

ConnectionHost::ConnectionHost(int type, std::string hostName, int port, HostOptions options, bool registerNow)
    : Item(kTypeHostCon, "Host Conection", true, false),
      type_(type),
      hostName_(std::move(hostName)),
      port_(port),
      options_(std::move(options)) {
    if (registerNow) Registry(kTypeHostCon).Add(this);
}

void ConnectionHost::AddConnectionMade(int delta) {
    // fetch_add gives the count from before, so delta is added again to get this call's own
    // result.
    int now = connectionsMade_.fetch_add(delta) + delta;
    AnnounceProperty(*this, 6, int64_t(now));
}

}  // namespace skiffd
