/*
 * Turns calls on files, paths and the volume into fixed-size request records, sends them to the
 * daemon over an FsCtlChannel and takes the results from the answered record and its data buffer.
 * The handle areas the daemon fills at attach and open are kept as raw bytes and copied into later
 * records. A file's system area is refreshed from the answers, so the next request on that file
 * must be built from the refreshed copy. Large transfers are cut into sequences of records, run in
 * one call or started now and finished later through a PendingSequence.
 */
#include "os2/fsd/KernelRequests.h"

#include "os2/fsd/RequestInterrupt.h"
#include "os2/dosfsctl.h"
#include "os2/errors.h"

#include <atomic>
#include <cassert>

namespace os2::fsd {
namespace {

// Records are copied whole by kRecordSize and transfers are cut by kDataBufferSize, so the build
// must stop if either differs from the channel's own sizes.
static_assert(kRecordSize == FS_REQUEST_RECORD_SIZE && kDataBufferSize == FS_REQUEST_DATA_SIZE);

constexpr uint16_t kNoRootEnd = 0xFFFF;   // the path does not use a current directory
constexpr uint16_t kFinalClose = 2;       // the last close of the handle
constexpr uint16_t kAllEntries = 0x0037;  // read-only, hidden, system, directory, archive
constexpr size_t kInfoSize = 22;          // dates, size, allocated size, attribute
constexpr size_t kLargeInfoSize = 32;     // the same at the large-file level: u64 sizes, u32 attribute

// Atomic because several threads may build records at once. The first record gets 1, and after
// 65535 the count wraps to 0, so a number is not unique for the life of the process.
std::atomic<uint16_t> g_requestNumber{0};  // numbers the records of this process

// Built byte by byte because the fields may lie at odd addresses: in a find buffer each entry
// starts right after a name of varying length.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift; a plain int shifted by 24 would reach the
// sign bit.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Needs kInfoSize readable bytes at p and checks nothing itself; the callers compare the answer's
// size first. The allocated size at offset 16 is skipped.
void ReadInfo(const uint8_t* p, EntryInfo& info) {
    for (size_t i = 0; i < 6; ++i) info.dates[i] = Le16(p + 2 * i);
    info.size = Le32(p + 12);
    info.attributes = Le16(p + 20);
}

// The size is joined from two halves: a low half of 0 and a high half of 1 give 4294967296 bytes.
// The allocated size at offsets 20 to 27 is skipped, and only the low 16 bits of the attribute are
// kept.
void ReadLargeInfo(const uint8_t* p, EntryInfo& info) {
    for (size_t i = 0; i < 6; ++i) info.dates[i] = Le16(p + 2 * i);
    info.size = uint64_t(Le32(p + 12)) | uint64_t(Le32(p + 16)) << 32;
    info.attributes = uint16_t(Le32(p + 28));
}

// Gives both the size asked for and the smallest answer accepted, so it must agree with the layout
// ReadInfoAt picks for the same level.
size_t InfoSizeOf(uint16_t level) { return level == 11 ? kLargeInfoSize : kInfoSize; }

void ReadInfoAt(uint16_t level, const uint8_t* p, EntryInfo& info) {
    level == 11 ? ReadLargeInfo(p, info) : ReadInfo(p, info);
}

void Put(RequestRecord& record, size_t at, const uint8_t* bytes, size_t size) {
    std::memcpy(record.data() + at, bytes, size);
}

template <size_t N>
void Take(const RequestRecord& record, size_t at, std::array<uint8_t, N>& out) {
    std::memcpy(out.data(), record.data() + at, N);
}

}  // namespace

// Size and position are decoded from the system area on each call, so they are as fresh as the
// last answer copied into it. Both are 32-bit.
uint32_t OpenFile::Size() const { return Le32(sffsi.data() + rec::sffsi::Size); }
uint32_t OpenFile::Position() const { return Le32(sffsi.data() + rec::sffsi::Position); }

// Runs one request and returns either the daemon's return code or, if no answer came,
// ERROR_INTERRUPT or ERROR_NOT_READY. The in and out spans refer to the caller's own memory, which
// must stay valid for the call; other payload travels in data, which is input before the call and
// answer after it.
APIRET KernelRequests::TransactOn(FsCtlChannel& channel, RequestRecord& record, std::vector<uint8_t>& data,
                                  std::span<const uint8_t> in, std::span<uint8_t> out, size_t answerSize) {
    FsRequest request;
    request.answerSize = answerSize;
    std::memcpy(request.record, record.data(), kRecordSize);
    request.data = std::move(data);
    request.in = in;
    request.out = out;
    FsTransactResult result = channel.Transact(request, 0, RequestInterrupt::Current());
    if (result != FsTransactResult::Answered) {
        // The vector was moved into the request, so it is handed back on this path too. The record
        // is left as the caller built it, which FileTransact relies on when it copies the system
        // area back.
        data = std::move(request.data);
        return result == FsTransactResult::Interrupted ? ERROR_INTERRUPT : ERROR_NOT_READY;
    }
    std::memcpy(record.data(), request.record, kRecordSize);
    data = std::move(request.data);
    return record.ReturnCode();
}

APIRET KernelRequests::Transact(RequestRecord& record, std::vector<uint8_t>& data, std::span<const uint8_t> in,
                                std::span<uint8_t> out, size_t answerSize) const {
    return TransactOn(channel_, record, data, in, out, answerSize);
}

static RequestRecord NewRecord(FsFunction function) {
    RequestRecord record;
    record.SetU16(rec::RequestNumber, ++g_requestNumber);
    record.SetU8(rec::Function, function);
    return record;
}

// Starts a record for a function that names its target by path. The offset is a parameter because
// the handle area sits at a place that depends on the function's layout.
RequestRecord KernelRequests::PathRecord(FsFunction function, size_t cdfsdAt) const {
    RequestRecord record = NewRecord(function);
    Put(record, cdfsdAt, handles_.cdfsd.data(), kCdfsdSize);
    return record;
}

// Starts a record for a function on an open file, with both of its handle areas. They are copies:
// what the daemon changes reaches the file only when FileTransact or a result method copies it
// back.
RequestRecord KernelRequests::FileRecord(FsFunction function, size_t sffsiAt, size_t sffsdAt, const OpenFile& file) const {
    RequestRecord record = NewRecord(function);
    Put(record, sffsiAt, file.sffsi.data(), kSffsiSize);
    Put(record, sffsdAt, file.sffsd.data(), kSffsdSize);
    return record;
}

APIRET KernelRequests::FileTransact(RequestRecord& record, std::vector<uint8_t>& data, size_t sffsiAt,
                                    OpenFile& file, std::span<const uint8_t> in, std::span<uint8_t> out,
                                    size_t answerSize) const {
    // The code is held back rather than returned at once, because the system area must be taken
    // over after a failed request as well.
    APIRET rc = Transact(record, data, in, out, answerSize);
    // The daemon keeps the size and the position in the system area after
    // every request (a request that was not answered left it as it was).
    Take(record, sffsiAt, file.sffsi);
    return rc;
}

APIRET KernelRequests::Attach(FsCtlChannel& channel, const std::string& device, const std::string& parameter,
                              DriveHandles& handles) {
    namespace f = rec::Attach;
    RequestRecord record = NewRecord(FS_ATTACH);
    // Attach and Detach send the same function; flag 0 attaches and flag 1 detaches.
    record.SetU16(f::Flag, 0);
    // The parameter must fit together with its terminator, and a zero byte inside it would end the
    // text before the length sent with it. Ten characters are sent as a DataLength of 11.
    if (parameter.size() + 1 > kDataBufferSize || parameter.find('\0') != std::string::npos) return ERROR_INVALID_PARAMETER;
    if (!record.SetText(f::Device, device, kRecordSize - f::Device)) return ERROR_INVALID_PARAMETER;
    record.SetU16(f::DataLength, uint16_t(parameter.size() + 1));
    std::vector<uint8_t> data(parameter.begin(), parameter.end());
    data.push_back(0);
    APIRET rc = TransactOn(channel, record, data, {}, {}, kNoAnswerData);
    // The handles are written only on success, so a failed attach leaves the caller's as they
    // were.
    if (rc == NO_ERROR) {
        Take(record, f::Vpfsd, handles.vpfsd);
        Take(record, f::Cdfsd, handles.cdfsd);
    }
    return rc;
}

APIRET KernelRequests::Detach(FsCtlChannel& channel, const std::string& device, const DriveHandles& handles) {
    namespace f = rec::Attach;
    RequestRecord record = NewRecord(FS_ATTACH);
    record.SetU16(f::Flag, 1);
    if (!record.SetText(f::Device, device, kRecordSize - f::Device)) return ERROR_INVALID_PARAMETER;
    // The daemon gets back the areas Attach stored, so the handles must come from a successful
    // attach.
    Put(record, f::Vpfsd, handles.vpfsd.data(), kVpfsdSize);
    Put(record, f::Cdfsd, handles.cdfsd.data(), kCdfsdSize);
    std::vector<uint8_t> data;
    return TransactOn(channel, record, data, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::Open(const std::string& path, uint32_t mode, uint16_t flag, OpenFile& file) const {
    namespace f = rec::Open;
    RequestRecord record = PathRecord(FS_OPEN, f::Cdfsd);
    record.SetU16(f::RootEnd, kNoRootEnd);
    record.SetU32(f::Mode, mode);
    record.SetU16(f::Flag, flag);
    // A path that does not fit its field is refused here, before anything is sent.
    if (!record.SetText(f::Path, path)) return ERROR_FILENAME_EXCED_RANGE;
    std::vector<uint8_t> data;
    APIRET rc = Transact(record, data, {}, {}, kNoAnswerData);
    // The file's areas are filled only when the open succeeds; after a failure the OpenFile must
    // not be used for further requests.
    if (rc == NO_ERROR) {
        Take(record, f::Sffsi, file.sffsi);
        Take(record, f::Sffsd, file.sffsd);
        file.action = record.U16(f::Action);
    }
    return rc;
}

APIRET KernelRequests::Read(OpenFile& file, uint8_t* buffer, uint16_t length, uint16_t& got) const {
    namespace f = rec::Read;
    RequestRecord record = FileRecord(FS_READ, f::Sffsi, f::Sffsd, file);
    record.SetU16(f::Length, length);
    std::vector<uint8_t> none;
    got = 0;
    // The daemon's answer lands in the caller's buffer itself.
    APIRET rc = FileTransact(record, none, f::Sffsi, file, {}, std::span<uint8_t>(buffer, length));
    if (rc != NO_ERROR) return rc;
    // The daemon reports the count in the Length field that carried the request. It is capped at
    // the length asked for, so callers can trust it as an index into their buffer. A count below
    // the length is a short read, not an error.
    got = std::min<uint16_t>(record.U16(f::Length), length);
    return NO_ERROR;
}

PendingSequence::~PendingSequence() {
    // There is nothing to end if the sequence was never started, as in the synchronous calls, or
    // if a Finish method has already waited for it.
    if (!sequence_ || waited_) return;
    // Nobody waits for it any more: the daemon stops, and its copies into
    // the buffers end before they go.
    channel_->GiveUp(*sequence_);
    size_t answered = 0;
    // This wait is given no interrupt, unlike those in the Finish methods, because the requests
    // and the caller's buffer may be freed as soon as the destructor returns.
    channel_->WaitInOrder(*sequence_, answered, 0);
}

// Prepares the records of one large read without sending them. All of them carry the same copy of
// the file's system area, since none has been answered yet. The buffer must outlive the sequence.
void KernelRequests::BuildReads(PendingSequence& pending, const OpenFile& file, uint8_t* buffer, size_t size) const {
    namespace f = rec::Read;
    // Rounds up, so the last request takes the remainder: a size of kDataBufferSize + 1 gives two
    // requests, the second for 1 byte.
    const size_t count = (size + kDataBufferSize - 1) / kDataBufferSize;
    pending.channel_ = &channel_;
    // Created at full length at once, because members_ keeps pointers to its elements; growing the
    // vector later would leave them dangling.
    pending.requests_ = std::vector<FsRequest>(count);
    pending.members_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t length = std::min(size - i * kDataBufferSize, kDataBufferSize);
        RequestRecord record = FileRecord(FS_READ, f::Sffsi, f::Sffsd, file);
        record.SetU16(f::Length, uint16_t(length));
        std::memcpy(pending.requests_[i].record, record.data(), kRecordSize);
        // The daemon's answers land in the caller's buffer themselves.
        pending.requests_[i].out = std::span<uint8_t>(buffer + i * kDataBufferSize, length);
        pending.members_[i] = &pending.requests_[i];
    }
}

// Evaluates the answers in order. The first one with an error ends the count and its code is
// returned, with got holding the bytes before it.
APIRET KernelRequests::ReadResult(PendingSequence& pending, FsTransactResult result, size_t answered, OpenFile& file,
                                  size_t& got) {
    namespace f = rec::Read;
    got = 0;
    auto& requests = pending.requests_;
    // The daemon keeps the position after every answer: the last one holds it.
    if (answered) std::memcpy(file.sffsi.data(), requests[answered - 1].record + f::Sffsi, kSffsiSize);
    bool ended = false;
    for (size_t i = 0; i < answered; ++i) {
        RequestRecord record(requests[i].record);
        if (record.ReturnCode() != NO_ERROR) return record.ReturnCode();
        const size_t length = requests[i].out.size();
        const size_t n = std::min<size_t>(record.U16(f::Length), length);
        // Bytes count only up to the first short answer, because anything after it would leave a
        // gap in the buffer. With three requests answered in full, with 100 bytes and with 0, got
        // is kDataBufferSize + 100.
        if (!ended) got += n;
        ended = ended || n < length;
    }
    // Checked after the answers, so a code from the daemon takes precedence over an interrupt, and
    // got is already set for the part that was answered before the sequence broke off.
    if (result != FsTransactResult::Answered) return result == FsTransactResult::Interrupted ? ERROR_INTERRUPT : ERROR_NOT_READY;
    return NO_ERROR;
}

APIRET KernelRequests::ReadInOrder(OpenFile& file, uint8_t* buffer, size_t size, size_t& got) const {
    got = 0;
    PendingSequence pending;
    BuildReads(pending, file, buffer, size);
    size_t answered = 0;
    FsTransactResult result = channel_.TransactInOrder(pending.members_, answered, 0, RequestInterrupt::Current());
    return ReadResult(pending, result, answered, file, got);
}

// Sends the reads and returns without waiting. A null result means that nothing is under way,
// either because size is 0 or because the channel did not start the sequence. The file is not
// changed until FinishReadInOrder, and the buffer must stay in place until then or until the
// returned object is destroyed.
std::unique_ptr<PendingSequence> KernelRequests::StartReadInOrder(const OpenFile& file, uint8_t* buffer,
                                                              size_t size) const {
    if (size == 0) return nullptr;
    auto pending = std::make_unique<PendingSequence>();
    BuildReads(*pending, file, buffer, size);
    pending->sequence_ = channel_.StartInOrder(pending->members_);
    if (!pending->sequence_) return nullptr;
    return pending;
}

APIRET KernelRequests::FinishReadInOrder(PendingSequence& pending, OpenFile& file, size_t& got) const {
    // A sequence is finished once, and only after a successful start.
    assert(pending.sequence_ && !pending.waited_);
    size_t answered = 0;
    FsTransactResult result = channel_.WaitInOrder(*pending.sequence_, answered, 0, RequestInterrupt::Current());
    // Set whatever the result was, so that the destructor does not give up and wait for the same
    // sequence again.
    pending.waited_ = true;
    return ReadResult(pending, result, answered, file, got);
}

APIRET KernelRequests::Write(OpenFile& file, const uint8_t* bytes, uint16_t length, uint16_t& written) const {
    namespace f = rec::Write;
    RequestRecord record = FileRecord(FS_WRITE, f::Sffsi, f::Sffsd, file);
    record.SetU16(f::Length, length);
    std::vector<uint8_t> none;
    written = 0;
    APIRET rc = FileTransact(record, none, f::Sffsi, file, std::span<const uint8_t>(bytes, length), {}, kNoAnswerData);
    // On an error written stays 0, whatever the record's Length field holds.
    if (rc == NO_ERROR) written = std::min<uint16_t>(record.U16(f::Length), length);
    return rc;
}

// The counterpart of BuildReads, with the bytes attached as input. They are not copied here, so
// the caller must neither free nor change them until the sequence has ended.
void KernelRequests::BuildWrites(PendingSequence& pending, const OpenFile& file, const uint8_t* bytes,
                                 size_t size) const {
    namespace f = rec::Write;
    const size_t count = (size + kDataBufferSize - 1) / kDataBufferSize;
    pending.channel_ = &channel_;
    pending.requests_ = std::vector<FsRequest>(count);
    pending.members_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t length = std::min(size - i * kDataBufferSize, kDataBufferSize);
        RequestRecord record = FileRecord(FS_WRITE, f::Sffsi, f::Sffsd, file);
        record.SetU16(f::Length, uint16_t(length));
        std::memcpy(pending.requests_[i].record, record.data(), kRecordSize);
        // The daemon takes the bytes from the caller's buffer itself.
        pending.requests_[i].in = std::span<const uint8_t>(bytes + i * kDataBufferSize, length);
        pending.members_[i] = &pending.requests_[i];
    }
}

// Unlike ReadResult, it treats a short answer as an error, after adding its bytes to written.
// Callers that get an error must therefore still look at written.
APIRET KernelRequests::WriteResult(PendingSequence& pending, FsTransactResult result, size_t answered,
                                   OpenFile& file, size_t& written) {
    namespace f = rec::Write;
    written = 0;
    auto& requests = pending.requests_;
    if (answered) std::memcpy(file.sffsi.data(), requests[answered - 1].record + f::Sffsi, kSffsiSize);
    for (size_t i = 0; i < answered; ++i) {
        RequestRecord record(requests[i].record);
        if (record.ReturnCode() != NO_ERROR) return record.ReturnCode();
        const size_t length = requests[i].in.size();
        const size_t n = std::min<size_t>(record.U16(f::Length), length);
        written += n;
        // The daemon answers a write it cannot take whole with an error;
        // a short answer would leave what follows out of place.
        if (n < length) return ERROR_WRITE_FAULT;
    }
    if (result != FsTransactResult::Answered) return result == FsTransactResult::Interrupted ? ERROR_INTERRUPT : ERROR_NOT_READY;
    return NO_ERROR;
}

APIRET KernelRequests::WriteInOrder(OpenFile& file, const uint8_t* bytes, size_t size, size_t& written) const {
    written = 0;
    if (size == 0) return NO_ERROR;
    PendingSequence pending;
    BuildWrites(pending, file, bytes, size);
    size_t answered = 0;
    FsTransactResult result = channel_.TransactInOrder(pending.members_, answered, 0, RequestInterrupt::Current());
    APIRET rc = WriteResult(pending, result, answered, file, written);
    // A partial write is reported as success with a smaller count. If the first record is taken
    // and the second fails, the caller gets NO_ERROR and written equal to kDataBufferSize; the
    // error itself is returned only when no byte was written.
    return written ? NO_ERROR : rc;
}

std::unique_ptr<PendingSequence> KernelRequests::StartWriteInOrder(const OpenFile& file, const uint8_t* bytes,
                                                                   size_t size) const {
    if (size == 0) return nullptr;
    auto pending = std::make_unique<PendingSequence>();
    BuildWrites(*pending, file, bytes, size);
    pending->sequence_ = channel_.StartInOrder(pending->members_);
    if (!pending->sequence_) return nullptr;
    return pending;
}

// Lets a caller ask about the progress before it calls a Finish method. It is false for a sequence
// that was not started.
bool KernelRequests::Answered(const PendingSequence& pending) {
    return pending.sequence_ && FsCtlChannel::IsAnswered(*pending.sequence_);
}

// Returns the error even when some bytes were written, which WriteInOrder does not, so the caller
// must check both results.
APIRET KernelRequests::FinishWriteInOrder(PendingSequence& pending, OpenFile& file, size_t& written) const {
    assert(pending.sequence_ && !pending.waited_);
    size_t answered = 0;
    FsTransactResult result = channel_.WaitInOrder(*pending.sequence_, answered, 0, RequestInterrupt::Current());
    pending.waited_ = true;
    return WriteResult(pending, result, answered, file, written);
}

// The new position is not returned; it arrives in the file's system area and is read with
// Position(). The offset is signed, so a seek can go backwards.
APIRET KernelRequests::Seek(OpenFile& file, int32_t offset, uint16_t origin) const {
    namespace f = rec::ChgFilePtr;
    RequestRecord record = FileRecord(FS_CHGFILEPTR, f::Sffsi, f::Sffsd, file);
    record.SetI32(f::Offset, offset);
    record.SetU16(f::Type, origin);
    std::vector<uint8_t> data;
    return FileTransact(record, data, f::Sffsi, file, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::NewSize(OpenFile& file, uint32_t size) const {
    namespace f = rec::NewSize;
    RequestRecord record = FileRecord(FS_NEWSIZE, f::Sffsi, f::Sffsd, file);
    record.SetU32(f::Size, size);
    std::vector<uint8_t> data;
    return FileTransact(record, data, f::Sffsi, file, {}, {}, kNoAnswerData);
}

// FS_COMMIT and FS_CLOSE share one layout.
APIRET KernelRequests::CloseOrCommit(FsFunction function, OpenFile& file) const {
    namespace f = rec::Close;
    RequestRecord record = FileRecord(function, f::Sffsi, f::Sffsd, file);
    record.SetU16(f::Type, kFinalClose);
    std::vector<uint8_t> data;
    return FileTransact(record, data, f::Sffsi, file, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::Commit(OpenFile& file) const { return CloseOrCommit(FS_COMMIT, file); }
APIRET KernelRequests::Close(OpenFile& file) const { return CloseOrCommit(FS_CLOSE, file); }

// Tells the caller to repeat its query because the daemon does not know the large-file level. The
// flag is cleared for later queries too. Errors at any other level are not taken as a refusal,
// which keeps the retry loops from repeating on them.
bool KernelRequests::LevelRefused(APIRET rc, uint16_t level) const {
    if (level != kLargeLevel || (rc != ERROR_INVALID_LEVEL && rc != ERROR_NOT_SUPPORTED)) return false;
    largeLevel_->store(false);
    return true;
}

APIRET KernelRequests::FileInfo(OpenFile& file, EntryInfo& info) const {
    namespace f = rec::FileInfo;
    for (;;) {
        const uint16_t level = InfoLevel();
        // Built anew on each pass, because the answer to a refused query has overwritten the
        // record and may have refreshed the file's system area.
        RequestRecord record = FileRecord(FS_FILEINFO, f::Sffsi, f::Sffsd, file);
        record.SetU16(f::Flag, 0);
        record.SetU16(f::Level, level);
        record.SetU16(f::DataSize, uint16_t(InfoSizeOf(level)));
        std::vector<uint8_t> data;
        APIRET rc = FileTransact(record, data, f::Sffsi, file, {}, {}, InfoSizeOf(level));
        if (LevelRefused(rc, level)) continue;
        if (rc == NO_ERROR) {
            // ReadInfoAt does no bounds checks, so a shorter answer has to be turned away here.
            if (data.size() < InfoSizeOf(level)) return ERROR_READ_FAULT;
            ReadInfoAt(level, data.data(), info);
        }
        return rc;
    }
}

APIRET KernelRequests::PathInfo(const std::string& path, EntryInfo& info) const {
    namespace f = rec::PathInfo;
    for (;;) {
        const uint16_t level = InfoLevel();
        RequestRecord record = PathRecord(FS_PATHINFO, f::Cdfsd);
        record.SetU16(f::Flag, 0);
        record.SetU16(f::RootEnd, kNoRootEnd);
        record.SetU16(f::Level, level);
        record.SetU16(f::DataSize, uint16_t(InfoSizeOf(level)));
        if (!record.SetText(f::Path, path)) return ERROR_FILENAME_EXCED_RANGE;
        std::vector<uint8_t> data;
        APIRET rc = Transact(record, data, {}, {}, InfoSizeOf(level));
        if (LevelRefused(rc, level)) continue;
        if (rc == NO_ERROR) {
            if (data.size() < InfoSizeOf(level)) return ERROR_READ_FAULT;
            ReadInfoAt(level, data.data(), info);
        }
        return rc;
    }
}

// Splits a search answer into entries, each made of the info block, a length byte, the name and
// one closing byte. With the 22-byte block, the name "A.TXT" takes 22 + 1 + 5 + 1 = 29 bytes. New
// entries are appended, and those read before a malformed one stay in the list when the result is
// false.
bool ParseFindBuffer(const uint8_t* buffer, size_t size, unsigned count, std::vector<EntryInfo>& entries,
                     uint16_t level) {
    const size_t infoSize = InfoSizeOf(level);
    size_t at = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The block and its length byte must be inside the buffer before they are read; the second
        // check covers the name, whose length is known only then.
        if (at + infoSize + 1 > size) return false;
        EntryInfo info;
        ReadInfoAt(level, buffer + at, info);
        size_t length = buffer[at + infoSize];
        at += infoSize + 1;
        if (at + length + 1 > size) return false;
        info.name.assign(reinterpret_cast<const char*>(buffer + at), length);
        at += length + 1;
        // The two directory links are dropped here, so a search can succeed and still add nothing.
        if (info.name != "." && info.name != "..") entries.push_back(std::move(info));
    }
    return true;
}

APIRET KernelRequests::FindFirst(const std::string& pattern, std::vector<EntryInfo>& entries,
                                 std::array<uint8_t, kFsfsdSize>& fsfsd) const {
    namespace f = rec::FindFirst;
    RequestRecord record = PathRecord(FS_FINDFIRST, f::Cdfsd);
    record.SetU16(f::RootEnd, kNoRootEnd);
    record.SetU16(f::Attribute, kAllEntries);
    record.SetU16(f::DataSize, uint16_t(kDataBufferSize));
    // The highest count the field can hold, so that the buffer size limits the answer. The daemon
    // puts the number of entries it returned in the same field.
    record.SetU16(f::Entries, 0xFFFF);
    record.SetU16(f::Flags, 0);
    if (!record.SetText(f::Path, pattern)) return ERROR_FILENAME_EXCED_RANGE;
    for (;;) {
        const uint16_t level = InfoLevel();
        // Each try works on a copy, since the answer overwrites the record and a refused level
        // needs the original again.
        RequestRecord asked = record;
        asked.SetU16(f::Level, level);
        std::vector<uint8_t> data;
        APIRET rc = Transact(asked, data);
        if (LevelRefused(rc, level)) continue;
        if (rc != NO_ERROR) return rc;
        // Holds the state of the search, which FindNext and FindClose must send back.
        Take(asked, f::Fsfsd, fsfsd);
        if (!ParseFindBuffer(data.data(), data.size(), asked.U16(f::Entries), entries, level)) return ERROR_READ_FAULT;
        return NO_ERROR;
    }
}

APIRET KernelRequests::FindNext(std::array<uint8_t, kFsfsdSize>& fsfsd, std::vector<EntryInfo>& entries) const {
    namespace f = rec::FindNext;
    RequestRecord record = NewRecord(FS_FINDNEXT);
    Put(record, f::Fsfsd, fsfsd.data(), kFsfsdSize);
    record.SetU16(f::DataSize, uint16_t(kDataBufferSize));
    record.SetU16(f::Entries, 0xFFFF);
    const uint16_t level = InfoLevel();  // the level the search began with
    record.SetU16(f::Level, level);
    record.SetU16(f::Flags, 0);
    std::vector<uint8_t> data;
    APIRET rc = Transact(record, data);
    if (rc != NO_ERROR) return rc;
    if (!ParseFindBuffer(data.data(), data.size(), record.U16(f::Entries), entries, level)) return ERROR_READ_FAULT;
    return NO_ERROR;
}

void KernelRequests::FindClose(const std::array<uint8_t, kFsfsdSize>& fsfsd) const {
    namespace f = rec::FindClose;
    RequestRecord record = NewRecord(FS_FINDCLOSE);
    Put(record, f::Fsfsd, fsfsd.data(), kFsfsdSize);
    std::vector<uint8_t> data;
    // The return code is dropped, as the search is over for the caller either way.
    Transact(record, data, {}, {}, kNoAnswerData);
}

// Reads a whole directory by one FindFirst and repeated FindNext calls. If an error is returned,
// the list may already hold some entries.
APIRET KernelRequests::List(const std::string& directory, std::vector<EntryInfo>& entries) const {
    entries.clear();
    std::string pattern = directory;
    // Adds the separator only where it is missing: "\DIR" becomes "\DIR\*", while the root "\" and
    // an empty string both become "\*".
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += '*';
    std::array<uint8_t, kFsfsdSize> fsfsd{};
    APIRET rc = FindFirst(pattern, entries, fsfsd);
    // A first search that finds nothing has already ended the search.
    if (rc == ERROR_NO_MORE_FILES) return NO_ERROR;
    if (rc != NO_ERROR) return rc;
    while ((rc = FindNext(fsfsd, entries)) == NO_ERROR) {
    }
    // Reached both at the normal end and after an error, so a search that was opened is closed
    // before the code from FindNext is judged.
    FindClose(fsfsd);
    return rc == ERROR_NO_MORE_FILES ? NO_ERROR : rc;
}

static APIRET TwoPaths(RequestRecord& record, size_t firstAt, const std::string& first, size_t secondAt,
                       const std::string& second) {
    if (!record.SetText(firstAt, first) || !record.SetText(secondAt, second)) return ERROR_FILENAME_EXCED_RANGE;
    return NO_ERROR;
}

// Serves the functions whose only argument is one path. Their records differ in where the fields
// lie, so each caller passes the offsets of its own layout.
APIRET KernelRequests::PathOnly(FsFunction function, size_t cdfsdAt, size_t rootEndAt, size_t pathAt,
                                const std::string& path) const {
    RequestRecord record = PathRecord(function, cdfsdAt);
    record.SetU16(rootEndAt, kNoRootEnd);
    if (!record.SetText(pathAt, path)) return ERROR_FILENAME_EXCED_RANGE;
    std::vector<uint8_t> data;
    return Transact(record, data, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::Delete(const std::string& path) const {
    return PathOnly(FS_DELETE, rec::Delete::Cdfsd, rec::Delete::RootEnd, rec::Delete::Path, path);
}

APIRET KernelRequests::MkDir(const std::string& path) const {
    return PathOnly(FS_MKDIR, rec::MkDir::Cdfsd, rec::MkDir::RootEnd, rec::MkDir::Path, path);
}

APIRET KernelRequests::RmDir(const std::string& path) const {
    return PathOnly(FS_RMDIR, rec::RmDir::Cdfsd, rec::RmDir::RootEnd, rec::RmDir::Path, path);
}

APIRET KernelRequests::Move(const std::string& source, const std::string& target) const {
    namespace f = rec::Move;
    RequestRecord record = PathRecord(FS_MOVE, f::Cdfsd);
    record.SetU16(f::SourceRootEnd, kNoRootEnd);
    record.SetU16(f::TargetRootEnd, kNoRootEnd);
    // NO_ERROR is zero, so the condition holds only when one of the paths did not fit, and nothing
    // is sent then.
    if (APIRET rc = TwoPaths(record, f::Source, source, f::Target, target)) return rc;
    std::vector<uint8_t> data;
    return Transact(record, data, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::Copy(const std::string& source, const std::string& target, uint16_t flags) const {
    namespace f = rec::Copy;
    RequestRecord record = PathRecord(FS_COPY, f::Cdfsd);
    record.SetU16(f::Flag, flags);
    record.SetU16(f::SourceRootEnd, kNoRootEnd);
    record.SetU16(f::TargetRootEnd, kNoRootEnd);
    if (APIRET rc = TwoPaths(record, f::Source, source, f::Target, target)) return rc;
    std::vector<uint8_t> data;
    return Transact(record, data, {}, {}, kNoAnswerData);
}

APIRET KernelRequests::FsInfoAllocation(Allocation& allocation) const {
    namespace f = rec::FsInfo;
    RequestRecord record = NewRecord(FS_FSINFO);
    // Volume queries are addressed by the vpfsd area, not the cdfsd area that path requests carry.
    Put(record, f::Vpfsd, handles_.vpfsd.data(), kVpfsdSize);
    record.SetU16(f::DataSize, 18);
    record.SetU16(f::Level, 1);
    std::vector<uint8_t> data;
    APIRET rc = Transact(record, data, {}, {}, 18);
    if (rc != NO_ERROR) return rc;
    // The last field read is the 2-byte sector size at offset 16, so all 18 bytes must be there.
    // The volume's size in bytes is totalUnits * sectorsPerUnit * bytesPerSector, which needs
    // 64-bit arithmetic on larger drives.
    if (data.size() < 18) return ERROR_READ_FAULT;
    allocation.sectorsPerUnit = Le32(data.data() + 4);
    allocation.totalUnits = Le32(data.data() + 8);
    allocation.freeUnits = Le32(data.data() + 12);
    allocation.bytesPerSector = Le16(data.data() + 16);
    return NO_ERROR;
}

APIRET KernelRequests::FsInfoLabel(std::string& label) const {
    namespace f = rec::FsInfo;
    RequestRecord record = NewRecord(FS_FSINFO);
    Put(record, f::Vpfsd, handles_.vpfsd.data(), kVpfsdSize);
    record.SetU16(f::DataSize, 17);
    record.SetU16(f::Level, 2);
    std::vector<uint8_t> data;
    APIRET rc = Transact(record, data, {}, {}, 17);
    if (rc != NO_ERROR) return rc;
    if (data.size() < 17) return ERROR_READ_FAULT;
    // The length byte is capped at 12, because the text starts at offset 5 and 5 + 12 is the 17
    // bytes checked above. A zero byte ends the label sooner: a length of 11 with "DATA" and a
    // zero gives "DATA".
    size_t length = std::min<size_t>(data[4], 12);
    label.assign(reinterpret_cast<const char*>(data.data() + 5), strnlen(reinterpret_cast<const char*>(data.data() + 5), length));
    return NO_ERROR;
}

}  // namespace os2::fsd
