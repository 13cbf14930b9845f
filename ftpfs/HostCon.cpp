/*
 * Registers each new host connection and announces its connection count whenever that changes.
 */
#include "HostCon.h"

#include "IpcAnnouncer.h"
#include "Registries.h"

namespace skiffd {

HostCon::HostCon(int type, std::string hostName, int port, HostOptions options)
    : Item(kTypeHostCon, "Host Conection", true, false),
      type_(type),
      hostName_(std::move(hostName)),
      port_(port),
      options_(options) {
    Registry(kTypeHostCon).Add(this);
}

void HostCon::AddConnectionMade(int delta) {
    // fetch_add returns the old value; adding delta gives this call's own total.
    int now = connectionsMade_.fetch_add(delta) + delta;
    AnnounceProperty(*this, 6, int64_t(now));
}

}  // namespace skiffd
