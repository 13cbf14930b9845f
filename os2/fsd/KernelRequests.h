// The requests of the FTP file system's kernel driver, as the FUSE front
// end sends them: each call builds the request record exactly as the kernel
// would, hands it to the daemon through the control channel (DosFSCtl
// 0x9001/0x9002 on the daemon's side) and reads the answer. Every call
// answers the daemon's return code (an OS/2 error number, 0 for success);
// ERROR_NOT_READY (21) when the daemon is gone or does not answer,
// ERROR_INTERRUPT (95) when the FUSE request it serves was interrupted
// (RequestInterrupt.h).
#pragma once
#include "os2/fsdrecord.h"
#include "os2/internal/FsCtlChannel.h"
#include "os2/types.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace os2::fsd {

// What a search or a path query tells about one file or directory: the
// first 22 bytes of a directory entry, and its name in searches.
struct EntryInfo {
    std::string name;
    std::array<uint16_t, 6> dates{};  // creation date, time, last access date, time, last write date, time (FAT)
    uint64_t size = 0;                // files of 4 GiB and more keep their true size
    uint16_t attributes = 0;          // 0x01 read-only, 0x10 directory
    bool IsDirectory() const { return attributes & 0x10; }
    bool IsReadOnly() const { return attributes & 0x01; }
};

// The kernel's part of one open file: the system and the file-system areas
// that go with every request on it, as the daemon last left them.
struct OpenFile {
    std::array<uint8_t, kSffsiSize> sffsi{};
    std::array<uint8_t, kSffsdSize> sffsd{};
    uint16_t action = 0;  // 1 existed, 2 created, 3 replaced
    uint32_t Size() const;
    uint32_t Position() const;
};

// The handle data the daemon gave an attached drive.
struct DriveHandles {
    std::array<uint8_t, kVpfsdSize> vpfsd{};
    std::array<uint8_t, kCdfsdSize> cdfsd{};
};

// Access (low three bits) and flags of FS_OPEN, as the kernel passes them.
enum : uint32_t { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2, kOpenShareDenyNone = 0x40 };
enum : uint16_t {
    kIfExistsFail = 0x00, kIfExistsOpen = 0x01, kIfExistsReplace = 0x02,
    kIfNewFail = 0x00, kIfNewCreate = 0x10,
};
// Seek origins of FS_CHGFILEPTR.
enum : uint16_t { kSeekFromStart = 0, kSeekFromCurrent = 1, kSeekFromEnd = 2 };
// FS_COPY flags.
enum : uint16_t { kCopyReplace = 0x0001, kCopyAppend = 0x0002 };

// The allocation figures of FS_FSINFO level 1.
struct Allocation {
    uint32_t sectorsPerUnit = 0, totalUnits = 0, freeUnits = 0;
    uint16_t bytesPerSector = 0;
};

// FS_READs or FS_WRITEs handed to the daemon as one sequence that it
// serves while the front end does other work (KernelRequests::
// StartReadInOrder, StartWriteInOrder). Dropped
// before it was finished, it gives the rest up and waits for the answer
// being copied into the buffer, so the buffer may go right after.
class PendingSequence {
public:
    PendingSequence() = default;
    PendingSequence(const PendingSequence&) = delete;
    PendingSequence& operator=(const PendingSequence&) = delete;
    ~PendingSequence();

private:
    friend class KernelRequests;
    FsCtlChannel* channel_ = nullptr;
    std::vector<FsRequest> requests_;
    std::vector<FsRequest*> members_;
    FsSequenceRef sequence_;  // null for a sequence served at once (ReadInOrder)
    bool waited_ = false;
};

// The requests of one attached drive. Paths are request paths ("X:\a\b").
// Thread-safe: every call has its own record.
class KernelRequests {
public:
    KernelRequests(FsCtlChannel& channel, const DriveHandles& handles) : channel_(channel), handles_(handles) {}

    // FS_ATTACH flag 0: attaches device ("X:", or "X:\name" for a META
    // drive's sub-host) with the attach parameter; the handles on success.
    static APIRET Attach(FsCtlChannel& channel, const std::string& device, const std::string& parameter,
                         DriveHandles& handles);
    // FS_ATTACH flag 1: detaches the device attached with these handles.
    static APIRET Detach(FsCtlChannel& channel, const std::string& device, const DriveHandles& handles);

