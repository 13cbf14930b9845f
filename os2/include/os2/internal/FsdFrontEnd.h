// The stand-in of the FTP file system's kernel driver on Linux. It runs in
// the daemon's process, next to the daemon's request loop: every attached
// drive X: is mounted with FUSE at <drive root>/X (AttachedDrives.h), and
// each Linux call on it becomes a request record that the daemon takes with
// DosFSCtl 0x9001 and answers with 0x9002. Drives are attached and detached
// as the kernel does it, with FS_ATTACH; other processes ask for that with
// DosFSAttach, which reaches the front end over the pipe "\PIPE\FSD\FTP".
#pragma once
#include "os2/types.h"

#include <functional>
#include <memory>
#include <string>

namespace os2 {

class FsCtlChannel;

class FsdFrontEnd {
public:
    // The front end of the driver that serves `channel` (route "FTP").
    explicit FsdFrontEnd(FsCtlChannel& channel);
    ~FsdFrontEnd();  // detaches every drive and stops the pipe
    FsdFrontEnd(const FsdFrontEnd&) = delete;
    FsdFrontEnd& operator=(const FsdFrontEnd&) = delete;

    // Chooses the folder for the mount points (default: AttachedDrivesRoot()).
    void SetDriveRoot(const std::string& root);

    // Attaches a device with an attach parameter: sends FS_ATTACH and, for a
    // drive ("X:"), mounts it when the daemon answers 0 and enters it in this
    // process's drive table. A META drive's sub-host ("X:\name") is only
    // sent. Answers 0 with the mount point in `message` (and the probe's
    // warning on a second line), the daemon's code,
    // 15 for a drive this front end already serves, or 21 when the mount
    // failed (the attach is undone; `message` says why).
    APIRET Attach(const std::string& device, const std::string& parameter, std::string& message);
    // Detaches: sends FS_ATTACH flag 1 and unmounts: files still open are
    // written back, their programs may close them normally for the close
    // grace, requests still running are given up after the request grace,
    // and what is left is closed with the daemon. 15 for a drive this
    // front end does not serve.
    APIRET Detach(const std::string& device, std::string& message);
    // The graces of the drives attached from now on (defaults 5 s and 10 s).
    void SetGraces(int closeGraceMs, int requestGraceMs);
    // Tried after each drive's attach: a warning about the drive's server
    // ("" for none), which Attach adds to its message on a line of its own.
    using AttachProbe = std::function<std::string(char letter)>;
    void SetAttachProbe(AttachProbe probe);
    // Detaches every drive (before the daemon stops).
    void DetachAll();
    // The mount point of a drive served here, or "".
    std::string MountPoint(char letter) const;

    // Serves DosFSAttach of other processes on "\PIPE\FSD\FTP" until Stop.
    APIRET StartPipe();
    void StopPipe();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace os2
