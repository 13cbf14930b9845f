#include "ftpfs/file/FileRequests.h"

#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/file/FileWriters.h"
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "ftpfs/items/Item.h"
#include "ftpfs/file/OpenFileHandle.h"
#include "ftpfs/directory/RemotePaths.h"
#include "ftpfs/requests/RequestHandlers.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>

namespace skiffd {
namespace {

constexpr uint16_t kFileNotFound = 2, kPathNotFound = 3, kAccessDenied = 5, kWriteFault = 29, kSharingViolation = 32,
                   kOpenFailed = 110, kDiskFull = 112, kFileTooLarge = 223,
                   kInvalidName = 123, kNegativeSeek = 131;
constexpr uint32_t kDirectVolumeAccess = 0x8000;  // open mode: the raw volume
constexpr uint64_t kLargestOpenFile = 0xFFFFFFFEull;  // 0xFFFFFFFF stands for "beyond" in the sffsi
constexpr uint16_t kActionExisted = 1, kActionCreated = 2, kActionReplaced = 3;

// Open flag: low four bits for an existing file, high four for an absent one.
constexpr uint16_t kExistingFail = 0, kExistingReplace = 2, kAbsentFail = 0;

bool IsRefusedProbeName(const std::string& name) {
    return name.find("\\A.+,;=[].B") != std::string::npos || name.find("\\WP ROOT. SF") != std::string::npos;
}

// Writes the entry's dates and times and its size into the sffsi; the
// position starts at 0.
void FillSffsi(RequestRecord& record, const DirEntry& entry, int64_t size) {
    const size_t at = rec::Open::Sffsi;
    const uint16_t words[6] = {entry.creationDate, entry.creationTime, entry.accessDate,
                               entry.accessTime,   entry.writeDate,    entry.writeTime};
    for (int i = 0; i < 6; ++i) record.SetU16(at + rec::sffsi::DateTimes + 2 * size_t(i), words[i]);
    record.SetU32(at + rec::sffsi::Size, RecordU32(size));
    record.SetU32(at + rec::sffsi::Position, 0);
    record.SetU8(at + rec::sffsi::Attribute, uint8_t(entry.attributes));
}

// 0 when the parent's listing came whole, so that a name missing from it
// is really absent (a create must not replace a file that a broken listing
// left out); else what the open answers.
uint16_t ListingIsWhole(FileHost& host, const std::string& path) {
    std::shared_ptr<DirCache> cache = host.GetDirCache(ParentDirectoryKey(path));
    if (cache && cache->complete.load() == DirCache::kCompleteUnknown && cache->state.load() != DirCache::kNotLoaded)
        return kAccessDenied;
    uint32_t failure = ListingFailure(cache.get());
    return uint16_t(failure == kPathNotFound ? kAccessDenied : failure);
}

void DropParentListing(FtpFile& file) { file.Host().InvalidateDirCache(ParentDirectoryKey(file.Path())); }

// What a write or write-back that failed answers: a full disk, or a fault.
uint16_t WriteFailure(const FtpFile& file) { return file.DiskFull() ? kDiskFull : kWriteFault; }

}  // namespace

uint16_t HandleOpen(RequestRecord& record, uint8_t*) {
    namespace f = rec::Open;
    const std::string name = record.Text(f::Path);
    const uint32_t mode = record.U32(f::Mode);
    const uint16_t flag = record.U16(f::Flag);
    if (Tracing())
        Trace("FS_OPEN: openmode=%x, openflag=%x, attr=%x, pName=%s\n", mode, flag, record.U16(f::Attribute),
              name.c_str());
    HandleData cdfsd = HandleData::Read(record, f::Cdfsd);
    if (!cdfsd.Check()) return kFileNotReady;
    if (mode & kDirectVolumeAccess) return kAccessDenied;
    if (IsRefusedProbeName(name)) return kOpenFailed;
    // The name goes into FTP command lines: no control characters.
    if (!IsSafeRemotePath(name)) return kInvalidName;
    DirectoryResolver* resolver = CurrentDirectoryResolver();
    if (!resolver) return kFileNotReady;
    ResolvedPath resolved;
    if (uint32_t rc = resolver->Resolve(cdfsd, name, resolved)) return uint16_t(rc);
    auto* host = dynamic_cast<FileHost*>(resolved.host);
    if (!host) return kFileNotReady;
    const std::string& path = resolved.remotePath;
    if (!IsSafeRemotePath(path)) return kInvalidName;

    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return kPathNotFound;
    if (slash > 0) {
        ClearConnectionFailure();
        const int code = host->CheckCwd(path.substr(0, slash));
        if (code < 0) return LastConnectionFailure();  // nothing could be asked
        if (!Is2xx(code)) return kPathNotFound;
    }

    DirEntry entry;
    const int found = FindFileInfo(path, *host, entry);
    // A listing that was refused in a directory that exists: not "not found".
    if (found != 0 && found != kFileNotFound) return found == kPathNotFound ? kAccessDenied : uint16_t(found);
    const bool exists = found == 0;
    if (!exists) {
        if (uint16_t rc = ListingIsWhole(*host, path)) return rc;
    }
    if (exists && entry.IsDirectory()) return kAccessDenied;
    uint16_t action = kActionCreated;
    int64_t size = 0;
    bool sizeKnown = true, replace = true;
    if (exists) {
        if ((flag & 0x0F) == kExistingFail) return kOpenFailed;
        if ((flag & 0x0F) == kExistingReplace) {
            action = kActionReplaced;
        } else {
            // Positions and sizes of an open file travel in 32 bits: a file
            // of 4 GiB and more could be read only in part, never whole.
            if (entry.size > kLargestOpenFile) {
                Trace("FS_OPEN: %s has %llu bytes: files of 4 GiB and more cannot be opened\n", path.c_str(),
                      static_cast<unsigned long long>(entry.size));
                return kFileTooLarge;
            }
            action = kActionExisted;
            size = int64_t(entry.size);
            sizeKnown = false;  // the listing may be out of date
            replace = false;
        }
    } else {
        if ((flag >> 4 & 0x0F) == kAbsentFail) return kFileNotFound;
        entry = DirEntry{};
    }

    // One writer per file: a second one's store would undo the first's.
    const bool writing = (mode & 7) != 0;
    if (writing && !ClaimFileForWriting(host, path)) {
        if (Tracing()) Trace("FS_OPEN: %s is open for writing already\n", path.c_str());
        return kSharingViolation;
    }
    ItemPtr<FtpFile> file =
        MakeItem<FtpFile>(*host, path, int32_t(mode & 7), int32_t(flag & 0x0F), size, sizeKnown, replace);
    if (writing) file->HoldWriterClaim();
    if (exists) file->SetExistsOnServer();
    // Without a connection nothing written could ever reach the server.
    if (!file->HasConnection()) return LastConnectionFailure();
    file->info = entry;
    FillSffsi(record, entry, size);
    HandleData sffsd;
    sffsd.object = file->Id();
    sffsd.pid = DaemonPid();
    sffsd.Write(record, f::Sffsd);
    DropParentListing(*file);
    file.release();  // the handle owns the one reference now
    record.SetU16(f::Action, action);
    return 0;
}

uint16_t HandleRead(RequestRecord& record, uint8_t* data) {
    namespace f = rec::Read;
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const uint16_t wanted = record.U16(f::Length);
    if (Tracing())
        Trace("FS_READ: pLen=%i, IOflag=%i (pos=%lld, fsize=%u)\n", wanted, record.U16(f::IoFlag),
              (long long)file->Position(), record.U32(f::Sffsi + rec::sffsi::Size));
    int got = file->Read(data, wanted);
    if (got < 0) {
        // A transfer that broke off is no end of the file.
        record.SetU16(f::Length, 0);
        return kAccessDenied;
    }
    record.SetU16(f::Length, uint16_t(got));
    file.UpdateSffsi(record, f::Sffsi);
    if (Tracing())
        Trace("FS_READ: Read %i bytes (pos=%lld, fsize=%lld)\n", got, (long long)file->Position(),
              (long long)file->Size());
    return 0;
}

uint16_t HandleWrite(RequestRecord& record, uint8_t* data) {
    namespace f = rec::Write;
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const uint16_t length = record.U16(f::Length);
    if (Tracing())
        Trace("FS_WRITE: pLen=%i, IOflag=%i (pos=%lld, fsize=%u)\n", length, record.U16(f::IoFlag),
              (long long)file->Position(), record.U32(f::Sffsi + rec::sffsi::Size));
    // What a handle opened for reading writes would never be stored.
    if (file->WriteAccess() == 0) return kAccessDenied;
    if (length == 0) return 0;
    int written = file->Write(data, length);
    record.SetU16(f::Length, uint16_t(written > 0 ? written : 0));
    file.UpdateSffsi(record, f::Sffsi);
    if (Tracing())
        Trace("FS_WRITE: Written %i bytes (pos=%lld, fsize=%lld)\n", written, (long long)file->Position(),
              (long long)file->Size());
    return written < 1 ? WriteFailure(*file) : 0;
}

uint16_t HandleClose(RequestRecord& record, uint8_t*) {
    namespace f = rec::Close;
    if (Tracing()) Trace("FS_CLOSE\n");
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return 0;
    // The write-back's result is the close's: lost data must not look saved.
    const int written = file->WriteBack();
    if (file->WriteAccess() != 0) DropParentListing(*file);
    file->ReleaseWriterClaim();  // the next writer finds the file stored
    file.ReleaseHandle();
    return written == 0 ? 0 : WriteFailure(*file);
}

uint16_t HandleCommit(RequestRecord& record, uint8_t*) {
    namespace f = rec::Commit;
    if (Tracing()) Trace("FS_COMMIT\n");
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const int written = file->WriteBack();
    if (file->WriteAccess() != 0) DropParentListing(*file);
    file.UpdateSffsi(record, f::Sffsi);
    return written == 0 ? 0 : WriteFailure(*file);
}

uint16_t HandleChgFilePtr(RequestRecord& record, uint8_t*) {
    namespace f = rec::ChgFilePtr;
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const int32_t offset = record.I32(f::Offset);
    const uint16_t type = record.U16(f::Type);
    if (Tracing()) Trace("FS_CHGFILEPTR: offset=%i, type=%i\n", offset, type);
    int64_t position = offset;
    if (type == 1) {
        position = file->Position() + offset;
    } else if (type == 2) {
        // The end must be the true one, not the listing's hint.
        if (file->SeekToEnd() < 0) return kAccessDenied;
        position = file->Position() + offset;
    }
    if (position < 0) return kNegativeSeek;
    file->SetPosition(position);
    file.UpdateSffsi(record, f::Sffsi);
    if (Tracing()) Trace("FS_CHGFILEPTR: moved to %lld (fsize=%lld)\n", (long long)position, (long long)file->Size());
    return 0;
}

uint16_t HandleNewSize(RequestRecord& record, uint8_t*) {
    namespace f = rec::NewSize;
    OpenFileHandle file(record, f::Sffsd);
    if (file.Error()) return file.Error();
    const uint32_t size = record.U32(f::Size);
    if (Tracing()) Trace("FS_NEWSIZE: len=%u IOflag=%i\n", size, record.U16(f::IoFlag));
    if (file->WriteAccess() == 0) return kAccessDenied;
    const int64_t result = file->SetSize(int64_t(size));
    file.UpdateSffsi(record, f::Sffsi);
    return result < 0 ? WriteFailure(*file) : 0;
}

// An open whose caller had given up: the file is closed unchanged.
void UndoOpen(RequestRecord& record, uint8_t*) {
    OpenFileHandle file(record, rec::Open::Sffsd);
    if (file.Error()) return;
    if (Tracing()) Trace("FS_OPEN: given up by its caller, closing %s\n", file->Path().c_str());
    file->ForgetChanges();
    file.ReleaseHandle();
}

void InstallFileRequestHandlers() {
    SetUnansweredHandler(FS_OPEN, UndoOpen);
    SetRequestHandler(FS_OPEN, HandleOpen);
    SetRequestHandler(FS_READ, HandleRead);
    SetRequestHandler(FS_WRITE, HandleWrite);
    SetRequestHandler(FS_CLOSE, HandleClose);
    SetRequestHandler(FS_COMMIT, HandleCommit);
    SetRequestHandler(FS_CHGFILEPTR, HandleChgFilePtr);
    SetRequestHandler(FS_NEWSIZE, HandleNewSize);
    SetRequestHandler(FS_FILEINFO, HandleFileInfo);
    SetRequestHandler(FS_PATHINFO, HandlePathInfo);
    SetRequestHandler(FS_FILEATTRIBUTE, HandleFileAttribute);
}

}  // namespace skiffd
