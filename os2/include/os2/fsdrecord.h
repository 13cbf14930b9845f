// The 809-byte record of one request of the FTP file system's kernel driver
// and its 65535-byte data buffer: the layout shared by the driver's stand-in
// (the FUSE front end in os2/fsd) and the daemon. Every field is read and
// written at its fixed offset, little-endian, through the accessors here.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace os2::fsd {

// Packed offsets and byte-wise accessors give two programs one view of a request. Code picks the
// offset set that matches the function code at byte 6, then passes those offsets to a
// RequestRecord, which turns bytes into integers or text. The record does not check that an offset
// belongs to its current function, so reading Open's fields from a Read request yields meaningless
// values. The answer goes back in the same bytes, with the return code replacing the function
// code.
constexpr size_t kRecordSize = 809;
// The largest count a uint16_t can hold, so a two-byte length such as Read's at offset 80 can
// describe a full buffer.
constexpr size_t kDataBufferSize = 65535;
// Counts the terminating NUL, so a path has at most 259 characters.
constexpr size_t kPathSize = 260;

// Sizes of the inline file-system structures.
constexpr size_t kCdfsiSize = 265, kCdfsdSize = 8, kVpfsdSize = 36, kSffsiSize = 42, kSffsdSize = 30,
                 kFsfsiSize = 2, kFsfsdSize = 24;

// Function codes (byte at offset 6).
enum FsFunction : uint8_t {
    // The values are wire codes that follow from position, from FS_ATTACH = 0 to FS_WRITE = 26.
    // Inserting or reordering a name renumbers those after it and breaks the agreement with the
    // other side.
    FS_ATTACH = 0, FS_CANCELLOCKREQUEST, FS_CHDIR, FS_CHGFILEPTR, FS_CLOSE, FS_COMMIT, FS_COPY, FS_DELETE,
    FS_FILEATTRIBUTE, FS_FILEINFO, FS_FILELOCKS, FS_FINDCLOSE, FS_FINDFIRST, FS_FINDFROMNAME, FS_FINDNEXT,
    FS_FLUSHBUF, FS_FSINFO, FS_MKDIR, FS_MOVE, FS_NEWSIZE, FS_OPEN, FS_PATHINFO, FS_PROCESSNAME, FS_READ,
    FS_RMDIR, FS_VERIFYUNCNAME, FS_WRITE,
};
// Must be one more than the last code; nothing ties it to the enum at compile time.
constexpr int kFunctionCount = 27;

// Field offsets, per request. Paths are char[260] unless noted.
namespace rec {
// Function and ReturnCode share offset 6. The structure offsets below are relative: add them to
// where the request places the structure, so Read's file position is at 8 + 22 = 30.
constexpr size_t RequestNumber = 0, Info = 2, Function = 6, ReturnCode = 6, Args = 8;
// Offsets inside the structures.
namespace cdfsi { constexpr size_t VolumeHandle = 0, RootEnd = 2, Flags = 4, CurDir = 5; }
namespace sffsi { constexpr size_t DateTimes = 6, Size = 18, Position = 22, Attribute = 41; }
namespace fsfsd { constexpr size_t Attribute = 4, Pid = 8; }

namespace Attach { constexpr size_t Flag = 8, Vpfsd = 10, Cdfsd = 46, DataLength = 54, Device = 56; }
namespace CancelLock { constexpr size_t Sffsi = 8, Sffsd = 50, Range = 80; }
namespace ChDir { constexpr size_t Flag = 8, Cdfsi = 10, Cdfsd = 275, RootEnd = 283, Path = 285; }
namespace ChgFilePtr { constexpr size_t Sffsi = 8, Sffsd = 50, Offset = 80, Type = 84, IoFlag = 86; }
namespace Close { constexpr size_t Type = 8, IoFlag = 10, Sffsi = 12, Sffsd = 54; }
namespace Commit = Close;
namespace Copy { constexpr size_t Flag = 8, Cdfsi = 10, Cdfsd = 275, SourceRootEnd = 283, TargetRootEnd = 285,
                 NameType = 287, Source = 289, Target = 549; }
namespace Delete { constexpr size_t Cdfsi = 8, Cdfsd = 273, RootEnd = 281, Path = 283; }
namespace FileAttribute { constexpr size_t Flag = 8, Cdfsi = 10, Cdfsd = 275, RootEnd = 283, Attribute = 285,
                          Path = 287; }
namespace FileInfo { constexpr size_t Flag = 8, Sffsi = 10, Sffsd = 52, Level = 82, DataSize = 84, IoFlag = 86; }
namespace FileLocks { constexpr size_t Sffsi = 8, Sffsd = 50, Unlock = 80, Lock = 88, Timeout = 96, Flags = 100; }
namespace FindClose { constexpr size_t Fsfsi = 8, Fsfsd = 10; }
namespace FindFirst { constexpr size_t Cdfsi = 8, Cdfsd = 273, RootEnd = 281, Attribute = 283, Fsfsi = 285,
                      Fsfsd = 287, DataSize = 311, Entries = 313, Level = 315, Flags = 317, Path = 323; }
namespace FindFromName { constexpr size_t Fsfsi = 8, Fsfsd = 10, DataSize = 34, Entries = 36, Level = 38,
                         Position = 40, Flags = 44, Name = 50; }
namespace FindNext { constexpr size_t Fsfsi = 8, Fsfsd = 10, DataSize = 34, Entries = 36, Level = 38, Flags = 40; }
namespace FlushBuf { constexpr size_t Volume = 8, Flag = 44; }
namespace FsInfo { constexpr size_t Flag = 8, Vpfsd = 10, DataSize = 46, Level = 48; }
namespace MkDir { constexpr size_t Cdfsi = 8, Cdfsd = 273, RootEnd = 281, Flags = 283, Path = 289; }
namespace Move { constexpr size_t Cdfsi = 8, Cdfsd = 273, SourceRootEnd = 281, TargetRootEnd = 283, Flags = 285,
                 Source = 287, Target = 547; }
namespace NewSize { constexpr size_t Sffsi = 8, Sffsd = 50, Size = 80, IoFlag = 84; }
namespace Open { constexpr size_t Cdfsi = 8, Cdfsd = 273, RootEnd = 281, Sffsi = 283, Sffsd = 325, Mode = 355,
                 Flag = 359, Action = 361, Attribute = 363, GenericFlags = 365, Path = 371; }
namespace PathInfo { constexpr size_t Flag = 8, Cdfsi = 10, Cdfsd = 275, RootEnd = 283, Level = 285,
                     DataSize = 287, Path = 293; }
namespace ProcessName { constexpr size_t Name = 8; }
namespace Read { constexpr size_t Sffsi = 8, Sffsd = 50, Length = 80, IoFlag = 82; }
namespace RmDir = Delete;
namespace VerifyUncName { constexpr size_t Flag = 8, Name = 10; }
namespace Write = Read;
}  // namespace rec

