/*
 * Turns a kernel path into a locked host and a server path, in the form that the directory and
 * file requests take. ResolvePath does the work; the HostResolver entry points wrap it and differ
 * in where the host comes from and in the code answered when there is none. The host stays locked
 * throughout, first through a HostConPtr and then through the result's hold, so the lock lasts as
 * long as the result.
 */
#include "ftpfs/host/ResolvePath.h"

#include "ftpfs/host/DriveTable.h"
#include "ftpfs/directory/RemotePaths.h"
#include "ftpfs/requests/RequestRecord.h"

#include <algorithm>

namespace skiffd {

namespace {

constexpr uint32_t kNotReady = 21;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kInvalidName = 123;
constexpr uint32_t kFilenameExceedsRange = 206;
constexpr uint32_t kCannotCopy = 266;
constexpr uint32_t kPathNotFound = 3;

bool HasDriveLetter(const std::string& path) { return path.size() >= 2 && path[1] == ':' && DriveIndex(path[0]) >= 0; }

uint32_t ToResolvedPath(HostPath& from, ResolvedPath& out, uint32_t noHost) {
    if (!from.host) return noHost;
    HostCon* host = from.host.release();
    out.host = &host->Services();
    // The lock moves from the HostConPtr to this shared pointer: release() above gave it up
    // without unlocking, and the last copy of hold to go calls Unlock once.
    out.hold = std::shared_ptr<void>(host, [](void* h) { static_cast<HostCon*>(h)->Unlock(); });
    out.remotePath = std::move(from.remote);
    out.drive = from.drive;
    return 0;
}

}  // namespace

HostConPtr LockHandleHost(const HandleData& handle) {
    if (handle.object == 0) return nullptr;
    Item* item = Item::LockById(handle.object, kTypeHostCon);
    if (!item) return nullptr;
    if (auto* host = dynamic_cast<HostCon*>(item)) return HostConPtr(host);
    // LockById locked the item, so an item that is no HostCon is unlocked before none is answered.
    item->Unlock();
    return nullptr;
}

uint32_t ResolvePath(const std::string& path, HostCon* given, HostPath& out) {
    out = HostPath{};
    // Checked before anything is made of it: a name an FTP command line
    // cannot carry never reaches a server (nor names a sub-host).
    if (!IsSafeRemotePath(path)) return kInvalidName;
    if (given) {
        // Takes a lock of its own, since the HostConPtr in out unlocks independently of the
        // caller's.
        given->Lock();
        out.host = HostConPtr(given);
    }
    std::string rest = path;
    if (HasDriveLetter(path)) {
        out.drive = DriveIndex(path[0]);
        if (!out.host) out.host = LockDriveHost(out.drive);
        rest = path.substr(2);
        std::replace(rest.begin(), rest.end(), '\\', '/');
        if (out.host) {
            out.host = out.host->ResolveMetaPath(rest);
            if (!out.host) return kInvalidParameter;
        }
    }
    // "/dir/" has two slashes and becomes "/dir", while "/" has one and stays.
    if (std::count(rest.begin(), rest.end(), '/') > 1 && rest.back() == '/') rest.pop_back();
    if (rest.size() >= kPathSize) {
        out.host.reset();
        return kFilenameExceedsRange;
    }
    out.remote = std::move(rest);
    return 0;
}

uint32_t HostResolver::Resolve(const HandleData& cdfsd, const std::string& path, ResolvedPath& out) {
    HostConPtr given = LockHandleHost(cdfsd);
    HostPath resolved;
    if (uint32_t rc = ResolvePath(path, given.get(), resolved)) return rc;
    return ToResolvedPath(resolved, out, kNotReady);
}

uint32_t HostResolver::ResolveOnDrive(const std::string& path, ResolvedPath& out) {
    HostPath resolved;
    if (uint32_t rc = ResolvePath(path, nullptr, resolved)) return rc;
    return ToResolvedPath(resolved, out, kCannotCopy);
}

bool HostResolver::RemoveSubHost(const ResolvedPath& path, uint32_t& rc) {
    auto* services = dynamic_cast<HostConServices*>(path.host);
    if (!services || services->Host().Type() != kHostMeta) return false;
    const std::string& remote = path.remotePath;
    // Only "/name" passes: a second slash, as in "/name/sub", means a path inside a sub-host, and
    // false leaves rc untouched.
    if (remote.empty() || remote == "/" || remote.find('/', 1) != std::string::npos) return false;
    rc = services->Host().RemoveSubHost(remote) ? 0 : kPathNotFound;
    return true;
}

}  // namespace skiffd
