// The options of a host connection that its FTP connections read (set from
// the attach parameter).
#pragma once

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
};

}  // namespace skiffd
