// The information requests: FS_FILEINFO of an open file, FS_PATHINFO and
// FS_FILEATTRIBUTE of a path (from the parent's cached listing).
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/file/FileRequests.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "ftpfs/file/OpenFileHandle.h"
#include "ftpfs/directory/RemotePaths.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>

namespace skiffd {
namespace {

constexpr uint16_t kNotSupported = 50, kBufferOverflow = 111, kInvalidName = 123, kInvalidLevel = 124;
// Level 2 is the level 1 record followed by four bytes for the EA size.
constexpr size_t kLevel1Size = kDirEntryInfoSize, kLevel2Size = kDirEntryInfoSize + 4;

void PutU32(uint8_t* at, uint32_t value) {
    // Writes the low byte first whatever the machine's byte order: 0x1234 is stored as 34 12 00
    // 00.
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// An empty extended-attribute list: only its own length.
uint16_t EmptyEaList(uint8_t* data) {
    // The length counts its own four bytes, so an empty list says 4 and not 0.
    PutU32(data, 4);
    return 0;
}

// Bytes of the information at a level: 1 standard, 2 with the EA size, 11
// standard with 64-bit sizes.
size_t InfoSize(uint16_t level) {
    // Levels other than 1 and the large one get the level 2 size, so callers must refuse unknown
    // levels before asking.
    return level == kInfoLevelLarge ? kDirEntryInfoLargeSize : level == 1 ? kLevel1Size : kLevel2Size;
}

void WriteInfo(const DirEntry& entry, uint16_t level, uint8_t* data) {
    if (level == kInfoLevelLarge) {
        entry.WriteInfoLarge(data);
        return;
    }
    entry.WriteInfo(data);
    // Without this the last four bytes would keep whatever the data buffer held before.
    if (level == 2) PutU32(data + kLevel1Size, 0);
}

// Turns the record's handle and path into a host and a remote path, or returns the code to answer.
// The text is checked before the resolver sees it, and the resolved path again because that is the
// one used towards the server. The caller must keep `out` as long as it uses the host, since
// `out.hold` keeps the host alive.
uint16_t ResolvePath(const RequestRecord& record, size_t cdfsdOffset, size_t pathOffset, ResolvedPath& out) {
    HandleData cdfsd = HandleData::Read(record, cdfsdOffset);
    if (!cdfsd.Check()) return kFileNotReady;
    DirectoryResolver* resolver = CurrentDirectoryResolver();
    if (!resolver) return kFileNotReady;
    if (!IsSafeRemotePath(record.Text(pathOffset))) return kInvalidName;
    if (uint32_t rc = resolver->Resolve(cdfsd, record.Text(pathOffset), out)) return uint16_t(rc);
    return IsSafeRemotePath(out.remotePath) ? 0 : kInvalidName;
}

}  // namespace

uint16_t HandleFileInfo(RequestRecord& record, uint8_t* data) {
    namespace f = rec::FileInfo;
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const uint16_t flag = record.U16(f::Flag), level = record.U16(f::Level);
    // The size the caller claims is capped at the data buffer's own size, so a larger claim cannot
    // pass the level check below on its own.
    const size_t size = std::min<size_t>(record.U16(f::DataSize), kDataBufferSize);
    if (Tracing()) Trace("FS_FILEINFO flag=%i, level=%i, IOflag=%i\n", flag, level, record.U16(f::IoFlag));
    // Flag 1 succeeds with neither the data nor the record touched.
    if (flag == 1) return 0;
    if (level == 3 || level == 4) return EmptyEaList(data);
    if (level != 1 && level != 2 && level != kInfoLevelLarge) return kNotSupported;
    if (size < InfoSize(level)) return kBufferOverflow;
    // The file's own size: it grows with writes and reads past the listing's.
    DirEntry entry = file->info;
    // SetSize(-1) serves as a query here, and its result is the size. A negative result becomes 0,
    // as the cast to unsigned would otherwise turn -1 into an enormous size. The entry is a copy,
    // so the open file's info keeps its old values.
    entry.size = entry.allocatedSize = uint64_t(std::max<int64_t>(file->SetSize(-1), 0));
    WriteInfo(entry, level, data);
    file.UpdateSffsi(record, f::Sffsi);
    if (Tracing()) Trace("FS_FILEINFO: OK\n");
    return 0;
}

uint16_t HandlePathInfo(RequestRecord& record, uint8_t* data) {
    namespace f = rec::PathInfo;
    const uint16_t flag = record.U16(f::Flag), level = record.U16(f::Level);
    const size_t size = std::min<size_t>(record.U16(f::DataSize), kDataBufferSize);
    if (Tracing())
        Trace("FS_PATHINFO flag=%i, level=%i, Path=%s, cbData=%zu\n", flag, level, record.Text(f::Path).c_str(), size);
    // Any flag but 0 is answered before the path is resolved, so such a request succeeds whether
    // or not the path exists.
    if (flag != 0) return 0;
    ResolvedPath resolved;
    // Resolving comes before the level checks, so a bad path is reported ahead of a bad level. An
    // unknown level answers 124 here, but 50 for an open file.
    if (uint16_t rc = ResolvePath(record, f::Cdfsd, f::Path, resolved)) return rc;
    if (level == 3 || level == 4) return EmptyEaList(data);
    if (level != 1 && level != 2 && level != kInfoLevelLarge) return kInvalidLevel;
    if (size < InfoSize(level)) return kBufferOverflow;
    DirEntry entry;
    const int rc = FindFileInfo(resolved.remotePath, *resolved.host, entry);
    if (rc != 0) {
        if (Tracing()) Trace("FS_PATHINFO:   File %s not found \n", resolved.remotePath.c_str());
        return uint16_t(rc);
    }
    WriteInfo(entry, level, data);
    if (Tracing()) Trace("FS_PATHINFO: OK\n");
    return 0;
}

uint16_t HandleFileAttribute(RequestRecord& record, uint8_t*) {
    namespace f = rec::FileAttribute;
    const uint16_t flag = record.U16(f::Flag);
    if (Tracing())
        Trace("FS_FILEATTRIBUTE: flag=%i, name=%s, attr=%i\n", flag, record.Text(f::Path).c_str(),
              record.U16(f::Attribute));
    // Flag 1 succeeds and changes nothing; every other value looks the attribute up.
    if (flag == 1) return 0;
    ResolvedPath resolved;
    if (uint16_t rc = ResolvePath(record, f::Cdfsd, f::Path, resolved)) return rc;
    DirEntry entry;
    const int rc = FindFileInfo(resolved.remotePath, *resolved.host, entry);
    // On failure the record keeps the attribute the caller sent.
    if (rc == 0) record.SetU16(f::Attribute, entry.attributes);
    if (Tracing()) Trace("FS_FILEATTRIBUTE: rc=%i *pAttr=%x\n", rc, entry.attributes);
    return uint16_t(rc);
}

}  // namespace skiffd
