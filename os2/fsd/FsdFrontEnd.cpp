/*
 * Attaches FTP drives to the daemon and serves each as a FUSE mount in a folder named after its
 * letter. Attach gets handles from the daemon, prepares the folder, mounts, and only then puts the
 * drive into its slot; a step that fails after the daemon's attach is undone with a detach. Detach
 * empties the slot, tells the daemon, unmounts and removes the folder. One mutex guards slots,
 * settings and pipe, so attaches and detaches run one at a time and MountPoint waits for them.
 */
#include "os2/internal/FsdFrontEnd.h"

#include "os2/fsd/AttachPipe.h"
#include "os2/fsd/FuseDrive.h"
#include "os2/fsd/KernelRequests.h"

#include "os2/errors.h"
#include "os2/internal/AttachedDrives.h"
#include "os2/internal/DriveTable.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os2 {
namespace {

using fsd::DriveHandles;
using fsd::FuseDrive;
using fsd::KernelRequests;

// The label the daemon gives a META drive (FS_FSINFO level 2).
constexpr const char* kMetaLabel = "META drive";

// Keeps the daemon's handles beside the mount, because detaching the drive or one of its sub-hosts
// has to present them again.
struct AttachedDrive {
    DriveHandles handles;
    std::unique_ptr<FuseDrive> fuse;
    std::string mountPoint;
};

// 'A'..'Z' for "X:" and "X:\name", 0 otherwise; `subHost` for the second form.
char DeviceLetter(const std::string& device, bool& subHost) {
    subHost = false;
    if (device.size() < 2 || device[1] != ':' || !std::isalpha(static_cast<unsigned char>(device[0]))) return 0;
    // A bare root is refused: "F:\" has three characters and answers 0, while "f:\host" answers
    // 'F' with subHost set.
    if (device.size() > 2) {
        if (device[2] != '\\' || device.size() == 3) return 0;
        subHost = true;
    }
    return char(std::toupper(static_cast<unsigned char>(device[0])));
}

// A mount point left by a daemon that died answers ENOTCONN: take it away.
void ClearStaleMount(const std::string& path) {
    struct stat st {};
    // Only ENOTCONN marks a dead mount; a live mount, a plain folder or a missing path is left
    // alone.
    if (stat(path.c_str(), &st) == 0 || errno != ENOTCONN) return;
    if (geteuid() == 0) {
        umount2(path.c_str(), MNT_DETACH);
        return;
    }
    // Without root the unmount goes through the fusermount3 helper. It is waited for, so that it
    // has finished before Attach goes on to mkdir, and no zombie stays behind.
    const char* argv[] = {"fusermount3", "-u", "-z", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "fusermount3", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
}

}  // namespace

struct FsdFrontEnd::State {
    explicit State(FsCtlChannel& c) : channel(c) {}
    FsCtlChannel& channel;
    mutable std::mutex mutex;  // guards the fields below; held through a whole attach or detach
    std::string root;          // "" until chosen: AttachedDrivesRoot()
    std::array<std::unique_ptr<AttachedDrive>, 26> drives;
    std::unique_ptr<fsd::AttachPipe> pipe;
    int closeGraceMs = FuseDrive::kCloseGraceMs, requestGraceMs = FuseDrive::kRequestGraceMs;
    AttachProbe probe;
};

FsdFrontEnd::FsdFrontEnd(FsCtlChannel& channel) : state_(std::make_unique<State>(channel)) {}

FsdFrontEnd::~FsdFrontEnd() {
    // The pipe goes first: it is given this front end and could otherwise attach a drive again
    // behind DetachAll.
    StopPipe();
    DetachAll();
}

void FsdFrontEnd::SetGraces(int closeGraceMs, int requestGraceMs) {
    std::lock_guard lock(state_->mutex);
    state_->closeGraceMs = closeGraceMs;
    state_->requestGraceMs = requestGraceMs;
}

// Attach calls the probe with the mutex held, so the probe must not call back into this front end:
// one thread cannot lock a std::mutex twice. An empty answer means no warning.
void FsdFrontEnd::SetAttachProbe(AttachProbe probe) {
    std::lock_guard lock(state_->mutex);
    state_->probe = std::move(probe);
}

void FsdFrontEnd::SetDriveRoot(const std::string& root) {
    std::lock_guard lock(state_->mutex);
    state_->root = root;
}

APIRET FsdFrontEnd::Attach(const std::string& device, const std::string& parameter, std::string& message) {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    bool subHost = false;
    char letter = DeviceLetter(device, subHost);
    if (!letter) {
        message = "not a drive: " + device;
        return ERROR_INVALID_DRIVE;
    }
    auto& slot = s.drives[letter - 'A'];
    if (subHost) {
        // A META drive's sub-host appears inside the drive's own mount.
        if (!slot) {
            message = std::string("drive ") + letter + ": is not attached";
            return ERROR_INVALID_DRIVE;
        }
        DriveHandles handles;
        APIRET rc = KernelRequests::Attach(s.channel, device, parameter, handles);
        message = rc ? "the daemon refused the attach" : slot->mountPoint + device.substr(2);
        return rc;
    }
    if (slot) {
        message = std::string("drive ") + letter + ": is already attached at " + slot->mountPoint;
        return ERROR_INVALID_DRIVE;
    }
    std::string root = s.root.empty() ? AttachedDrivesRoot() : s.root;
    if (root.empty()) {
        message = "no folder for the mount points (see TW_DRIVE_ROOT)";
        return ERROR_PATH_NOT_FOUND;
    }
    auto drive = std::make_unique<AttachedDrive>();
    if (APIRET rc = KernelRequests::Attach(s.channel, device, parameter, drive->handles)) {
        message = "the daemon refused the attach";
        return rc;
    }
    std::string label;
    KernelRequests requests(s.channel, drive->handles);
    // A drive whose label cannot be read counts as an ordinary one; the attach does not fail for
    // it.
    bool meta = requests.FsInfoLabel(label) == NO_ERROR && label == kMetaLabel;
    drive->mountPoint = root + "/" + letter;
    ClearStaleMount(drive->mountPoint);
    if (mkdir(drive->mountPoint.c_str(), 0700) != 0 && errno != EEXIST) {
        message = "cannot make " + drive->mountPoint + ": " + std::strerror(errno);
        KernelRequests::Detach(s.channel, device, drive->handles);
        return ERROR_PATH_NOT_FOUND;
    }
    drive->fuse = std::make_unique<FuseDrive>(letter, s.channel, drive->handles, meta);
    drive->fuse->SetGraces(s.closeGraceMs, s.requestGraceMs);
    std::string error;
    if (drive->fuse->Mount(drive->mountPoint, error) != 0) {
        message = error;
        // The daemon already counts the drive as attached, so a failed mount gives the handles
        // back. The slot is still empty, and the letter can be tried again.
        KernelRequests::Detach(s.channel, device, drive->handles);
        return ERROR_NOT_READY;
    }
    SetDriveMapping(letter, drive->mountPoint, "FTP");
    message = drive->mountPoint;
    slot = std::move(drive);
    // The drive stays attached whatever its server says; the caller hears it.
    if (s.probe)
        if (std::string warning = s.probe(letter); !warning.empty()) message += "\n" + warning;
    return NO_ERROR;
}

APIRET FsdFrontEnd::Detach(const std::string& device, std::string& message) {
    auto& s = *state_;
    // Declared outside the locked block, so that the AttachedDrive is destroyed after the mutex is
    // released.
    std::unique_ptr<AttachedDrive> drive;
    {
        std::lock_guard lock(s.mutex);
        bool subHost = false;
        char letter = DeviceLetter(device, subHost);
        if (!letter || !s.drives[letter - 'A']) {
            message = "not attached here: " + device;
            return ERROR_INVALID_DRIVE;
        }
        if (subHost) {
            message = device;
            return KernelRequests::Detach(s.channel, device, s.drives[letter - 'A']->handles);
        }
        drive = std::move(s.drives[letter - 'A']);
        ClearDriveMapping(letter);
        // The daemon is told first: its host stops waiting long on its
        // servers, while the files still open keep it until they are closed.
        APIRET rc = KernelRequests::Detach(s.channel, std::string(1, letter) + ":", drive->handles);
        // Can block with the mutex held, by default up to 5 s for open files and then 10 s for
        // running requests. It has to precede rmdir, which fails on a mount point.
        drive->fuse->Unmount();
        rmdir(drive->mountPoint.c_str());
        message = drive->mountPoint;
        // The daemon's code is passed on, but the drive is unmounted and its slot empty even when
        // that code is an error.
        return rc;
    }
}

void FsdFrontEnd::DetachAll() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string message;
        if (!MountPoint(letter).empty()) Detach(std::string(1, letter) + ":", message);
    }
}

std::string FsdFrontEnd::MountPoint(char letter) const {
    std::lock_guard lock(state_->mutex);
    // Either case finds the drive: 'c' gives index 2. An index outside 0 to 25 answers an empty
    // string, as does a free letter.
    int i = std::toupper(static_cast<unsigned char>(letter)) - 'A';
    return i >= 0 && i < 26 && state_->drives[i] ? state_->drives[i]->mountPoint : "";
}

APIRET FsdFrontEnd::StartPipe() {
    std::lock_guard lock(state_->mutex);
    if (state_->pipe) return NO_ERROR;
    state_->pipe = std::make_unique<fsd::AttachPipe>(*this, "FTP");
    return state_->pipe->Start();
}

void FsdFrontEnd::StopPipe() {
    std::unique_ptr<fsd::AttachPipe> pipe;
    {
        std::lock_guard lock(state_->mutex);
        // Taken out under the mutex but stopped without it: a request the pipe is still serving
        // may need the mutex in Attach or Detach, and a Stop that waits for it would deadlock.
        pipe = std::move(state_->pipe);
    }
    if (pipe) pipe->Stop();
}

}  // namespace os2