// The fields that end exactly at the record's end, checked at compile time.
static_assert(rec::Copy::Target + kPathSize == kRecordSize);
// Move's target ends at 547 + 260 = 807, two bytes short of the record's end, hence <= here.
static_assert(rec::Move::Target + kPathSize <= kRecordSize);
// Neighbouring structures must touch without padding: 8 + 265 = 273 and 283 + 42 = 325.
static_assert(rec::Open::Cdfsd == rec::Open::Cdfsi + kCdfsiSize && rec::Open::Sffsd == rec::Open::Sffsi + kSffsiSize);
static_assert(rec::FindFirst::Fsfsd == rec::FindFirst::Fsfsi + kFsfsiSize &&
              rec::FindFirst::DataSize == rec::FindFirst::Fsfsd + kFsfsdSize);
static_assert(rec::Attach::Cdfsd == rec::Attach::Vpfsd + kVpfsdSize);
static_assert(rec::Read::Length == rec::Read::Sffsd + kSffsdSize);

// One request record, zero-filled on construction.
class RequestRecord {
public:
    RequestRecord() { bytes_.fill(0); }
    // Copies exactly kRecordSize bytes, so the source must be at least that long; later changes to
    // it do not reach this record.
    explicit RequestRecord(const uint8_t* bytes) { std::memcpy(bytes_.data(), bytes, kRecordSize); }

    // Points into the record itself, so it is valid only as long as the record lives.
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

    // The numeric accessors do not check bounds: the caller must keep off plus the value's width
    // within 809.
    uint8_t U8(size_t off) const { return bytes_[off]; }
    // Built byte by byte, so odd offsets and the host's byte order do not matter: bytes 34 12
    // (hex) give 0x1234.
    uint16_t U16(size_t off) const { return uint16_t(bytes_[off] | bytes_[off + 1] << 8); }
    uint32_t U32(size_t off) const {
        // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
        // overflow into the sign bit.
        return uint32_t(bytes_[off]) | uint32_t(bytes_[off + 1]) << 8 | uint32_t(bytes_[off + 2]) << 16 |
               uint32_t(bytes_[off + 3]) << 24;
    }
    // Reinterprets the same 32 bits, so FF FF FF FF reads as -1.
    int32_t I32(size_t off) const { return int32_t(U32(off)); }
    void SetU8(size_t off, uint8_t v) { bytes_[off] = v; }
    void SetU16(size_t off, uint16_t v) {
        bytes_[off] = uint8_t(v);
        bytes_[off + 1] = uint8_t(v >> 8);
    }
    void SetU32(size_t off, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) bytes_[off + i] = uint8_t(v >> (8 * i));
    }
    void SetI32(size_t off, int32_t v) { SetU32(off, uint32_t(v)); }

    // A NUL-terminated text field of at most size bytes (cut there when it has no NUL).
    std::string Text(size_t off, size_t size = kPathSize) const {
        // Must precede the subtraction below, which would wrap to a huge size for an offset past
        // the end.
        if (off >= kRecordSize) return {};
        size = std::min(size, kRecordSize - off);
        const char* p = reinterpret_cast<const char*>(bytes_.data() + off);
        return std::string(p, strnlen(p, size));
    }
    // Stores text with its NUL; false (field untouched) when it does not fit.
    bool SetText(size_t off, std::string_view text, size_t size = kPathSize) {
        if (off >= kRecordSize) return false;
        // A field near the end shrinks to what is left: at offset 800 only 9 bytes remain, room
        // for 8 characters and the NUL.
        size = std::min(size, kRecordSize - off);
        // An embedded NUL is refused because Text would stop there and return a shorter string.
        if (text.size() + 1 > size || text.find('\0') != std::string_view::npos) return false;
        std::memcpy(bytes_.data() + off, text.data(), text.size());
        // Bytes after the NUL keep their earlier contents.
        bytes_[off + text.size()] = 0;
        return true;
    }

    uint16_t RequestNumber() const { return U16(rec::RequestNumber); }
    uint32_t Info() const { return U32(rec::Info); }
    // Meaningful only until SetReturnCode runs, since both use byte 6.
    uint8_t Function() const { return U8(rec::Function); }
    uint16_t ReturnCode() const { return U16(rec::ReturnCode); }
    // Overwrites bytes 6 and 7, so read Function() first: after code 0 is stored, an FS_OPEN
    // record would read as FS_ATTACH.
    void SetReturnCode(uint16_t rc) { SetU16(rec::ReturnCode, rc); }

private:
    std::array<uint8_t, kRecordSize> bytes_;
};

}  // namespace os2::fsd
