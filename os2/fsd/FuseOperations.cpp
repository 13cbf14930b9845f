// Every operation is an inner function that answers an errno (0 for
// success) and one fuse_reply_* call on its result.
#include "os2/fsd/FuseOperations.h"

#include "os2/fsd/FileAttributes.h"
#include "os2/fsd/FsdErrno.h"
#include "os2/fsd/FsdNames.h"
#include "os2/fsd/FuseDrive.h"
#include "os2/fsd/FileIo.h"

#include "os2/errors.h"

#include <fuse_lowlevel.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/statvfs.h>

namespace os2::fsd {
namespace {

FuseDrive& DriveOf(fuse_req_t req) { return *static_cast<FuseDrive*>(fuse_req_userdata(req)); }

// Runs one operation with the request's interrupt hooked up (the caller's
// signal gives its daemon requests up: EINTR); unhooked before the reply.
template <class Operation>
int Interruptible(fuse_req_t req, Operation&& operation) {
    RequestInterrupt interrupt(req, DriveOf(req).Interrupts());
    return operation();
}

// The request path of a node. A drive that ends serves no new path: only
// the files still open, which their programs may close.
int NodePath(FuseDrive& drive, NodeId node, std::string& path) {
    if (drive.Ending()) return ENOTCONN;
    std::string linux;
    if (!drive.Nodes().PathOf(node, linux)) return ENOENT;
    return DrivePath(drive.Letter(), linux, path);
}

// The request path of parent's child `name`, checked.
int ChildPath(FuseDrive& drive, NodeId parent, const char* name, std::string& path) {
    if (drive.Ending()) return ENOTCONN;
    if (int err = CheckName(name)) return err;
    std::string linux;
    if (!drive.Nodes().PathOf(parent, linux)) return ENOENT;
    return DrivePath(drive.Letter(), os2::fsd::ChildPath(linux, name), path);
}

// A META drive's top-level names are hosts: directories the daemon is not
// asked about, so that a look at them costs no connection.
bool IsHostName(FuseDrive& drive, NodeId parent) { return drive.IsMeta() && parent == kRootNode; }

fuse_entry_param Entry(NodeId node, const struct stat& st) {
    fuse_entry_param e{};
    e.ino = node;
    e.attr = st;
    e.attr.st_ino = node;
    e.attr_timeout = kAttrTimeout;
    e.entry_timeout = kEntryTimeout;
    return e;
}

// The attributes the daemon keeps for an open file.
int OpenFileStat(FuseDrive& drive, FileHandle& handle, struct stat& st) {
    std::lock_guard lock(handle.lock);
    if (!handle.open) return EIO;
    if (int err = SettleWrites(drive, handle)) return err;
    if (int err = SettleReadAhead(drive, handle)) return err;
    EntryInfo info;
    if (APIRET rc = drive.Requests().FileInfo(handle.file, info)) return ErrnoOf(rc);
    st = StatOf(info, handle.node);
    return 0;
}

int NodeStat(FuseDrive& drive, NodeId node, fuse_file_info* fi, struct stat& st) {
    if (node == kRootNode || IsHostName(drive, drive.Nodes().ParentOf(node))) {
        std::string path;
        if (!drive.Nodes().PathOf(node, path)) return ENOENT;
        st = DirectoryStat(node, drive.AttachTime());  // no listing dates them: the attach does
        return 0;
    }
    // An open file knows its size better than the listing does.
    std::shared_ptr<FileHandle> handle = fi ? drive.Handles().File(fi->fh) : nullptr;
    if (!handle) handle = drive.Handles().FileOfNode(node);
    if (handle) return OpenFileStat(drive, *handle, st);
    std::string path;
    if (int err = NodePath(drive, node, path)) return err;
    EntryInfo info;
    if (APIRET rc = drive.Requests().PathInfo(path, info)) return ErrnoOf(rc);
    st = StatOf(info, node);
    return 0;
}

int DoLookup(FuseDrive& drive, NodeId parent, const char* name, fuse_entry_param& e) {
    std::string path;
    if (int err = ChildPath(drive, parent, name, path)) return err;
    struct stat st = DirectoryStat(0, drive.AttachTime());
    if (!IsHostName(drive, parent)) {
        EntryInfo info;
        if (APIRET rc = drive.Requests().PathInfo(path, info)) return ErrnoOf(rc);
        st = StatOf(info, 0);
    }
    NodeId node = drive.Nodes().Child(parent, name);
    if (!node) return ENOENT;
    e = Entry(node, st);
    return 0;
}

void OnLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    fuse_entry_param e;
    int err = Interruptible(req, [&] { return DoLookup(DriveOf(req), parent, name, e); });
    err ? fuse_reply_err(req, err) : fuse_reply_entry(req, &e);
}

void OnForget(fuse_req_t req, fuse_ino_t ino, uint64_t count) {
    DriveOf(req).Nodes().Forget(ino, count);
    fuse_reply_none(req);
}

void OnForgetMulti(fuse_req_t req, size_t count, fuse_forget_data* forgets) {
    for (size_t i = 0; i < count; ++i) DriveOf(req).Nodes().Forget(forgets[i].ino, forgets[i].nlookup);
    fuse_reply_none(req);
}

void OnGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    struct stat st;
    int err = Interruptible(req, [&] { return NodeStat(DriveOf(req), ino, fi, st); });
    err ? fuse_reply_err(req, err) : fuse_reply_attr(req, &st, kAttrTimeout);
}

