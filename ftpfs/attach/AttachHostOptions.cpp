#include "AttachHostOptions.h"

namespace skiffd {

HostOptions HostOptionsFrom(const AttachParameter& p) {
    HostOptions o;
    o.timeoutSec = p.timeoutSec;
    o.passive = p.passive;
    o.transferType = p.transferType;
    o.listingKind = p.listingKind;
    return o;
}

int HostTypeFrom(const AttachParameter& p) {
    if (p.meta) return kHostMeta;
    return p.proxyKind == ProxyKind::kHttp ? kHostHttpProxy : kHostFtpServer;
}

}  // namespace skiffd
