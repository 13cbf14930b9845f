/*
 * Turns profile data into its byte format and back, and moves whole files between memory and disk.
 * EncodeProfile appends the fields to a string and closes it with a checksum; DecodeProfile checks
 * that checksum before it walks the same fields through Reader. The file functions know nothing of
 * the format, so a caller pairs ReadWholeFile with DecodeProfile and EncodeProfile with
 * WriteFileDurably.
 */
#include "os2/fs/ProfileFile.h"
#include "os2/fs/Crc32.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/SysCalls.h"
#include "os2/errors.h"
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace os2::fs {
namespace {

// Low byte first whatever the host order: 0x1234 is stored as 34 12. Bits above the low 16 are
// dropped.
void Put16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A reader that never reads past the end.
struct Reader {
    // A read that does not fit leaves p and left alone and clears ok, which no later read sets
    // again. Callers can thus read several fields and test ok once.
    const unsigned char* p;
    size_t left;
    bool ok = true;
    uint32_t U16() {
        if (left < 2) return ok = false, 0;
        uint32_t v = p[0] | (p[1] << 8);
        p += 2, left -= 2;
        return v;
    }
    uint32_t U32() {
        // The low half must be read first: 02 00 01 00 gives lo 2 and hi 1, so 0x00010002.
        uint32_t lo = U16(), hi = U16();
        return lo | (hi << 16);
    }
    std::string Bytes(size_t n) {
        // Checking before the string is built keeps a damaged length from causing a huge
        // allocation.
        if (left < n) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n, left -= n;
        return s;
    }
};

}  // namespace

std::string EncodeProfile(const ProfileData& data) {
    std::string s = "TWPF";
    Put16(s, 1);
    Put16(s, 0);
    Put32(s, static_cast<uint32_t>(data.size()));
    for (auto& app : data) {
        Put16(s, static_cast<uint32_t>(app.name.size()));
        s += app.name;
        Put32(s, static_cast<uint32_t>(app.keys.size()));
        for (auto& [key, value] : app.keys) {
            Put16(s, static_cast<uint32_t>(key.size()));
            s += key;
            Put32(s, static_cast<uint32_t>(value.size()));
            s += value;
        }
    }
    // The checksum is computed before Put32 appends to s, so it does not cover itself. Empty data
    // gives 4 + 2 + 2 + 4 + 4 = 16 bytes, the smallest size DecodeProfile accepts.
    Put32(s, Crc32(s.data(), s.size()));
    return s;
}

APIRET DecodeProfile(const std::string& bytes, ProfileData* data) {
    data->clear();
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "TWPF", 4) != 0) return ERROR_BAD_FORMAT;
    Reader r{reinterpret_cast<const unsigned char*>(bytes.data()) + 4, bytes.size() - 4};
    // The version is tested before the minimum size, so a version 1 file cut to 10 bytes counts as
    // damaged and not as a foreign format.
    if (r.U16() != 1) return ERROR_BAD_FORMAT;
    if (bytes.size() < 16) return ERROR_INVALID_DATA;
    uint32_t crc;
    std::memcpy(&crc, bytes.data() + bytes.size() - 4, 4);
    if (crc != Crc32(bytes.data(), bytes.size() - 4)) return ERROR_INVALID_DATA;
    // For an empty profile of 16 bytes, 10 are left after magic and version; taking off 4 leaves
    // 6, just the flags and the application count.
    r.left -= 4;  // the CRC is not content
    r.U16();
    uint32_t apps = r.U32();
    // Testing ok in both loops stops a huge count as soon as the bytes run out.
    for (uint32_t a = 0; a < apps && r.ok; ++a) {
        ProfileApp app;
        app.name = r.Bytes(r.U16());
        uint32_t keys = r.U32();
        for (uint32_t k = 0; k < keys && r.ok; ++k) {
            std::string key = r.Bytes(r.U16());
            std::string value = r.Bytes(r.U32());
            app.keys.emplace_back(std::move(key), std::move(value));
        }
        data->push_back(std::move(app));
    }
    // Bytes left over after the last application are damage too; the partly filled result is
    // dropped so that callers never see half a profile.
    if (!r.ok || r.left != 0) {
        data->clear();
        return ERROR_INVALID_DATA;
    }
    return NO_ERROR;
}

APIRET ReadWholeFile(const std::string& path, std::string* bytes) {
    bytes->clear();
    UniqueFd fd(OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoToApiret(errno);
    char buf[65536];
    for (;;) {
        ssize_t n = ReadFull(fd.Get(), buf, sizeof buf);
        if (n < 0) return ErrnoToApiret(errno);
        bytes->append(buf, static_cast<size_t>(n));
        // A file of exactly 65536 bytes fills the buffer once, and a second read returning 0 ends
        // the loop.
        if (n < static_cast<ssize_t>(sizeof buf)) return NO_ERROR;
    }
}

APIRET WriteFileDurably(const std::string& path, const std::string& bytes) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps writers in different processes apart, the counter those within one.
    // RemoveStaleTemporaries in ProfileStore.cpp parses this name, so the two must change
    // together.
    std::string temp = path + ".new" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    UniqueFd fd(OpenRetry(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.Valid()) return ErrnoToApiret(errno);
    APIRET rc = NO_ERROR;
    // The contents must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (WriteFull(fd.Get(), bytes.data(), bytes.size(), nullptr) != 0 || ::fsync(fd.Get()) != 0)
        rc = ErrnoToApiret(errno);
    // Release keeps the UniqueFd from closing the number a second time. EINTR is no failure
    // because the descriptor is already gone, and an earlier error takes precedence over one from
    // close.
    if (CloseFd(fd.Release()) != 0 && rc == NO_ERROR && errno != EINTR) rc = ErrnoToApiret(errno);
    if (rc == NO_ERROR && ::rename(temp.c_str(), path.c_str()) != 0) rc = ErrnoToApiret(errno);
    if (rc != NO_ERROR) {
        ::unlink(temp.c_str());
        return rc;
    }
    // The rename itself must reach the disk too.
    UniqueFd dir(OpenRetry(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place, so a failure to sync the folder is not reported.
    if (dir.Valid()) ::fsync(dir.Get());
    return NO_ERROR;
}

}  // namespace os2::fs