// Owner, permissions and times cannot be set over FTP: they are made up
// (FileAttributes.h), and a request to change them is accepted as a no-op.
int DoSetattr(FuseDrive& drive, NodeId node, const struct stat& attr, int toSet, fuse_file_info* fi) {
    if (!(toSet & FUSE_SET_ATTR_SIZE)) return 0;
    if (attr.st_size < 0) return EINVAL;
    std::shared_ptr<FileHandle> handle = fi ? drive.Handles().File(fi->fh) : nullptr;
    if (handle) return Truncate(drive, *handle, attr.st_size);
    std::string path;
    if (int err = NodePath(drive, node, path)) return err;
    return TruncatePath(drive, node, path, attr.st_size);
}

void OnSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int toSet, fuse_file_info* fi) {
    struct stat st;
    int err = Interruptible(req, [&] {
        int rc = DoSetattr(DriveOf(req), ino, *attr, toSet, fi);
        return rc ? rc : NodeStat(DriveOf(req), ino, fi, st);
    });
    err ? fuse_reply_err(req, err) : fuse_reply_attr(req, &st, kAttrTimeout);
}

uint32_t AccessMode(int flags) {
    switch (flags & O_ACCMODE) {
    case O_WRONLY: return kOpenWrite | kOpenShareDenyNone;
    case O_RDWR: return kOpenReadWrite | kOpenShareDenyNone;
    default: return kOpenRead | kOpenShareDenyNone;
    }
}

// Opens a file with the daemon and enters it in the handle table.
int DoOpen(FuseDrive& drive, NodeId node, const std::string& path, uint16_t openFlag, fuse_file_info* fi,
           std::shared_ptr<FileHandle>& handle) {
    handle = std::make_shared<FileHandle>();
    handle->node = node;
    handle->mode = AccessMode(fi->flags);
    handle->append = fi->flags & O_APPEND;
    if (APIRET rc = OpenPath(drive, node, path, handle->mode, openFlag, handle->file)) return ErrnoOf(rc);
    fi->fh = drive.Handles().AddFile(handle);
    // The size is a hint until the file was read to its end: with direct
    // I/O a short read ends the file, never the size the kernel holds.
    fi->direct_io = 1;
    fi->keep_cache = 0;
    return 0;
}

// The kernel gave up on the open (interrupted): close it again.
void Abandon(FuseDrive& drive, fuse_file_info* fi) {
    if (auto handle = drive.Handles().TakeFile(fi->fh)) {
        std::lock_guard lock(handle->lock);
        drive.Requests().Close(handle->file);
        handle->open = false;
        drive.Handles().CloseEnded(*handle);
    }
}

void OnOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    FuseDrive& drive = DriveOf(req);
    std::string path;
    int err = NodePath(drive, ino, path);
    uint16_t flag = kIfNewFail | (fi->flags & O_TRUNC ? kIfExistsReplace : kIfExistsOpen);
    std::shared_ptr<FileHandle> handle;
    if (!err) err = Interruptible(req, [&] { return DoOpen(drive, ino, path, flag, fi, handle); });
    if (err) {
        fuse_reply_err(req, err);
    } else if (fuse_reply_open(req, fi) != 0) {
        Abandon(drive, fi);
    }
}

