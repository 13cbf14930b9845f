// The options of a host connection that its FTP connections read (set from
// the attach parameter).
#pragma once
#include <string>

namespace skiffd {

enum HostType : int { kHostMeta = 0, kHostFtpServer = 1, kHostHttpProxy = 2 };
enum TransferType : int { kTransferBinary = 0, kTransferAscii = 1, kTransferAsciiListings = 2 };

struct HostOptions {
    int timeoutSec = 600;              // T option: time-out of every socket
    bool passive = false;              // PA option: passive data connections
    int transferType = kTransferBinary;
    int listingKind = 1;               // C option: 1 "LIST", 2 "LIST -a", 3 "NLST"
    // Passive replies that name another address than the control peer are
    // connected to the control peer unless this is set (the server really
    // hands transfers to another machine).
    bool allowForeignPassive = false;
    // HTTP proxy hosts: the proxy (PR option after "http://", port 80 when
    // it names none) and the N option (ask the proxy not to answer from its
    // cache).
    std::string proxyHost;
    int proxyPort = 80;
    bool noCache = false;
};

}  // namespace skiffd
