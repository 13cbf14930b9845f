/*
 * Stores the EAs of a file as extended attributes in the user namespace, and those that do not fit
 * in a side store, a file next to it. ListEas joins both sources into one list. ChangeEas reads
 * both, works out the wanted set, removes outdated attributes, marks the file, writes the new
 * values and replaces or deletes the side store last; if a step fails, it puts the old attributes
 * back. An id kept both in the mark and in the side store ties the two together, so that a store
 * left beside another file of the same name is not taken for its own.
 */
#include "os2/fs/EaStore.h"
#include "os2/fs/Crc32.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/SysCalls.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace os2::fs {
namespace {

constexpr const char* kPrefix = "user.os2ea.";
// Must match the length of kPrefix. The side marker has an 's' where the prefix ends in '.', so it
// is never listed as an EA.
constexpr size_t kPrefixLen = 11;
constexpr const char* kSideMarker = "user.os2easide";
constexpr const char* kStorePrefix = ".os2ea.";
// The Linux limit for an attribute name. With the prefix taken off, 244 bytes are left for the EA
// name.
constexpr size_t kXattrNameMax = 255;

bool SameName(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

// Errors that mean "the file system cannot hold this one here".
bool DoesNotFit(int err) { return err == E2BIG || err == ENOSPC || err == ERANGE || err == ENOTSUP || err == EDQUOT; }

// TW_EA_NO_XATTR=1 makes the store behave as on a file system without
// user attributes (FAT, some network and FUSE file systems), so that the
// tests can run that road on any disk.
bool XattrsOff() {
    const char* v = std::getenv("TW_EA_NO_XATTR");
    return v && *v == '1';
}

// *sideMarked (when asked for) tells whether the file carries the mark of a
// side store, without which a store beside it is not its own.
APIRET ReadXattrs(const std::string& path, std::vector<Ea>* out, bool* supported, bool* sideMarked = nullptr) {
    if (sideMarked) *sideMarked = false;
    *supported = !XattrsOff();
    // A missing file must still give an error here and not an empty list.
    if (!*supported) return ::access(path.c_str(), F_OK) == 0 ? NO_ERROR : MissingCode(path);
    std::vector<char> names(1024);
    for (;;) {
        ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
        if (n >= 0) {
            names.resize(static_cast<size_t>(n));
            break;
        }
        if (errno == ERANGE) {
            ssize_t need = ::listxattr(path.c_str(), nullptr, 0);
            if (need < 0) return ErrnoToApiret(errno);
            // The list can grow between the two calls, hence the loop. The extra byte keeps the
            // buffer from being empty, since a size of 0 would only ask for the length.
            names.resize(static_cast<size_t>(need) + 1);
            continue;
        }
        if (errno == ENOTSUP) {
            *supported = false;
            names.clear();
            break;
        }
        return errno == ENOENT ? MissingCode(path) : ErrnoToApiret(errno);
    }
    // The kernel zeroes a buffer of the size asked for on every read: start
    // small (most values are) and grow to what a larger value needs.
    std::vector<char> value;  // made for the first value: most files have none
    // The names lie one after the other, each ended by a NUL.
    for (size_t i = 0; i < names.size();) {
        std::string name(&names[i]);
        i += name.size() + 1;
        if (sideMarked && name == kSideMarker) *sideMarked = true;
        if (name.compare(0, kPrefixLen, kPrefix) != 0 || name.size() == kPrefixLen) continue;
        if (value.empty()) value.resize(4096);
        ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        while (n < 0 && errno == ERANGE) {
            ssize_t need = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
            if (need < 0) break;
            value.resize(std::max(value.size(), static_cast<size_t>(need) + 1));
            n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        }
        if (n < 0) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return ErrnoToApiret(errno);
        }
        if (n < 1) continue;  // not one of ours after all
        // The first byte of the attribute holds the flags, the rest is the value.
        out->push_back(Ea{name.substr(kPrefixLen), static_cast<BYTE>(value[0]),
                          std::string(value.data() + 1, static_cast<size_t>(n) - 1)});
    }
    return NO_ERROR;
}

struct SideStore {
    uint64_t id = 0;
    std::vector<Ea> eas;
};

// Bytes are put out low one first, so a store reads the same on any machine.
void Put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }
uint32_t Get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return Get16(p) | (Get16(p + 2) << 16); }

// The head takes 20 bytes: tag 4, two 16-bit fields, id 8, count 4. Each entry adds 4 bytes plus
// its name and value, and a CRC of all that precedes it closes the store. One EA with a 2-byte
// name and a 3-byte value gives 20 + 9 + 4 = 33 bytes.
std::string Encode(const SideStore& store) {
    std::string s = "TWEA";
    Put16(s, 1);
    Put16(s, 0);
    Put32(s, static_cast<uint32_t>(store.id));
    Put32(s, static_cast<uint32_t>(store.id >> 32));
    Put32(s, static_cast<uint32_t>(store.eas.size()));
    for (auto& ea : store.eas) {
        s += char(ea.flags);
        s += char(ea.name.size());
        Put16(s, static_cast<uint32_t>(ea.value.size()));
        s += ea.name;
        s += ea.value;
    }
    Put32(s, Crc32(s.data(), s.size()));
    return s;
}

