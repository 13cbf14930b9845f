/*
 * Derives connection options and host type from a parsed attach parameter; an FTP proxy is not
 * carried over and still gives kHostFtpServer.
 */
#include "ftpfs/attach/AttachHostOptions.h"

namespace skiffd {

HostOptions HostOptionsFrom(const AttachParameter& p) {
    HostOptions o;
    o.timeoutSec = p.timeoutSec;
    o.passive = p.passive;
    o.transferType = p.transferType;
    o.listingKind = p.listingKind;
    o.noCache = p.noCache;
    if (p.proxyKind == ProxyKind::kHttp) {
        o.proxyHost = p.proxyHost;
        // Port 0 means none was given.
        o.proxyPort = p.proxyPort == 0 ? 80 : p.proxyPort;
    }
    return o;
}

int HostTypeFrom(const AttachParameter& p) {
    // META wins even when an HTTP proxy is named.
    if (p.meta) return kHostMeta;
    return p.proxyKind == ProxyKind::kHttp ? kHostHttpProxy : kHostFtpServer;
}

}  // namespace skiffd
