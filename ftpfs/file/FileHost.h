// What an open remote file (FtpFile) and the file requests need from the
// host its drive is attached to: an FTP connection of its own for the time
// the file is open, the host's listing cache (sizes, dates and attributes
// through FindFileInfo, the parent-directory check) and the invalidation of
// a directory's cached listing after a change.
//
// FileHost extends DirectoryHost, so one host object serves the directory
// and the file requests alike. The file requests reach it from a resolved
// path: `ResolvedPath::host` is a DirectoryHost*, and the file requests
// take `dynamic_cast<FileHost*>(path.host)`; a host that is not a FileHost
// answers 21 (not ready) to every file request on its drive.
#pragma once
#include "ftpfs/directory/DirectoryHost.h"
#include "ftpfs/ftp/FtpConnection.h"

#include <string>

namespace skiffd {

class FileHost : public DirectoryHost {
public:
    // A logged-in FtpConnection (state 1, no transfer open) for the caller
    // alone, locked once for it; nullptr when the pool has none to give
    // (limit reached and none came back in time, or the login failed).
    // An open file keeps it from open to close.
    virtual FtpConnection* TakeFileConnection() = 0;
    // Gives a connection taken with TakeFileConnection back to the pool
    // (its transfer already closed); the pool takes over its lock.
    virtual void PutFileConnection(FtpConnection* connection) = 0;

    // Inherited and used by the file requests:
    //   GetDirCache / CheckCwd / HostItem (ListingHost): FindFileInfo for the
    //     size, dates and attribute of a file that is not open; the parent
    //     directory check of FS_OPEN; the item an open file locks while it
    //     lives (none: the host's life is managed by its owner).
    //   InvalidateDirCache (DirectoryHost): FS_OPEN and FS_CLOSE of a file
    //     opened for writing drop the parent's cached listing ("/dir/").
    // The transfer type (binary or ASCII) and whether the host is an FTP
    // server or an HTTP proxy are read from the connection's own HostCon
    // (FtpConnection::Host()->Options() / Type()).
};

}  // namespace skiffd