int DoCreate(FuseDrive& drive, NodeId parent, const char* name, fuse_file_info* fi, fuse_entry_param& e) {
    std::string path;
    if (int err = ChildPath(drive, parent, name, path)) return err;
    if (IsHostName(drive, parent)) return EPERM;
    uint16_t exists = fi->flags & O_EXCL ? kIfExistsFail : fi->flags & O_TRUNC ? kIfExistsReplace : kIfExistsOpen;
    NodeId node = drive.Nodes().Child(parent, name);
    if (!node) return ENOENT;
    std::shared_ptr<FileHandle> handle;
    if (int err = DoOpen(drive, node, path, kIfNewCreate | exists, fi, handle)) {
        drive.Nodes().Forget(node, 1);
        return err;
    }
    EntryInfo info;
    std::memcpy(info.dates.data(), handle->file.sffsi.data() + 6, 12);
    info.size = handle->file.Size();
    info.attributes = handle->file.sffsi[41];
    e = Entry(node, StatOf(info, node));
    return 0;
}

void OnCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t, fuse_file_info* fi) {
    fuse_entry_param e;
    int err = Interruptible(req, [&] { return DoCreate(DriveOf(req), parent, name, fi, e); });
    if (err) {
        fuse_reply_err(req, err);
    } else if (fuse_reply_create(req, &e, fi) != 0) {
        Abandon(DriveOf(req), fi);
    }
}

void OnRead(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    FuseDrive& drive = DriveOf(req);
    std::shared_ptr<FileHandle> handle = drive.Handles().File(fi->fh);
    ReadAnswer answer;  // holds the handle until the reply has copied the bytes
    int err = handle ? Interruptible(req, [&] { return ReadAt(drive, *handle, offset, size, answer); }) : EBADF;
    err ? fuse_reply_err(req, err)
        : fuse_reply_buf(req, reinterpret_cast<const char*>(answer.bytes.data()), answer.bytes.size());
}

void OnWrite(fuse_req_t req, fuse_ino_t, const char* bytes, size_t size, off_t offset, fuse_file_info* fi) {
    FuseDrive& drive = DriveOf(req);
    std::shared_ptr<FileHandle> handle = drive.Handles().File(fi->fh);
    size_t written = 0;
    int err = handle ? Interruptible(req, [&] {
        return WriteAt(drive, *handle, offset, reinterpret_cast<const uint8_t*>(bytes), size, written);
    })
                     : EBADF;
    err ? fuse_reply_err(req, err) : fuse_reply_write(req, written);
}

// close() and fsync() write the file back, so that a failed write-back
// reaches the program as EIO; release only closes.
void OnFlush(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    FuseDrive& drive = DriveOf(req);
    std::shared_ptr<FileHandle> handle = drive.Handles().File(fi->fh);
    int err = handle ? Interruptible(req, [&] { return WriteBack(drive, *handle); }) : EBADF;
    if (!err && handle) handle->flushed = true;
    fuse_reply_err(req, err);
}

void OnFsync(fuse_req_t req, fuse_ino_t, int, fuse_file_info* fi) { OnFlush(req, 0, fi); }

void OnRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    FuseDrive& drive = DriveOf(req);
    if (std::shared_ptr<FileHandle> handle = drive.Handles().TakeFile(fi->fh)) {
        std::lock_guard lock(handle->lock);
        // A failed write was answered at the flush: the close goes on.
        SettleWrites(drive, *handle);
        handle->behind.Free();
        StopReadAhead(drive, *handle);
        if (handle->open) drive.Requests().Close(handle->file);
        handle->open = false;
        drive.Handles().CloseEnded(*handle);
    }
    fuse_reply_err(req, 0);
}

int DoOpendir(FuseDrive& drive, NodeId node, fuse_file_info* fi) {
    std::string path;
    if (int err = NodePath(drive, node, path)) return err;
    auto dir = std::make_shared<DirHandle>();
    dir->node = node;
    std::vector<EntryInfo> entries;
    if (APIRET rc = drive.Requests().List(path, entries)) return ErrnoOf(rc);
    // Names Linux cannot hold, or the daemon could not serve, are left out.
    for (auto& entry : entries)
        if (CheckName(entry.name) == 0) dir->entries.push_back(std::move(entry));
    fi->fh = drive.Handles().AddDir(std::move(dir));
    return 0;
}

void OnOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
    int err = Interruptible(req, [&] { return DoOpendir(DriveOf(req), ino, fi); });
    if (err) {
        fuse_reply_err(req, err);
    } else if (fuse_reply_open(req, fi) != 0) {
        DriveOf(req).Handles().RemoveDir(fi->fh);
    }
}