bool Decode(const std::string& s, SideStore* store) {
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    // 24 is the size of a store without entries, head plus CRC. The test comes first so that the
    // fixed fields can be read.
    if (s.size() < 24 || std::memcmp(p, "TWEA", 4) != 0 || Get16(p + 4) != 1) return false;
    uint32_t crc = Get32(p + s.size() - 4);
    if (crc != Crc32(s.data(), s.size() - 4)) return false;
    store->id = Get32(p + 8) | (uint64_t(Get32(p + 12)) << 32);
    uint32_t count = Get32(p + 16);
    size_t at = 20, end = s.size() - 4;
    for (uint32_t i = 0; i < count; ++i) {
        // `at` does not pass `end`, so the difference cannot wrap.
        if (end - at < 4) return false;
        Ea ea;
        ea.flags = p[at];
        size_t cbName = p[at + 1], cbValue = Get16(p + at + 2);
        at += 4;
        if (end - at < cbName + cbValue) return false;
        ea.name.assign(s, at, cbName);
        ea.value.assign(s, at + cbName, cbValue);
        at += cbName + cbValue;
        store->eas.push_back(std::move(ea));
    }
    // Bytes left over after the last entry make the store invalid too.
    return at == end;
}

// Reads the store that belongs to `path`; an absent one, or one whose id
// the file does not carry, is empty.
APIRET ReadSide(const std::string& path, bool xattrsWork, SideStore* store) {
    std::string storePath = FallbackStoreOf(path);
    // An empty path means that the file name is too long to have a store.
    if (storePath.empty()) return NO_ERROR;
    UniqueFd fd(OpenRetry(storePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return errno == ENOENT ? NO_ERROR : ErrnoToApiret(errno);
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ReadFull(fd.Get(), buf, sizeof buf);
        if (n < 0) return ErrnoToApiret(errno);
        data.append(buf, static_cast<size_t>(n));
        // A block that is not full is the last one.
        if (n < static_cast<ssize_t>(sizeof buf)) break;
    }
    SideStore read;
    if (!Decode(data, &read)) return ERROR_EA_FILE_CORRUPT;
    // The mark must be exactly 8 bytes and equal the id in the store; otherwise the store counts
    // as absent. Where attributes do not work there can be no mark, and the name alone decides.
    if (xattrsWork) {
        uint64_t id = 0;
        if (::getxattr(path.c_str(), kSideMarker, &id, sizeof id) != sizeof id || id != read.id) return NO_ERROR;
    }
    *store = std::move(read);
    return NO_ERROR;
}

APIRET WriteFileAtomically(const std::string& target, const std::string& data) {
    // The temporary file is in the folder of the target because rename cannot cross file systems.
    // The process id keeps two processes from writing to the same one.
    std::string temp = target + ".tmp" + std::to_string(::getpid());
    UniqueFd fd(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid()) return ErrnoToApiret(errno);
    // The data goes to disk before the rename, so that a crash does not leave the final name on a
    // half-written store.
    if (WriteFull(fd.Get(), data.data(), data.size(), nullptr) != 0 || ::fsync(fd.Get()) != 0) {
        // errno is read before unlink can change it.
        APIRET rc = ErrnoToApiret(errno);
        ::unlink(temp.c_str());
        return rc;
    }
    fd.Reset();
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        APIRET rc = ErrnoToApiret(errno);
        ::unlink(temp.c_str());
        return rc;
    }
    return NO_ERROR;
}

// Puts the xattrs of our namespace back as `old` had them.
void RestoreXattrs(const std::string& path, const std::vector<Ea>& old) {
    std::vector<Ea> now;
    bool supported;
    ReadXattrs(path, &now, &supported);
    // All present EAs go first, which removes the ones added since and frees room for the old
    // values. The side marker is outside this prefix and stays.
    for (auto& ea : now) ::removexattr(path.c_str(), (kPrefix + ea.name).c_str());
    for (auto& ea : old) {
        std::string v = char(ea.flags) + ea.value;
        ::setxattr(path.c_str(), (kPrefix + ea.name).c_str(), v.data(), v.size(), 0);
    }
}

bool OnFtpDrive(const std::string& path) {
    std::string drivePath = DrivePathOf(path);
    // The letter comes from the drive with the longest root around the path. A path outside all
    // drives counts as not FTP.
    return !drivePath.empty() && DriveFsName(drivePath[0]) == "FTP";
}

}  // namespace

std::string FallbackStoreOf(const std::string& path) {
    // "/" has no name to append, so its store is the bare prefix inside the root folder.
    if (path == "/") return "/.os2ea.";
    std::string base = BaseNameOf(path);
    // 7 is the length of kStorePrefix and 255 the limit for a file name, so names of up to 248
    // bytes can have a store.
    if (base.empty() || base.size() + 7 > 255) return "";
    std::string parent = ParentOf(path);
    // "/a/b" gives "/a/.os2ea.b". A parent of "/" is left out to avoid a double slash.
    return (parent == "/" ? "" : parent) + "/" + kStorePrefix + base;
}

