// and attributes of a new file, its EAs.
#include "os2/fs/PortDevice.h"
#include "os2/internal/DiskOpen.h"
#include "os2/fs/DiskFile.h"
#include "os2/fs/PortDevice.h"
#include "os2/fs/EaWriter.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/FileStatus.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/ShareLocks.h"
#include "os2/errors.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2 {
namespace {

struct Request {
    fs::ShareMode share;
    ULONG existsAction;  // OPEN_ACTION_*_IF_EXISTS
    ULONG newAction;     // OPEN_ACTION_*_IF_NEW
    int extraFlags;      // O_DSYNC ...
};

// Checks the flags before anything on disk is touched, and splits them so that later steps need
// not look at raw bits.
APIRET Parse(ULONG openFlags, ULONG openMode, Request* r) {
    ULONG access = openMode & 0x7;
    ULONG share = openMode & 0x70;
    // The share bits must name a mode: 0 lies below the lowest constant and is refused.
    if (access > OPEN_ACCESS_READWRITE || share < OPEN_SHARE_DENYREADWRITE) return ERROR_INVALID_PARAMETER;
    if (openMode & OPEN_FLAGS_DASD) return ERROR_NOT_SUPPORTED;
    r->existsAction = openFlags & 0x0F;
    r->newAction = openFlags & 0xF0;
    // The low four bits say what to do with an existing file, the next four with a new one; a bit
    // above those is an error.
    if (r->existsAction > OPEN_ACTION_REPLACE_IF_EXISTS || r->newAction > OPEN_ACTION_CREATE_IF_NEW ||
        (openFlags & ~0xFFu))
        return ERROR_INVALID_PARAMETER;
    r->share.read = access != OPEN_ACCESS_WRITEONLY;
    r->share.write = access != OPEN_ACCESS_READONLY;
    r->share.denyRead = share == OPEN_SHARE_DENYREAD || share == OPEN_SHARE_DENYREADWRITE;
    r->share.denyWrite = share == OPEN_SHARE_DENYWRITE || share == OPEN_SHARE_DENYREADWRITE;
    r->extraFlags = (openMode & OPEN_FLAGS_WRITE_THROUGH) ? O_DSYNC : 0;
    return NO_ERROR;
}

// Opens the descriptor for the access asked. A write-only handle is opened
// for reading too where the permissions allow, so that it can carry its
// share markers; reads through it are still refused.
int OpenFor(const std::string& path, const Request& r, int createFlags) {
    int base = O_CLOEXEC | O_NOCTTY | r.extraFlags | createFlags;
    if (!r.share.write) return fs::OpenRetry(path.c_str(), base | O_RDONLY, 0666);
    int fd = fs::OpenRetry(path.c_str(), base | O_RDWR, 0666);
    // Only a write-only request may fall back to O_WRONLY. One that also asks to read must fail
    // here, or its reads would fail later.
    if (fd < 0 && errno == EACCES && !r.share.read) fd = fs::OpenRetry(path.c_str(), base | O_WRONLY, 0666);
    return fd;
}

// Sets the length to size, which may also make the file longer. EINVAL and EBADF are what
// ftruncate gives for a descriptor not open for writing, so only these lead to the second try.
APIRET Truncate(int fd, const std::string& path, ULONG size) {
    if (::ftruncate(fd, size) == 0) return NO_ERROR;
    if (errno != EINVAL && errno != EBADF) return fs::ErrnoToApiret(errno);
    // A read-only handle replaces through a descriptor of its own.
    fs::UniqueFd w(fs::OpenRetry(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!w.Valid() || ::ftruncate(w.Get(), size) != 0) return fs::ErrnoToApiret(errno);
    return NO_ERROR;
}

// The order matters: access and sharing are settled before the content changes, so an open refused
// by either leaves the file as it was. *out is filled only on success.
APIRET OpenExisting(const std::string& path, const struct stat& st, const Request& r, ULONG cbFile,
                    ULONG attribute, PEAOP2 eaop2, fs::UniqueFd* out, ULONG* action) {
    if (S_ISDIR(st.st_mode) && r.share.write) return ERROR_ACCESS_DENIED;
    // The read-only attribute holds even for a user whom Linux lets write.
    bool readOnly = (st.st_mode & 0222) == 0;
    if (readOnly && (r.share.write || r.existsAction == OPEN_ACTION_REPLACE_IF_EXISTS)) return ERROR_ACCESS_DENIED;
    fs::UniqueFd fd(OpenFor(path, r, 0));
    if (!fd.Valid()) return fs::ErrnoToApiret(errno);
    if (APIRET rc = fs::TakeShareLocks(fd.Get(), r.share)) return rc;
    // Only access and sharing are tested when the file may not be opened.
    if (r.existsAction == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
    if (r.existsAction == OPEN_ACTION_REPLACE_IF_EXISTS) {
        if (S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
        if (APIRET rc = Truncate(fd.Get(), path, cbFile)) return rc;
        // The read-only attribute is held back until the EAs are replaced and is set last, so that
        // it cannot get in the way of writing them.
        if (APIRET rc = fs::ApplyAttributes(path, fd.Get(), attribute & ~FILE_READONLY)) return rc;
        if (eaop2 && eaop2->fpFEA2List) {
            if (APIRET rc = fs::ReplaceAllEas(path, eaop2)) return rc;
        }
        if (attribute & FILE_READONLY) fs::ApplyAttributes(path, fd.Get(), attribute);
        *action = FILE_TRUNCATED;
    } else {
        *action = FILE_EXISTED;
    }
    *out = std::move(fd);
    return NO_ERROR;
}

// O_EXCL makes the open fail when someone else creates the name first; DiskOpen then looks again
// and treats the file as an existing one.
APIRET CreateNew(const std::string& path, const Request& r, ULONG cbFile, ULONG attribute, PEAOP2 eaop2,
                 fs::UniqueFd* out, ULONG* action) {
    if (fs::HasWildcards(fs::BaseNameOf(path))) return ERROR_INVALID_NAME;
    fs::UniqueFd fd(OpenFor(path, r, O_CREAT | O_EXCL));
    if (!fd.Valid()) return fs::ErrnoToApiret(errno);
    // Undoes the creation after a later step fails. The file is surely this call's own, because
    // O_EXCL would have refused one that was there already.
    auto fail = [&](APIRET rc) {
        fd.Reset();
        fs::RemoveAllEas(path);
        ::unlink(path.c_str());
        return rc;
    };
    if (APIRET rc = fs::TakeShareLocks(fd.Get(), r.share)) return fail(rc);
    if (cbFile && ::ftruncate(fd.Get(), cbFile) != 0) return fail(fs::ErrnoToApiret(errno));
    if (eaop2 && eaop2->fpFEA2List) {
        if (APIRET rc = fs::WriteEas(path, eaop2)) return fail(rc);
    }
    if (APIRET rc = fs::ApplyAttributes(path, fd.Get(), attribute & ~FILE_DIRECTORY)) return fail(rc);
    *action = FILE_CREATED;
    *out = std::move(fd);
    return NO_ERROR;
}

}  // namespace

// Opens or creates a disk file and registers a handle for it. The name is resolved once, then the
// loop chooses between OpenExisting and CreateNew by whether the file is there at that moment.
APIRET DiskOpen(PCSZ name, PHFILE handle, PULONG action, ULONG cbFile, ULONG attribute, ULONG openFlags,
                ULONG openMode, PEAOP2 eaop2) {
    if (!handle) return ERROR_INVALID_PARAMETER;
    ULONG dummy;
    // The caller may leave action out; the helpers can then still write through it.
    if (!action) action = &dummy;
    *action = 0;
    Request r;
    if (APIRET rc = Parse(openFlags, openMode, &r)) return rc;
    std::string path;
    struct stat st;
    bool known = false;  // st holds the file's status from the name's resolution
    if (APIRET rc = fs::ResolvePath(name, &path, &st, &known)) return rc;
    fs::UniqueFd fd;
    // A name that appears or vanishes between the look and the open is
    // looked at again.
    for (int attempt = 0;; ++attempt) {
        APIRET rc;
        // The first round uses the status that came with the name's resolution, if any, and saves
        // a stat; later rounds must ask anew, since the file has changed in between.
        if ((attempt == 0 && known) || ::stat(path.c_str(), &st) == 0) {
            rc = OpenExisting(path, st, r, cbFile, attribute, eaop2, &fd, action);
            // The file vanished after the look, so the next round may create it. After three
            // repeats, the fourth round's error is returned.
            if (rc == ERROR_FILE_NOT_FOUND && attempt < 3) continue;
        } else if (errno != ENOENT) {
            return fs::ErrnoToApiret(errno);
        } else if (fs::MissingCode(path) == ERROR_PATH_NOT_FOUND) {
            // A missing folder on the way is an error whatever the new-file action says, so it is
            // tested first.
            return ERROR_PATH_NOT_FOUND;
        } else if (r.newAction == OPEN_ACTION_FAIL_IF_NEW) {
            return ERROR_OPEN_FAILED;
        } else {
            rc = CreateNew(path, r, cbFile, attribute, eaop2, &fd, action);
            if (rc == ERROR_FILE_EXISTS && attempt < 3) continue;
        }
        if (rc) return rc;
        break;
    }
    // The access asked for is passed on, not that of the descriptor: a write-only request may hold
    // an O_RDWR descriptor, and DiskFile::Read refuses by this flag.
    auto file = std::make_shared<fs::DiskFile>(std::move(fd), path, r.share.read, r.share.write);
    *handle = RegisterFileObject(file);
    return NO_ERROR;
}

namespace {
// The opener's parameters have no room for size, attributes and EAs, so they travel beside the
// call in this pointer, one for each thread.
thread_local const DiskOpenArgs* pendingArgs = nullptr;

// Every name that no device claims is a disk name.
const bool registered = [] {
    // Runs while static objects are set up. When no DiskOpenArgsScope is active on the thread, the
    // opener uses a default DiskOpenArgs.
    RegisterDeviceOpener("", [](const std::string& name, ULONG openFlags, ULONG openMode, HFILE* handle,
                                ULONG* action) {
        DiskOpenArgs none;
        const DiskOpenArgs* args = pendingArgs ? pendingArgs : &none;
        return DiskOpen(name.c_str(), handle, action, args->cbFile, args->attribute, openFlags, openMode,
                        args->eaop2);
    });
    fs::RegisterPortDevices();
    return true;
}();
}  // namespace

// The pointer leads into this object, so the scope must outlive the open it serves and end on the
// thread that made it. Scopes may nest: each one puts back the pointer it found.
DiskOpenArgsScope::DiskOpenArgsScope(ULONG cbFile, ULONG attribute, PEAOP2 eaop2)
    : args_{cbFile, attribute, eaop2}, previous_(pendingArgs) {
    pendingArgs = &args_;
}
DiskOpenArgsScope::~DiskOpenArgsScope() { pendingArgs = previous_; }
// Null when no scope is active on the calling thread.
const DiskOpenArgs* PendingDiskOpenArgs() { return pendingArgs; }

}  // namespace os2