// Fills one readdir answer from the listing held since opendir. Offsets are
// indexes: 0 ".", 1 "..", then the listing.
int FillDir(fuse_req_t req, FuseDrive& drive, DirHandle& dir, size_t size, off_t offset, bool plus,
            std::vector<char>& out) {
    out.assign(size, 0);
    size_t used = 0;
    const size_t total = dir.entries.size() + 2;
    for (size_t i = size_t(std::max<off_t>(offset, 0)); i < total; ++i) {
        const char* name = i == 0 ? "." : i == 1 ? ".." : dir.entries[i - 2].name.c_str();
        size_t need = plus ? fuse_add_direntry_plus(req, nullptr, 0, name, nullptr, 0)
                           : fuse_add_direntry(req, nullptr, 0, name, nullptr, 0);
        if (used + need > size) break;
        struct stat st = i < 2 ? DirectoryStat(dir.node) : StatOf(dir.entries[i - 2], 0);
        if (IsHostName(drive, dir.node) && i >= 2) st = DirectoryStat(0, drive.AttachTime());
        fuse_entry_param e{};
        if (i >= 2 && plus) {
            // Every entry of a readdirplus answer counts as a lookup.
            NodeId node = drive.Nodes().Child(dir.node, name);
            e = Entry(node, st);
            st = e.attr;
        } else {
            e.attr = st;  // "." and ".." get no node: the kernel knows them
        }
        used += plus ? fuse_add_direntry_plus(req, out.data() + used, size - used, name, &e, off_t(i + 1))
                     : fuse_add_direntry(req, out.data() + used, size - used, name, &st, off_t(i + 1));
    }
    out.resize(used);
    return 0;
}

void ReplyDir(fuse_req_t req, size_t size, off_t offset, fuse_file_info* fi, bool plus) {
    FuseDrive& drive = DriveOf(req);
    std::shared_ptr<DirHandle> dir = drive.Handles().Dir(fi->fh);
    std::vector<char> out;
    int err = dir ? FillDir(req, drive, *dir, size, offset, plus, out) : EBADF;
    err ? fuse_reply_err(req, err) : fuse_reply_buf(req, out.data(), out.size());
}

void OnReaddir(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    ReplyDir(req, size, offset, fi, false);
}

void OnReaddirplus(fuse_req_t req, fuse_ino_t, size_t size, off_t offset, fuse_file_info* fi) {
    ReplyDir(req, size, offset, fi, true);
}

void OnReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
    DriveOf(req).Handles().RemoveDir(fi->fh);
    fuse_reply_err(req, 0);
}

int DoMkdir(FuseDrive& drive, NodeId parent, const char* name, fuse_entry_param& e) {
    std::string path;
    if (int err = ChildPath(drive, parent, name, path)) return err;
    if (APIRET rc = drive.Requests().MkDir(path)) return ErrnoOf(rc);
    NodeId node = drive.Nodes().Child(parent, name);
    if (!node) return ENOENT;
    struct stat st = DirectoryStat(node);
    st.st_mtim.tv_sec = st.st_atim.tv_sec = st.st_ctim.tv_sec = time(nullptr);
    e = Entry(node, st);
    return 0;
}

void OnMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t) {
    fuse_entry_param e;
    int err = Interruptible(req, [&] { return DoMkdir(DriveOf(req), parent, name, e); });
    err ? fuse_reply_err(req, err) : fuse_reply_entry(req, &e);
}

int DoRemove(FuseDrive& drive, NodeId parent, const char* name, bool directory) {
    std::string path;
    if (int err = ChildPath(drive, parent, name, path)) return err;
    APIRET rc = directory ? drive.Requests().RmDir(path) : drive.Requests().Delete(path);
    if (rc) return ErrnoOf(rc);
    drive.Nodes().Remove(parent, name);
    return 0;
}

void OnUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
    fuse_reply_err(req, Interruptible(req, [&] { return DoRemove(DriveOf(req), parent, name, false); }));
}

void OnRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
    fuse_reply_err(req, Interruptible(req, [&] { return DoRemove(DriveOf(req), parent, name, true); }));
}

// The first element of a request path after "X:\" (a META drive's host).
std::string FirstElement(const std::string& path) {
    size_t end = path.find('\\', 3);
    return path.substr(3, end == std::string::npos ? std::string::npos : end - 3);
}

