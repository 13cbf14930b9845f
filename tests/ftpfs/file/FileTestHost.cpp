/*
 * Turns calls such as open, read and write into request records, sends each to the daemon and
 * unpacks its answer, with a drive X: that maps paths onto a remote base directory. A FileDrive
 * has to exist while a client sends, since it holds the running daemon, the resolver and the
 * handlers. Open fills a FileHandle from the answer; later handle requests copy its two blocks
 * into their records, and several of them store the returned sffsi back, so state passes from one
 * call to the next. The last two functions make and compare test contents.
 */
#include "tests/ftpfs/file/FileTestHost.h"

#include "ftpfs/file/FileRequests.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using namespace skiffd;

uint32_t DriveX::ResolveOnDrive(const std::string& path, ResolvedPath& out) {
    // The length test comes first so that the two index reads stay in range. Resolve turns the
    // nonzero code into 3.
    if (path.size() < 3 || (path[0] != 'X' && path[0] != 'x') || path[1] != ':') return 266;
    std::string rest = path.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    out.host = &host_;
    out.remotePath = base_ + rest;
    // With base "/pub/", "X:\a\b\" becomes "/pub/a/b" and "X:\" becomes "/pub"; the size test
    // keeps a bare "/" from turning into an empty path.
    if (out.remotePath.size() > 1 && out.remotePath.back() == '/') out.remotePath.pop_back();
    return 0;
}

// Both members are built before the body runs, so daemon_ already exists when the resolver and
// handlers are installed.
FileDrive::FileDrive(FileTestHost& host, std::string base) : drive_(host, std::move(base)) {
    SetDirectoryResolver(&drive_);
    InstallFileRequestHandlers();
}

// The body runs before the members are destroyed, so the resolver is cleared while drive_ still
// exists; daemon_, declared after drive_, is then destroyed first.
FileDrive::~FileDrive() { SetDirectoryResolver(nullptr); }

namespace {
// Reads low byte first: 01 02 00 00 gives 513. The caller must make sure that at + 3 is inside the
// vector.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
}  // namespace

uint32_t FileHandle::Size() const { return U32At(sffsi, rec::sffsi::Size); }
uint32_t FileHandle::Position() const { return U32At(sffsi, rec::sffsi::Position); }

ftptest::Answer FileClient::Send(const RequestRecord& record, std::vector<uint8_t> data) {
    auto answer = driver_.Send(record, std::move(data));
    if (!answer) {
        ADD_FAILURE() << "no answer to function " << int(record.Function());
        ftptest::Answer none;
        // The test is already marked failed but goes on running; this nonzero code makes ReadAll
        // and WriteWhole stop instead of taking the silence for success.
        none.record.SetReturnCode(0xFFFF);
        return none;
    }
    return *answer;
}

void FileClient::WriteCdfsd(RequestRecord& record, size_t offset) {
    HandleData cdfsd;
    cdfsd.object = 1;
    cdfsd.pid = DaemonPid();
    cdfsd.Write(record, offset);
}

// The two offsets come from the caller because each function's record has its own layout.
RequestRecord FileClient::Make(uint8_t function, FileHandle& handle, size_t sffsi, size_t sffsd) {
    RequestRecord r = driver_.Make(function);
    std::memcpy(r.data() + sffsi, handle.sffsi.data(), kSffsiSize);
    std::memcpy(r.data() + sffsd, handle.sffsd.data(), kSffsdSize);
    return r;
}

// Runs whatever the return code, so Size() and Position() show what the last kept answer held. The
// sffsd is set only in Open.
void FileClient::Keep(const ftptest::Answer& answer, FileHandle& handle, size_t sffsi) {
    std::memcpy(handle.sffsi.data(), answer.record.data() + sffsi, kSffsiSize);
}

uint16_t FileClient::Open(const std::string& path, uint32_t mode, uint16_t flag, FileHandle& handle,
                          uint16_t* action) {
    namespace f = rec::Open;
    RequestRecord r = driver_.Make(FS_OPEN);
    WriteCdfsd(r, f::Cdfsd);
    r.SetText(f::Path, path);
    r.SetU32(f::Mode, mode);
    r.SetU16(f::Flag, flag);
    ftptest::Answer a = Send(r);
    std::memcpy(handle.sffsi.data(), a.record.data() + f::Sffsi, kSffsiSize);
    std::memcpy(handle.sffsd.data(), a.record.data() + f::Sffsd, kSffsdSize);
    if (action) *action = a.record.U16(f::Action);
    return a.rc();
}

uint16_t FileClient::Read(FileHandle& handle, uint16_t length, std::string& out) {
    namespace f = rec::Read;
    RequestRecord r = Make(FS_READ, handle, f::Sffsi, f::Sffsd);
    r.SetU16(f::Length, length);
    ftptest::Answer a = Send(r);
    Keep(a, handle, f::Sffsi);
    const uint16_t got = a.record.U16(f::Length);
    // The answered length is capped by the data that really came, so the copy can't run past the
    // buffer.
    out.assign(reinterpret_cast<const char*>(a.data.data()), std::min<size_t>(got, a.data.size()));
    return a.rc();
}

