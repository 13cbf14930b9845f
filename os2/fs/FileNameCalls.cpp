// Calls on names: delete, move, copy, make and remove folders. Each keeps
// a file's fallback EA store (EaStore.h) with the file.
#include "os2/fs/EaStore.h"
#include "os2/fs/EaWriter.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/FileStatus.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/ShareLocks.h"
#include "os2/fs/SysCalls.h"
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using namespace os2::fs;

// Read-only means no write bit for user, group or others: 0444 is, 0464 is not. Only the mode
// counts, not who asks, so the answer is the same for root.
bool ReadOnly(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// True while a handle holds the file with writing denied.
bool InUse(const std::string& path) {
    // O_NONBLOCK avoids waiting on a FIFO. A file that cannot be opened for reading counts as not
    // in use, and the operation that follows has to fail by itself.
    UniqueFd fd(OpenRetry(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    return fd.Valid() && HeldAgainstWrite(fd.Get());
}

APIRET DeleteFile(PCSZ name) {
    std::string path;
    if (APIRET rc = ResolvePath(name, &path)) return rc;
    struct stat st;
    // lstat and unlink both act on the name itself, so deleting a symbolic link leaves its target
    // alone.
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? MissingCode(path) : ErrnoToApiret(errno);
    if (S_ISDIR(st.st_mode) || ReadOnly(st)) return ERROR_ACCESS_DENIED;
    if (S_ISREG(st.st_mode) && InUse(path)) return ERROR_SHARING_VIOLATION;
    if (::unlink(path.c_str()) != 0) return ErrnoToApiret(errno);
    // The store goes only once the file is gone, so a failed delete leaves the EAs whole.
    std::string store = FallbackStoreOf(path);
    if (!store.empty()) ::unlink(store.c_str());
    return NO_ERROR;
}

// Paths without a drive path give 0, so two of them compare as the same drive; a rename between
// different file systems then still fails with EXDEV.
char DriveOf(const std::string& path) {
    std::string drivePath = os2::DrivePathOf(path);
    return drivePath.empty() ? 0 : drivePath[0];
}

// The target of a move or copy: the resolved folder with the last name as
// the caller wrote it (so that "a.txt" -> "A.TXT" changes the case).
APIRET ResolveTarget(PCSZ name, std::string* path) {
    if (APIRET rc = ResolvePath(name, path)) return rc;
    std::string literal = name;
    size_t sep = literal.find_last_of("\\/:");
    literal = sep == std::string::npos ? literal : literal.substr(sep + 1);
    // A name that ends in a separator, "." or ".." has no last name to put back, so the resolved
    // path stands.
    if (literal.empty() || literal == "." || literal == "..") return NO_ERROR;
    // If "C:\docs\A.TXT" resolves to "/data/docs/a.txt", this gives "/data/docs/A.TXT". The root
    // is treated apart so that the result does not start with "//".
    std::string parent = ParentOf(*path);
    *path = (parent == "/" ? "" : parent) + "/" + literal;
    return NO_ERROR;
}

// Inode numbers repeat across file systems, so the device must match too. Hard links to one file
// count as the same file.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Only failures to read the status or to set the mode are reported; attribute bits and times are
// best effort. It must run after the data is written, or the writing would change the modification
// time again.
APIRET CopyTimesAndMode(int from, int to) {
    struct stat st;
    if (::fstat(from, &st) != 0) return ErrnoToApiret(errno);
    // The hidden, system and archived bits travel with the copy.
    unsigned char attr;
    if (::fgetxattr(from, "user.os2attr", &attr, 1) == 1) ::fsetxattr(to, "user.os2attr", &attr, 1, 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(to, times);
    // The mode comes last: setting a user attribute needs write permission on the file, which a
    // mode such as 0444 would take away.
    if (::fchmod(to, st.st_mode & 07777) != 0) return ErrnoToApiret(errno);
    return NO_ERROR;
}

// Copies from where both file pointers stand, which lets CopyFile use it for appending after
// moving the target's pointer to the end.
APIRET CopyData(int from, int to) {
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ReadFull(from, buf.data(), buf.size());
        if (n < 0) return ErrnoToApiret(errno);
        if (n == 0) return NO_ERROR;
        if (WriteFull(to, buf.data(), static_cast<size_t>(n), nullptr) != 0) return ErrnoToApiret(errno);
    }
}

// The source's EAs become the target's only ones, also for a folder that was there before. A
// failure is reported only under DCPY_FAILEAS; otherwise the copy counts as good without them.
APIRET CopyEas(const std::string& from, const std::string& to, ULONG option) {
    std::vector<Ea> eas;
    APIRET rc = ListEas(from, &eas);
    if (rc == NO_ERROR) rc = ChangeEas(to, eas, true);
    if (rc != NO_ERROR && (option & DCPY_FAILEAS)) return ERROR_EAS_NOT_SUPPORTED;
    return NO_ERROR;
}

APIRET CopyFile(const std::string& from, const std::string& to, ULONG option) {
    UniqueFd in(OpenRetry(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.Valid()) return errno == ENOENT ? MissingCode(from) : ErrnoToApiret(errno);
    // Our read must be one that the source's holders allow.
    if (APIRET rc = TakeShareLocks(in.Get(), ShareMode{true, false, false, false})) return rc;
    struct stat target;
    bool exists = ::stat(to.c_str(), &target) == 0;
    // Only ENOENT may go on to create the file; other errors mean that the target could not be
    // examined.
    if (!exists && errno != ENOENT) return ErrnoToApiret(errno);
    // ENOENT also stands for a missing folder on the way, and only the last name may be created.
    if (!exists && MissingCode(to) == ERROR_PATH_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (exists) {
        struct stat source;
        ::fstat(in.Get(), &source);
        // stat follows links, so copying a file onto itself is caught through a symbolic or hard
        // link too.
        if (SameFile(source, target) || S_ISDIR(target.st_mode)) return ERROR_ACCESS_DENIED;
        // Without DCPY_EXISTING or DCPY_APPEND an existing target is refused.
        if (!(option & (DCPY_EXISTING | DCPY_APPEND)) || ReadOnly(target)) return ERROR_ACCESS_DENIED;
        // For a plain overwrite nothing is written through this descriptor; it serves to ask
        // whether the target can be opened for writing and its holders allow it.
        UniqueFd out(OpenRetry(to.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
        if (!out.Valid()) return ErrnoToApiret(errno);
        if (APIRET rc = TakeShareLocks(out.Get(), ShareMode{true, true, false, false})) return rc;
        // Appending to a target that does not exist never gets here and makes a normal new copy,
        // EAs included.
        if (option & DCPY_APPEND) {
            // Appending keeps the target's own EAs.
            if (::lseek(out.Get(), 0, SEEK_END) < 0) return ErrnoToApiret(errno);
            return CopyData(in.Get(), out.Get());
        }
    }
    // A new copy is written beside the target and renamed over it, so that a
    // failed copy never leaves a cut target.
    std::string temp = ParentOf(to) + "/.os2copy." + std::to_string(::getpid()) + "." + BaseNameOf(to);
    // Linux names hold at most 255 bytes. With process id 1234 the prefix takes 15 characters with
    // its slash, so a base name of 241 bytes or more is left out.
    if (temp.size() - ParentOf(to).size() > 255) temp = ParentOf(to) + "/.os2copy." + std::to_string(::getpid());
    // O_EXCL refuses a name that is already there, even a symbolic link. Mode 0600 keeps the
    // unfinished copy from other users until CopyTimesAndMode sets the real mode.
    UniqueFd out(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.Valid()) return ErrnoToApiret(errno);
    APIRET rc = CopyData(in.Get(), out.Get());
    if (rc == NO_ERROR) rc = CopyTimesAndMode(in.Get(), out.Get());
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (rc == NO_ERROR && ::fsync(out.Get()) != 0) rc = ErrnoToApiret(errno);
    out.Reset();
    if (rc == NO_ERROR && ::rename(temp.c_str(), to.c_str()) != 0) rc = ErrnoToApiret(errno);
    if (rc != NO_ERROR) {
        ::unlink(temp.c_str());
        return rc;
    }
    // EAs follow the rename because a fallback store is named after the final file. CopyEas fails
    // only under DCPY_FAILEAS, so only then is the finished copy removed.
    if ((rc = CopyEas(from, to, option))) {
        ::unlink(to.c_str());
        return rc;
    }
    return NO_ERROR;
}

// Works depth first and stops at the first failure, leaving what was copied so far. stat follows
// links, so a link to a folder is copied as a folder with its contents.
APIRET CopyTree(const std::string& from, const std::string& to, ULONG option) {
    struct stat st;
    if (::stat(from.c_str(), &st) != 0) return errno == ENOENT ? MissingCode(from) : ErrnoToApiret(errno);
    if (!S_ISDIR(st.st_mode)) return CopyFile(from, to, option);
    // Copying "/d/a" to "/d/a/b" would find the new "b" in its own source and never end. Comparing
    // with the slash lets "/d/ab" pass.
    if (to == from || to.compare(0, from.size() + 1, from + "/") == 0) return ERROR_CIRCULARITY_REQUESTED;
    if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) {
        // An existing folder is merged into; anything else of that name is an error.
        if (errno != EEXIST) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToApiret(errno);
        struct stat target;
        if (::stat(to.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return ERROR_ACCESS_DENIED;
    }
    if (APIRET rc = CopyEas(from, to, option)) return rc;
    DIR* d = ::opendir(from.c_str());
    if (!d) return ErrnoToApiret(errno);
    // The names are gathered and the folder closed before going deeper, so the depth of the tree
    // does not use up descriptors.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        // Stores are not copied as files: CopyEas writes the EAs of each entry anew, under the id
        // of the copy.
        if (name != "." && name != ".." && !IsFallbackStoreName(name)) names.push_back(name);
    }
    ::closedir(d);
    for (auto& name : names)
        if (APIRET rc = CopyTree(from + "/" + name, to + "/" + name, option)) return rc;
    return NO_ERROR;
}

// True if a drive's current folder is `path` or lies below it. The added slash keeps "/d/a" from
// matching "/d/ab".
bool IsCurrentDirOfSomeDrive(const std::string& path) {
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        std::string root = os2::DriveRoot(drive);
        if (root.empty()) continue;
        std::string dir = os2::CurrentDirOf(drive);
        std::string linuxDir = os2::LinuxPathOf(std::string{drive, ':', '\\'} + dir);
        if (!dir.empty() && (linuxDir == path || linuxDir.compare(0, path.size() + 1, path + "/") == 0)) return true;
    }
    return false;
}

// The file a replacing move writes: the end of a symbolic link chain,
// so that a link stays a link and its target gets the new contents. A
// dangling link is replaced itself.
std::string ReplaceTargetOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // With a null buffer realpath allocates the result, hence the free. It fails for a dangling
    // chain, which gives the link's own path back.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

// Gives the moved file what another one has: permission bits, owner
// (where we may) and the OS/2 attribute bits.
void TakeModeOf(const std::string& from, const struct stat& target, const std::string& targetPath) {
    UniqueFd fd(OpenRetry(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) return;
    ::fchmod(fd.Get(), target.st_mode & 07777);
    // Giving a file to another owner normally needs privilege. The second try passes -1 to leave
    // the owner alone and sets just the group, which an owner may do for groups they belong to.
    if (::fchown(fd.Get(), target.st_uid, target.st_gid) != 0) (void)!::fchown(fd.Get(), static_cast<uid_t>(-1), target.st_gid);
    unsigned char attr;
    if (::getxattr(targetPath.c_str(), "user.os2attr", &attr, 1) == 1) ::fsetxattr(fd.Get(), "user.os2attr", &attr, 1, 0);
}

// Renames over an existing name. Where the file system refuses to replace
// (some remote ones), the old file steps aside first and comes back when
// the second rename fails.
int RenameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    // Returns an errno value, not a return code. It is saved at once because the calls below
    // overwrite errno.
    int err = errno;
    // Only errors that can mean "will not replace" are worth the detour; with others, such as
    // EXDEV, it would fail as well.
    if (err != EEXIST && err != EACCES && err != EPERM && err != ENOTEMPTY) return err;
    std::string side = ParentOf(to) + "/.os2rp." + std::to_string(::getpid());
    // RENAME_NOREPLACE protects a file that already has the side name. If stepping aside fails,
    // the first error is returned, since it tells why the move was refused.
    if (::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, side.c_str(), RENAME_NOREPLACE) != 0) return err;
    if (::rename(from.c_str(), to.c_str()) != 0) {
        err = errno;
        ::rename(side.c_str(), to.c_str());
        return err;
    }
    ::unlink(side.c_str());
    return 0;
}

// The order is checks first, then the mode, then the EA stores, and the file itself last. Each
// failure after the stores begin to move puts them back.
APIRET MoveReplacing(PCSZ pszOld, PCSZ pszNew, PCSZ pszLike) {
    std::string from, named, like;
    if (APIRET rc = ResolvePath(pszOld, &from)) return rc;
    if (APIRET rc = ResolvePath(pszNew, &named)) return rc;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno == ENOENT ? MissingCode(from) : ErrnoToApiret(errno);
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (DriveOf(from) != DriveOf(named)) return ERROR_NOT_SAME_DEVICE;
    if (InUse(from)) return ERROR_SHARING_VIOLATION;
    if (pszLike && *pszLike) {
        if (APIRET rc = ResolvePath(pszLike, &like)) return rc;
    }
    std::string to = ReplaceTargetOf(named);
    struct stat target;
    bool exists = ::stat(to.c_str(), &target) == 0;
    if (!exists && errno != ENOENT) return ErrnoToApiret(errno);
    if (!exists && MissingCode(to) == ERROR_PATH_NOT_FOUND) return ERROR_PATH_NOT_FOUND;
    if (exists) {
        // Two names of one file: rename would do nothing and leave both, so the call succeeds
        // without touching either.
        if (SameFile(st, target)) return NO_ERROR;
        if (S_ISDIR(target.st_mode) || ReadOnly(target)) return ERROR_ACCESS_DENIED;
        if (S_ISREG(target.st_mode) && InUse(to)) return ERROR_SHARING_VIOLATION;
    }
    struct stat model;
    // Done before the rename, so that pszLike may name the target itself and its mode is read
    // while it still exists. A pszLike that does not exist is passed over.
    if (!like.empty() && ::stat(like.c_str(), &model) == 0) TakeModeOf(from, model, like);
    // The EA stores follow their files: the replaced file's store steps
    // aside until the file itself has been replaced.
    std::string fromStore = FallbackStoreOf(from), toStore = FallbackStoreOf(to);
    bool haveFromStore = !fromStore.empty() && ::access(fromStore.c_str(), F_OK) == 0;
    std::string side;
    if (!toStore.empty() && ::access(toStore.c_str(), F_OK) == 0) {
        // With process id 1234, ".os2ea.a.txt" becomes ".os2ea.a.txt.~1234". An empty `side` later
        // means that there was no store to restore or remove.
        side = toStore + ".~" + std::to_string(::getpid());
        if (::rename(toStore.c_str(), side.c_str()) != 0) return ErrnoToApiret(errno);
    }
    auto restoreSide = [&] {
        if (!side.empty()) ::rename(side.c_str(), toStore.c_str());
    };
    // The source has a store that must follow, but there is no place for it or it cannot be moved.
    // Nothing but the stores has been renamed yet, so putting the old one back is enough.
    if (haveFromStore && (toStore.empty() || ::rename(fromStore.c_str(), toStore.c_str()) != 0)) {
        restoreSide();
        return ERROR_EAS_DIDNT_FIT;
    }
    if (int err = RenameReplacing(from, to)) {
        // Undone in reverse order: the moved store must leave the target's store name first, or
        // restoring the old one would overwrite it.
        if (haveFromStore) ::rename(toStore.c_str(), fromStore.c_str());
        restoreSide();
        return err == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToApiret(err);
    }
    // The file is replaced, so the old target's EAs are no longer needed for going back.
    if (!side.empty()) ::unlink(side.c_str());
    return NO_ERROR;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosDelete(PCSZ pszFile) { return DeleteFile(pszFile); }

// There is no undelete folder on Linux: a forced delete is a delete.
APIRET APIENTRY DosForceDelete(PCSZ pszFile) { return DeleteFile(pszFile); }

APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew) {
    std::string from, to;
    if (APIRET rc = ResolvePath(pszOld, &from)) return rc;
    if (APIRET rc = ResolveTarget(pszNew, &to)) return rc;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno == ENOENT ? MissingCode(from) : ErrnoToApiret(errno);
    if (DriveOf(from) != DriveOf(to)) return ERROR_NOT_SAME_DEVICE;
    if (S_ISREG(st.st_mode) && InUse(from)) return ERROR_SHARING_VIOLATION;
    struct stat target;
    // True when the new name, as written, already leads to the source, as on a disk that ignores
    // case or with a hard link.
    bool caseOnly = ::lstat(to.c_str(), &target) == 0 && SameFile(st, target);
    if (from == to) return NO_ERROR;
    // A name that differs from an existing one only in case is that name.
    std::string existing;
    // Moving "b.txt" to "A.TXT" is refused when "a.txt" exists. Moving "a.txt" itself to "A.TXT"
    // goes on, since the name found is the source.
    if (!caseOnly && ResolvePath(pszNew, &existing) == NO_ERROR && ::lstat(existing.c_str(), &target) == 0 &&
        !SameFile(st, target))
        return ERROR_ACCESS_DENIED;
    // RENAME_NOREPLACE makes the check and the rename one step, so a file created since the checks
    // above is not overwritten. It is dropped for caseOnly, where the target name exists already
    // and would give EEXIST.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), caseOnly ? 0 : RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return ERROR_ACCESS_DENIED;
        if (errno == ENOENT) return ERROR_PATH_NOT_FOUND;
        // rename gives EINVAL when a folder is moved into itself.
        if (errno == EINVAL) return ERROR_CIRCULARITY_REQUESTED;
        return ErrnoToApiret(errno);
    }
    // Both names are worked out after the move, as the store follows only a file that has really
    // moved. Folders have stores too, so this is not limited to regular files.
    std::string oldStore = FallbackStoreOf(from), newStore = FallbackStoreOf(to);
    if (!oldStore.empty() && ::access(oldStore.c_str(), F_OK) == 0) {
        if (newStore.empty() || ::rename(oldStore.c_str(), newStore.c_str()) != 0) {
            // The file moved but its large EAs could not follow: move it back.
            ::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, from.c_str(), RENAME_NOREPLACE);
            return ERROR_EAS_DIDNT_FIT;
        }
    } else if (!newStore.empty()) {
        ::unlink(newStore.c_str());  // a store left behind by someone else
    }
    return NO_ERROR;
}

APIRET APIENTRY DosMoveReplace(PCSZ pszOld, PCSZ pszNew, PCSZ pszLike) { return MoveReplacing(pszOld, pszNew, pszLike); }

APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG option) {
    if (option & ~ULONG(DCPY_EXISTING | DCPY_APPEND | DCPY_FAILEAS)) return ERROR_INVALID_PARAMETER;
    std::string from, to;
    if (APIRET rc = ResolvePath(pszOld, &from)) return rc;
    // Unlike DosMove, this takes the resolved name, so an existing target keeps its own spelling.
    if (APIRET rc = ResolvePath(pszNew, &to)) return rc;
    return CopyTree(from, to, option);
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PEAOP2 peaop2) {
    std::string path;
    if (APIRET rc = ResolvePath(pszDirName, &path)) return rc;
    if (HasWildcards(BaseNameOf(path))) return ERROR_INVALID_NAME;
    if (::mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST) return ERROR_ACCESS_DENIED;
        if (errno == ENOENT) return ERROR_PATH_NOT_FOUND;
        return ErrnoToApiret(errno);
    }
    // mkdir has just made the folder, so a store of that name must be a leftover, and its EAs are
    // not the new folder's.
    std::string store = FallbackStoreOf(path);
    if (!store.empty()) ::unlink(store.c_str());
    if (peaop2 && peaop2->fpFEA2List) {
        // A folder whose EAs cannot be written is removed again, so the caller gets both or
        // neither.
        if (APIRET rc = WriteEas(path, peaop2)) {
            ::rmdir(path.c_str());
            return rc;
        }
    }
    return NO_ERROR;
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDir) {
    std::string path;
    if (APIRET rc = ResolvePath(pszDir, &path)) return rc;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToApiret(errno);
    // lstat does not follow links, so a symbolic link to a folder is refused here as well.
    if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    if (IsCurrentDirOfSomeDrive(path)) return ERROR_CURRENT_DIRECTORY;
    // POSIX allows either errno for a folder that is not empty. The general table would give other
    // codes for them, so they are caught here.
    if (::rmdir(path.c_str()) != 0) return errno == ENOTEMPTY || errno == EEXIST ? ERROR_ACCESS_DENIED : ErrnoToApiret(errno);
    std::string store = FallbackStoreOf(path);
    if (!store.empty()) ::unlink(store.c_str());
    return NO_ERROR;
}

}
