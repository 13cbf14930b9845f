/*
 * Turns a device text and an attach parameter into a host and enters it in the drive table or in a
 * META drive's sub-host list; detaching takes it out again. The texts are checked before the host
 * is built, because building one that is not a META drive already starts a connection thread. The
 * reference from construction then passes to the table or the list.
 */
#include "ftpfs/host/AttachHost.h"

#include "ftpfs/attach/AttachHostOptions.h"
#include "ftpfs/attach/AttachParameter.h"
#include "ftpfs/host/DriveTable.h"
#include "ftpfs/trace/Trace.h"

namespace skiffd {

namespace {

constexpr uint32_t kInvalidDrive = 15;
constexpr uint32_t kInvalidParameter = 87;
constexpr uint32_t kNotMetaDrive = 253;

HostConArgs ArgsFrom(const AttachParameter& p) {
    HostConArgs a;
    a.noCache = p.noCache;
    a.returnToStart = p.returnToStart;
    a.options = HostOptionsFrom(p);
    a.driveSize = p.driveSize;
    a.startDirectory = p.startDirectory;
    // HostCon tells an HTTP proxy by this prefix and cuts it off again, so without it the proxy
    // would be taken for an FTP one.
    if (p.proxyKind == ProxyKind::kHttp) a.proxy = "http://" + p.proxyHost;
    else if (p.proxyKind == ProxyKind::kFtp) a.proxy = p.proxyHost;
    a.proxyPort = p.proxyPort;
    a.maxConnections = p.maxConnections;
    a.host = p.host;
    a.port = p.port;
    a.user = p.user;
    if (p.hasPassword) a.password = p.password;
    a.meta = p.meta;
    return a;
}

}  // namespace

uint32_t AttachHost(std::string_view deviceText, std::string_view parameterText, uint32_t* hostId) {
    AttachDevice device;
    if (uint32_t rc = ParseAttachDevice(deviceText, device)) return rc;
    const int drive = DriveIndex(device.letter);
    HostConPtr meta;
    if (!device.subHost.empty()) {
        meta = LockDriveHost(drive);
        if (!meta) return kInvalidDrive;
        if (meta->Type() != kHostMeta || device.subHost.find_first_of("\\/") != std::string::npos)
            return kNotMetaDrive;
    } else if (LockDriveHost(drive)) {
        // Only an early answer: the lock is dropped at once, and SetDriveHost decides again under
        // the table's mutex.
        return kInvalidDrive;
    }
    AttachParameter parameter;
    if (uint32_t rc = ParseAttachParameter(parameterText, parameter)) return rc;
    if (Tracing()) Trace("%d\n", parameter.hostParts);
    if (parameter.hostParts == 0) return kInvalidParameter;
    HostConArgs args = ArgsFrom(parameter);
    args.parent = meta.get();
    args.name = meta ? device.subHost : std::string(1, device.letter) + ":";
    // Each text may fit alone and the composed login still not: a 60-character user and a
    // 45-character host make 60 + 1 + 45 = 106, over the limit of 99.
    if (HostCon::ComposedLoginUser(args).size() > HostCon::kFieldMax) return kInvalidParameter;

    HostConPtr host = MakeItem<HostCon>(args);  // the reference of the drive table or the sub-host list
    // Read before the reference is given away, since a detach on another thread could then free
    // the host.
    const uint32_t id = host->Id();
    if (meta) {
        meta->AddSubHost(host.release(), true);
    } else if (SetDriveHost(drive, host.get())) {
        host.release();
    } else {
        return kInvalidDrive;  // attached by another request meanwhile
    }
    if (hostId) *hostId = id;
    return 0;
}

uint32_t DetachHost(std::string_view deviceText, uint32_t hostId) {
    AttachDevice device;
    if (ParseAttachDevice(deviceText, device) != 0) return 0;
    const int drive = DriveIndex(device.letter);
    if (!device.subHost.empty()) {
        // Only the sub-host goes: the drive keeps its own reference.
        if (HostConPtr meta = LockDriveHost(drive)) meta->RemoveSubHost("/" + device.subHost);
        return 0;
    }
    // The identifier must match, so a late detach with an old handle leaves a host attached since
    // under the same letter alone.
    if (HostCon* host = TakeDriveHost(drive, hostId)) {
        // What is still open is written back within the host's grace.
        host->BeginStop();
        // Gives back the table's reference; requests that still hold the host keep it alive until
        // they unlock it.
        host->Unlock();
    }
    return 0;
}

}  // namespace skiffd