int DoRename(FuseDrive& drive, NodeId parent, const char* name, NodeId newParent, const char* newName,
             unsigned flags) {
    if (flags & RENAME_EXCHANGE) return EINVAL;
    std::string from, to;
    if (int err = ChildPath(drive, parent, name, from)) return err;
    if (int err = ChildPath(drive, newParent, newName, to)) return err;
    // Between a META drive's hosts, or a directory into another directory,
    // the daemon cannot move: EXDEV makes mv copy and delete by itself.
    if (drive.IsMeta() && (parent == kRootNode || newParent == kRootNode || FirstElement(from) != FirstElement(to)))
        return EXDEV;
    EntryInfo info;
    if (flags & RENAME_NOREPLACE) {
        APIRET rc = drive.Requests().PathInfo(to, info);
        if (rc == NO_ERROR) return EEXIST;
        if (rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND) return ErrnoOf(rc);
    }
    if (parent != newParent) {
        if (APIRET rc = drive.Requests().PathInfo(from, info)) return ErrnoOf(rc);
        if (info.IsDirectory()) return EXDEV;
    }
    if (APIRET rc = drive.Requests().Move(from, to)) return ErrnoOf(rc);
    drive.Nodes().Rename(parent, name, newParent, newName);
    return 0;
}

void OnRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent, const char* newName,
              unsigned flags) {
    fuse_reply_err(req, Interruptible(req, [&] { return DoRename(DriveOf(req), parent, name, newParent, newName, flags); }));
}

// FTP tells no free space. A drive without a size set (the DS option) is
// shown with plenty free, because copy tools refuse a full disk.
int DoStatfs(FuseDrive& drive, struct statvfs& st) {
    Allocation a;
    if (APIRET rc = drive.Requests().FsInfoAllocation(a)) return ErrnoOf(rc);
    st = {};
    unsigned long unit = uint64_t(a.sectorsPerUnit ? a.sectorsPerUnit : 1) * (a.bytesPerSector ? a.bytesPerSector : 512);
    st.f_bsize = st.f_frsize = unit;
    st.f_blocks = a.totalUnits;
    st.f_bfree = st.f_bavail = a.freeUnits;
    if (a.freeUnits == 0) st.f_blocks = st.f_bfree = st.f_bavail = (uint64_t(1) << 40) / unit;
    st.f_files = st.f_ffree = st.f_favail = 1u << 20;
    st.f_namemax = 255;
    return 0;
}

void OnStatfs(fuse_req_t req, fuse_ino_t) {
    struct statvfs st;
    int err = Interruptible(req, [&] { return DoStatfs(DriveOf(req), st); });
    err ? fuse_reply_err(req, err) : fuse_reply_statfs(req, &st);
}

void OnCopyFileRange(fuse_req_t req, fuse_ino_t inIno, off_t inOffset, fuse_file_info* inFi, fuse_ino_t outIno,
                     off_t outOffset, fuse_file_info* outFi, size_t length, int flags) {
    FuseDrive& drive = DriveOf(req);
    size_t copied = 0;
    int err = Interruptible(req, [&] {
        return CopyWholeFile(drive, inIno, inOffset, inFi->fh, outIno, outOffset, outFi->fh, length, flags, copied);
    });
    err ? fuse_reply_err(req, err) : fuse_reply_write(req, copied);
}

void OnInit(void*, fuse_conn_info* conn) {
    // O_TRUNC comes with the open, so a replace is one FS_OPEN.
    if (conn->capable & FUSE_CAP_ATOMIC_O_TRUNC) conn->want |= FUSE_CAP_ATOMIC_O_TRUNC;
    // Attributes always come with the listing: ls -l costs no lookups.
    conn->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
    conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
}

const fuse_lowlevel_ops kOperations = [] {
    fuse_lowlevel_ops ops{};
    ops.init = OnInit;
    ops.lookup = OnLookup;
    ops.forget = OnForget;
    ops.forget_multi = OnForgetMulti;
    ops.getattr = OnGetattr;
    ops.setattr = OnSetattr;
    ops.mkdir = OnMkdir;
    ops.unlink = OnUnlink;
    ops.rmdir = OnRmdir;
    ops.rename = OnRename;
    ops.open = OnOpen;
    ops.create = OnCreate;
    ops.read = OnRead;
    ops.write = OnWrite;
    ops.flush = OnFlush;
    ops.fsync = OnFsync;
    ops.release = OnRelease;
    ops.opendir = OnOpendir;
    ops.readdir = OnReaddir;
    ops.readdirplus = OnReaddirplus;
    ops.releasedir = OnReleasedir;
    ops.statfs = OnStatfs;
    ops.copy_file_range = OnCopyFileRange;
    return ops;
}();

}  // namespace

const fuse_lowlevel_ops& DriveOperations() { return kOperations; }

}  // namespace os2::fsd
