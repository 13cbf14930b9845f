// Drive and path resolution: a kernel path ("X:\dir\name", or a path
// without a drive) becomes the host that serves it and the path on that
// host's server ("/start/dir/name"). On a META drive the first element
// selects (and, below it, makes) the sub-host.
#pragma once
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/host/HostCon.h"

#include <string>

namespace skiffd {

// A resolved path.
struct HostPath {
    HostConPtr host;     // the serving host, locked; none when the drive is not attached
    std::string remote;  // "/"-separated, below the host's start directory
    int drive = -1;      // 0 for A: ... 25 for Z:, -1 without a drive letter
};

// Resolves a path. `given` (the current directory's host, or none) serves
// it; without one the drive letter's entry does. Backslashes become "/",
// and a trailing "/" goes unless the path is the root. Answers 0 (also when
// no host serves it), 123 for a name holding a control character (no FTP
// command may carry it), 206 when the resolved path outgrows a 260-byte
// field, 87 when a META drive's element cannot name a host.
uint32_t ResolvePath(const std::string& path, HostCon* given, HostPath& out);

// The resolver that the directory and file requests use, over the drive
// table and the handles' hosts.
class HostResolver : public DirectoryResolver {
public:
    // 21 when no host serves the path.
    uint32_t Resolve(const HandleData& cdfsd, const std::string& path, ResolvedPath& out) override;
    // 266 when the path's drive is not attached.
    uint32_t ResolveOnDrive(const std::string& path, ResolvedPath& out) override;
    // A META drive's root element: RemoveSubHost, 0 removed or 3 unknown.
    bool RemoveSubHost(const ResolvedPath& path, uint32_t& rc) override;
};

// The host a handle area names (a HostCon of this process), locked, or none.
HostConPtr LockHandleHost(const HandleData& handle);

}  // namespace skiffd