    APIRET Open(const std::string& path, uint32_t mode, uint16_t flag, OpenFile& file) const;
    // FS_READ of at most 65535 bytes at the file's position; `got` bytes read.
    APIRET Read(OpenFile& file, uint8_t* buffer, uint16_t length, uint16_t& got) const;
    // `size` bytes at the file's position as FS_READs of at most 65535
    // bytes each, handed to the daemon as one sequence (served in order,
    // one after another, without the front end woken in between). `got`:
    // the bytes read up to the first short answer (the end of the file).
    APIRET ReadInOrder(OpenFile& file, uint8_t* buffer, size_t size, size_t& got) const;
    // ReadInOrder in two halves: the reads are handed in at the file's
    // position now (nullptr when the daemon is gone) and answered into
    // `buffer` meanwhile, and the finish (once per start) waits for them
    // with the current thread's interrupt and updates the file's areas.
    // The file's areas must not be used for other requests in between.
    std::unique_ptr<PendingSequence> StartReadInOrder(const OpenFile& file, uint8_t* buffer, size_t size) const;
    APIRET FinishReadInOrder(PendingSequence& pending, OpenFile& file, size_t& got) const;
    // FS_WRITE of at most 65535 bytes at the file's position.
    APIRET Write(OpenFile& file, const uint8_t* bytes, uint16_t length, uint16_t& written) const;
    // `size` bytes at the file's position as FS_WRITEs of at most 65535
    // bytes each, one sequence as ReadInOrder's. `written`: the bytes the
    // daemon took up to its first failure or short answer; the failure's
    // code when no byte was taken.
    APIRET WriteInOrder(OpenFile& file, const uint8_t* bytes, size_t size, size_t& written) const;
    // WriteInOrder in two halves, as StartReadInOrder: the bytes must stay
    // until the finish. The finish answers the first failure even after
    // bytes were taken (the caller told its program of them already).
    std::unique_ptr<PendingSequence> StartWriteInOrder(const OpenFile& file, const uint8_t* bytes, size_t size) const;
    APIRET FinishWriteInOrder(PendingSequence& pending, OpenFile& file, size_t& written) const;
    // True once the daemon has answered a started sequence (its finish would not wait).
    static bool Answered(const PendingSequence& pending);
    APIRET Seek(OpenFile& file, int32_t offset, uint16_t origin) const;
    APIRET NewSize(OpenFile& file, uint32_t size) const;
    APIRET Commit(OpenFile& file) const;
    APIRET Close(OpenFile& file) const;
    // FS_FILEINFO of an open file (no name).
    APIRET FileInfo(OpenFile& file, EntryInfo& info) const;
    // FS_PATHINFO; 2 or 3 when the file does not exist. The information
    // requests and searches ask at the large-file level (11: 64-bit sizes)
    // and at level 1 from a daemon that does not know it.
    APIRET PathInfo(const std::string& path, EntryInfo& info) const;
    // The whole listing of a directory ("X:\a" or "X:\"): FS_FINDFIRST with
    // "*", FS_FINDNEXT until no more files, FS_FINDCLOSE. "." and ".." are
    // left out. An empty directory answers 0 with no entries.
    APIRET List(const std::string& directory, std::vector<EntryInfo>& entries) const;
    APIRET Delete(const std::string& path) const;
    APIRET MkDir(const std::string& path) const;
    APIRET RmDir(const std::string& path) const;
    APIRET Move(const std::string& source, const std::string& target) const;
    APIRET Copy(const std::string& source, const std::string& target, uint16_t flags) const;
    APIRET FsInfoAllocation(Allocation& allocation) const;
    APIRET FsInfoLabel(std::string& label) const;

private:
    // The records of a read sequence of `size` bytes into `buffer`.
    void BuildReads(PendingSequence& pending, const OpenFile& file, uint8_t* buffer, size_t size) const;
    // The records of a write sequence of `size` bytes from `bytes`.
    void BuildWrites(PendingSequence& pending, const OpenFile& file, const uint8_t* bytes, size_t size) const;
    // What the answered members of a write sequence give: the bytes taken
    // and the first failure (NO_ERROR when every member took all its bytes).
    static APIRET WriteResult(PendingSequence& pending, FsTransactResult result, size_t answered, OpenFile& file,
                              size_t& written);
    // What the answered members of a read sequence give.
    static APIRET ReadResult(PendingSequence& pending, FsTransactResult result, size_t answered, OpenFile& file,
                             size_t& got);
    // `in` and `out`: file bytes handed in and answered without passing
    // through data. `answerSize`: the bytes of the answered data block
    // that come back in data (kNoAnswerData: the answer is all in the record).
    static constexpr size_t kNoAnswerData = 0;
    APIRET Transact(RequestRecord& record, std::vector<uint8_t>& data, std::span<const uint8_t> in = {},
                    std::span<uint8_t> out = {}, size_t answerSize = kDataBufferSize) const;
    static APIRET TransactOn(FsCtlChannel& channel, RequestRecord& record, std::vector<uint8_t>& data,
                             std::span<const uint8_t> in = {}, std::span<uint8_t> out = {},
                             size_t answerSize = kDataBufferSize);
    RequestRecord PathRecord(FsFunction function, size_t cdfsdAt) const;
    // A request whose only argument is a path (FS_DELETE, FS_MKDIR, FS_RMDIR).
    APIRET PathOnly(FsFunction function, size_t cdfsdAt, size_t rootEndAt, size_t pathAt, const std::string& path) const;
    RequestRecord FileRecord(FsFunction function, size_t sffsiAt, size_t sffsdAt, const OpenFile& file) const;
    APIRET CloseOrCommit(FsFunction function, OpenFile& file) const;
    APIRET FileTransact(RequestRecord& record, std::vector<uint8_t>& data, size_t sffsiAt, OpenFile& file,
                        std::span<const uint8_t> in = {}, std::span<uint8_t> out = {},
                        size_t answerSize = kDataBufferSize) const;
    APIRET FindFirst(const std::string& pattern, std::vector<EntryInfo>& entries, std::array<uint8_t, kFsfsdSize>& fsfsd) const;
    APIRET FindNext(std::array<uint8_t, kFsfsdSize>& fsfsd, std::vector<EntryInfo>& entries) const;
    void FindClose(const std::array<uint8_t, kFsfsdSize>& fsfsd) const;

    // The information level to ask at: 11, or 1 once the daemon refused 11.
    uint16_t InfoLevel() const { return largeLevel_->load() ? kLargeLevel : 1; }
    // True (and the large level given up) when the daemon refused it.
    bool LevelRefused(APIRET rc, uint16_t level) const;
    static constexpr uint16_t kLargeLevel = 11;

    FsCtlChannel& channel_;
    DriveHandles handles_;
    std::shared_ptr<std::atomic<bool>> largeLevel_ = std::make_shared<std::atomic<bool>>(true);
};

// Reads the entries of a find buffer (level 1 or 11, no positions) into
// `entries`. False when the buffer is cut short.
bool ParseFindBuffer(const uint8_t* buffer, size_t size, unsigned count, std::vector<EntryInfo>& entries,
                     uint16_t level = 1);

}  // namespace os2::fsd