uint16_t FileClient::Write(FileHandle& handle, const std::string& bytes, uint16_t* written) {
    namespace f = rec::Write;
    RequestRecord r = Make(FS_WRITE, handle, f::Sffsi, f::Sffsd);
    // The length field has 16 bits, so callers must pass at most 65535 bytes; WriteWhole's chunk
    // type ensures this.
    r.SetU16(f::Length, uint16_t(bytes.size()));
    ftptest::Answer a = Send(r, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    Keep(a, handle, f::Sffsi);
    if (written) *written = a.record.U16(f::Length);
    return a.rc();
}

uint16_t FileClient::Close(FileHandle& handle) {
    namespace f = rec::Close;
    return Send(Make(FS_CLOSE, handle, f::Sffsi, f::Sffsd)).rc();
}

uint16_t FileClient::Commit(FileHandle& handle) {
    namespace f = rec::Commit;
    ftptest::Answer a = Send(Make(FS_COMMIT, handle, f::Sffsi, f::Sffsd));
    Keep(a, handle, f::Sffsi);
    return a.rc();
}

uint16_t FileClient::Seek(FileHandle& handle, int32_t offset, uint16_t type) {
    namespace f = rec::ChgFilePtr;
    RequestRecord r = Make(FS_CHGFILEPTR, handle, f::Sffsi, f::Sffsd);
    r.SetI32(f::Offset, offset);
    r.SetU16(f::Type, type);
    ftptest::Answer a = Send(r);
    Keep(a, handle, f::Sffsi);
    return a.rc();
}

uint16_t FileClient::NewSize(FileHandle& handle, uint32_t size) {
    namespace f = rec::NewSize;
    RequestRecord r = Make(FS_NEWSIZE, handle, f::Sffsi, f::Sffsd);
    r.SetU32(f::Size, size);
    ftptest::Answer a = Send(r);
    Keep(a, handle, f::Sffsi);
    return a.rc();
}

uint16_t FileClient::FileInfo(FileHandle& handle, uint16_t level, uint16_t size, std::vector<uint8_t>& out) {
    namespace f = rec::FileInfo;
    RequestRecord r = Make(FS_FILEINFO, handle, f::Sffsi, f::Sffsd);
    r.SetU16(f::Level, level);
    r.SetU16(f::DataSize, size);
    ftptest::Answer a = Send(r);
    // Cut to the size asked for, or less if the answer carries less. The handle is left as it was.
    out.assign(a.data.begin(), a.data.begin() + std::min<size_t>(size, a.data.size()));
    return a.rc();
}

uint16_t FileClient::PathInfo(const std::string& path, uint16_t level, uint16_t size, std::vector<uint8_t>& out) {
    namespace f = rec::PathInfo;
    RequestRecord r = driver_.Make(FS_PATHINFO);
    WriteCdfsd(r, f::Cdfsd);
    r.SetText(f::Path, path);
    r.SetU16(f::Level, level);
    r.SetU16(f::DataSize, size);
    ftptest::Answer a = Send(r);
    out.assign(a.data.begin(), a.data.begin() + std::min<size_t>(size, a.data.size()));
    return a.rc();
}

uint16_t FileClient::Attribute(const std::string& path, uint16_t& attribute) {
    namespace f = rec::FileAttribute;
    RequestRecord r = driver_.Make(FS_FILEATTRIBUTE);
    WriteCdfsd(r, f::Cdfsd);
    r.SetText(f::Path, path);
    ftptest::Answer a = Send(r);
    attribute = a.record.U16(f::Attribute);
    return a.rc();
}

uint16_t FileClient::ReadAll(FileHandle& handle, std::string& out, uint16_t chunk) {
    out.clear();
    for (;;) {
        std::string piece;
        if (uint16_t rc = Read(handle, chunk, piece)) return rc;
        // An empty successful read marks the end, so a file takes one more request after its last
        // bytes. On an error, out keeps the pieces read so far.
        if (piece.empty()) return 0;
        out += piece;
    }
}

uint16_t FileClient::WriteWhole(const std::string& path, const std::string& content, uint16_t flag, uint16_t chunk) {
    FileHandle handle;
    if (uint16_t rc = Open(path, kWriteOnly, flag, handle)) return rc;
    // chunk must not be 0, or the loop would not advance. 150000 bytes at the default chunk go out
    // as 65535, 65535 and 18930; empty content sends no write at all.
    for (size_t at = 0; at < content.size(); at += chunk) {
        if (uint16_t rc = Write(handle, content.substr(at, chunk))) {
            // The handle is closed here too, but the caller gets the write's error, not the
            // close's.
            Close(handle);
            return rc;
        }
    }
    return Close(handle);
}

std::string Digest(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes from 0x80 up from being sign-extended into the high bits of h.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return std::string(text) + "/" + std::to_string(bytes.size());
}

std::string PatternBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The state must not be 0, since shifts and xors would then yield only zeros; the + 1 gives
    // seed 0 a state of 1. The same seed always gives the same bytes, and a shorter size gives a
    // prefix of a longer one.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x);
    }
    return bytes;
}