bool IsFallbackStoreName(const std::string& baseName) { return baseName.compare(0, 7, kStorePrefix) == 0; }

APIRET ListEas(const std::string& path, std::vector<Ea>* eas) {
    eas->clear();
    bool supported, marked;
    if (APIRET rc = ReadXattrs(path, eas, &supported, &marked)) return rc;
    // Without attribute support no mark can be seen, so the side store has to be tried.
    if (supported && !marked) return NO_ERROR;  // no store of its own beside it
    SideStore side;
    if (APIRET rc = ReadSide(path, supported, &side)) return rc;
    // Attributes come first and side store entries after them; DosEnumAttribute counts its entries
    // in this order.
    for (auto& ea : side.eas) eas->push_back(std::move(ea));
    return NO_ERROR;
}

APIRET ChangeEas(const std::string& path, const std::vector<Ea>& changes, bool replaceAll) {
    std::vector<Ea> oldX;
    bool supported;
    // oldX serves twice: as the base of the new set and as the state to return to on failure.
    if (APIRET rc = ReadXattrs(path, &oldX, &supported)) return rc;
    SideStore oldSide;
    if (APIRET rc = ReadSide(path, supported, &oldSide)) return rc;

    // Work out the new set: what stays, then the changes in order.
    std::vector<Ea> wanted;
    if (!replaceAll) {
        wanted = oldX;
        wanted.insert(wanted.end(), oldSide.eas.begin(), oldSide.eas.end());
    }
    for (auto& c : changes) {
        // Case is ignored, so setting "icon" replaces "ICON", and the later of two changes to one
        // name wins. An empty value only deletes.
        wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [&](const Ea& e) { return SameName(e.name, c.name); }),
                     wanted.end());
        if (!c.value.empty()) wanted.push_back(c);
    }

    // Removals first so that their room is free for the new values.
    auto fail = [&](APIRET rc) {
        // Restoring the attributes is enough, because the side store is not touched until the last
        // step.
        RestoreXattrs(path, oldX);
        return rc;
    };
    for (auto& old : oldX) {
        // Name, flags and value must all be equal, spelling included. An EA with a new value is
        // therefore removed here and written again below.
        bool keep = std::any_of(wanted.begin(), wanted.end(), [&](const Ea& e) {
            return e.name == old.name && e.flags == old.flags && e.value == old.value;
        });
        if (!keep && ::removexattr(path.c_str(), (kPrefix + old.name).c_str()) != 0 && errno != ENODATA)
            return fail(ErrnoToApiret(errno));
    }
    // The side marker goes on before the values can fill the room.
    SideStore side;
    // The old id is reused so that the existing store still matches the file until the new one
    // replaces it. A new id gets its lowest bit set, because 0 stands for no id.
    side.id = oldSide.id;
    if (!side.id) {
        std::random_device rd;
        side.id = (uint64_t(rd()) << 32) | rd() | 1;
    }
    bool marked = supported && ::setxattr(path.c_str(), kSideMarker, &side.id, sizeof side.id, 0) == 0;
    for (auto& ea : wanted) {
        bool present = std::any_of(oldX.begin(), oldX.end(), [&](const Ea& e) {
            return e.name == ea.name && e.flags == ea.flags && e.value == ea.value;
        });
        // Unchanged attributes were kept above and need no second write.
        if (present) continue;
        std::string name = kPrefix + ea.name;
        // A name too long for an attribute goes straight to the side store, as does a value the
        // file system has no room for. Other errors undo the change.
        if (supported && name.size() <= kXattrNameMax) {
            std::string v = char(ea.flags) + ea.value;
            if (::setxattr(path.c_str(), name.c_str(), v.data(), v.size(), 0) == 0) continue;
            if (!DoesNotFit(errno)) return fail(ErrnoToApiret(errno));
        }
        side.eas.push_back(ea);
    }
    std::string storePath = FallbackStoreOf(path);
    // Everything fitted, so an old store is out of date. Without the mark, ListEas need not look
    // for one.
    if (side.eas.empty()) {
        if (!storePath.empty()) ::unlink(storePath.c_str());
        if (marked) ::removexattr(path.c_str(), kSideMarker);
        return NO_ERROR;
    }
    if (storePath.empty()) return fail(ERROR_EAS_DIDNT_FIT);
    // No hidden store files are put on a server behind an FTP drive.
    if (OnFtpDrive(path)) return fail(ERROR_EAS_NOT_SUPPORTED);
    // ReadSide would ignore a store whose id the file does not carry, so the values would be lost
    // to later reads.
    if (supported && !marked) return fail(ERROR_EAS_DIDNT_FIT);
    // Written last and in one step: if this fails, the former store is still in place and goes
    // with the restored attributes.
    if (APIRET rc = WriteFileAtomically(storePath, Encode(side)))
        return fail(rc == ERROR_DISK_FULL ? ERROR_DISK_FULL : ERROR_CANNOT_OPEN_EA_FILE);
    return NO_ERROR;
}

}  // namespace os2::fs
