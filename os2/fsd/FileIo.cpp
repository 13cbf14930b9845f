#include "os2/fsd/FileIo.h"

#include "os2/fsd/FsdErrno.h"
#include "os2/fsd/FsdNames.h"

#include "os2/errors.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <mutex>

namespace os2::fsd {
namespace {

// Positions and sizes travel as u32 in the system area (0xFFFFFFFF stands
// for "beyond"), seek offsets as i32.
constexpr int64_t kPositionLimit = int64_t(UINT32_MAX) - 1;
// How long an open waits for a closing writer of its file.
constexpr int kClosingWriterWaitMs = 2000;

// Moves the daemon's position of the handle to `offset` unless it stands
// there; beyond 2 GiB in steps from the current position.
int SeekTo(FuseDrive& drive, FileHandle& handle, int64_t offset) {
    if (handle.positionLost) {
        // Where the daemon stands is not known: from the start, whatever `file` says.
        if (APIRET rc = drive.Requests().Seek(handle.file, int32_t(std::min<int64_t>(offset, INT32_MAX)), kSeekFromStart))
            return ErrnoOf(rc);
        handle.positionLost = false;
    }
    while (offset != int64_t(handle.file.Position())) {
        int64_t position = handle.file.Position();
        APIRET rc;
        if (offset <= INT32_MAX) {
            rc = drive.Requests().Seek(handle.file, int32_t(offset), kSeekFromStart);
        } else {
            int64_t step = std::clamp<int64_t>(offset - position, INT32_MIN, INT32_MAX);
            rc = drive.Requests().Seek(handle.file, int32_t(step), kSeekFromCurrent);
        }
        if (rc) return ErrnoOf(rc);
        if (int64_t(handle.file.Position()) == position) return EIO;  // the daemon did not move
    }
    return 0;
}

// Commits, or leaves the write-back to the close when the daemon has no FS_COMMIT.
APIRET CommitOrLater(FuseDrive& drive, OpenFile& file) {
    APIRET rc = drive.Requests().Commit(file);
    return rc == ERROR_NOT_SUPPORTED ? NO_ERROR : rc;
}

// A read that failed with rc: its errno. One given up half-way leaves the
// daemon's position unknown.
int ReadFailed(FileHandle& handle, APIRET rc) {
    if (rc == ERROR_INTERRUPT || rc == ERROR_NOT_READY) handle.positionLost = true;
    return ReadErrnoOf(rc);
}

}  // namespace

int SettleReadAhead(FuseDrive& drive, FileHandle& handle) {
    if (handle.ahead.Settle(drive.Requests(), handle.file) == NO_ERROR) return 0;
    handle.positionLost = true;
    return EINTR;
}

int StopReadAhead(FuseDrive& drive, FileHandle& handle) {
    if (handle.ahead.Stop(drive.Requests(), handle.file) == NO_ERROR) return 0;
    handle.positionLost = true;
    return EINTR;
}

namespace {

// Hands the staged run to the daemon once the run on its way has been
// answered (waited for): 0, or the errno of the handle's failure.
int KickWrites(FuseDrive& drive, FileHandle& handle) {
    WriteBehind& behind = handle.behind;
    if (APIRET rc = behind.Settle(drive.Requests(), handle.file)) return ErrnoOf(rc);
    if (!behind.Staged()) return 0;
    if (SeekTo(drive, handle, behind.StagedAt()) != 0) behind.Fail(ERROR_WRITE_FAULT);
    behind.StartStaged(drive.Requests(), handle.file);
    return behind.Failure() ? ErrnoOf(behind.Failure()) : 0;
}

}  // namespace

int SettleWrites(FuseDrive& drive, FileHandle& handle) {
    if (int err = KickWrites(drive, handle)) return err;
    if (APIRET rc = handle.behind.Settle(drive.Requests(), handle.file)) return ErrnoOf(rc);
    return 0;
}

int ReadAt(FuseDrive& drive, FileHandle& handle, int64_t offset, size_t size, ReadAnswer& answer) {
    answer.lock = std::unique_lock(handle.lock);
    answer.bytes = {};
    if (!handle.open) return EIO;
    if (int err = SettleWrites(drive, handle)) return err;
    if (offset < 0) return EINVAL;
    if (offset >= kPositionLimit) return EOVERFLOW;
    size = size_t(std::min<int64_t>(int64_t(size), kPositionLimit - offset));
    const KernelRequests& requests = drive.Requests();
    APIRET rc = NO_ERROR;
    if (handle.ahead.NoteRead(offset) && handle.ahead.Take(requests, handle.file, offset, size, answer.bytes, rc)) {
        if (rc != NO_ERROR) return ReadFailed(handle, rc);
    } else {
        // The read-ahead holds none of it: the daemon's position is ours again.
        if (int err = StopReadAhead(drive, handle)) return err;
        thread_local std::vector<uint8_t> buffer;
        buffer.resize(size);
        if (int err = SeekTo(drive, handle, offset)) return err;
        // The pieces go as one sequence: short only at the end of the file.
        size_t got = 0;
        if ((rc = requests.ReadInOrder(handle.file, buffer.data(), size, got)) != NO_ERROR) return ReadFailed(handle, rc);
        answer.bytes = std::span<const uint8_t>(buffer.data(), got);
    }
    // Before the answer goes out, so that the daemon receives on meanwhile.
    handle.ahead.Continue(requests, handle.file, offset + int64_t(answer.bytes.size()), size, answer.bytes.size() < size);
    return 0;
}

int WriteAt(FuseDrive& drive, FileHandle& handle, int64_t offset, const uint8_t* bytes, size_t size,
            size_t& written) {
    std::lock_guard lock(handle.lock);
    written = 0;
    if (!handle.open) return EIO;
    if (offset < 0) return EINVAL;
    if (handle.append) {
        // Each write goes to the end the daemon knows: what is staged goes first.
        if (int err = SettleWrites(drive, handle)) return err;
        if (int err = StopReadAhead(drive, handle)) return err;
        // The kernel's idea of the end may be a stale hint: the daemon seeks there itself.
        if (APIRET rc = drive.Requests().Seek(handle.file, 0, kSeekFromEnd)) return ErrnoOf(rc);
        offset = handle.file.Position();
    } else if (int err = StopReadAhead(drive, handle)) {
        return err;
    }
    if (offset + int64_t(size) > kPositionLimit) return EFBIG;
    WriteBehind& behind = handle.behind;
    if (APIRET rc = behind.Failure()) return ErrnoOf(rc);
    handle.written = true;
    handle.flushed = false;
    if (!behind.Stage(offset, bytes, size)) {
        // The staged run is full, or the write goes elsewhere: the run goes first.
        if (int err = KickWrites(drive, handle)) return err;
        if (!behind.Stage(offset, bytes, size)) {
            // Larger than a run, or beyond the budget: written now, as one sequence.
            if (int err = SettleWrites(drive, handle)) return err;
            if (int err = SeekTo(drive, handle, offset)) return err;
            APIRET rc = drive.Requests().WriteInOrder(handle.file, bytes, size, written);
            return written ? 0 : ErrnoOf(rc);
        }
    }
    // With no run on its way the staged one goes now; else it grows meanwhile.
    if (!behind.Busy())
        if (int err = KickWrites(drive, handle)) return err;
    written = size;
    return 0;
}

int WriteBack(FuseDrive& drive, FileHandle& handle) {
    std::lock_guard lock(handle.lock);
    if (!handle.open) return EIO;
    if (!handle.Writable()) return 0;
    // A program's close() flushes: its buffers go now, not at the release later.
    const int failed = SettleWrites(drive, handle);
    handle.behind.Free();
    if (failed) return failed;
    if (int err = StopReadAhead(drive, handle)) return err;
    return ErrnoOf(CommitOrLater(drive, handle.file));
}

int Truncate(FuseDrive& drive, FileHandle& handle, int64_t size) {
    std::lock_guard lock(handle.lock);
    if (!handle.open) return EIO;
    if (size > kPositionLimit) return EFBIG;
    if (int err = SettleWrites(drive, handle)) return err;
    if (int err = StopReadAhead(drive, handle)) return err;
    handle.written = true;
    handle.flushed = false;
    return ErrnoOf(drive.Requests().NewSize(handle.file, uint32_t(size)));
}

APIRET OpenPath(FuseDrive& drive, NodeId node, const std::string& path, uint32_t mode, uint16_t flag, OpenFile& file) {
    const uint64_t closes = drive.Handles().ClosesEnded();
    APIRET rc = drive.Requests().Open(path, mode, flag, file);
    if (rc == ERROR_SHARING_VIOLATION && drive.Handles().WaitForClosingWriters(node, closes, kClosingWriterWaitMs))
        rc = drive.Requests().Open(path, mode, flag, file);
    return rc;
}

int TruncatePath(FuseDrive& drive, NodeId node, const std::string& path, int64_t size) {
    if (size > kPositionLimit) return EFBIG;
    OpenFile file;
    uint16_t flag = kIfNewFail | (size == 0 ? kIfExistsReplace : kIfExistsOpen);
    if (APIRET rc = OpenPath(drive, node, path, kOpenWrite | kOpenShareDenyNone, flag, file)) return ErrnoOf(rc);
    APIRET rc = size == 0 ? NO_ERROR : drive.Requests().NewSize(file, uint32_t(size));
    if (rc == NO_ERROR) rc = CommitOrLater(drive, file);
    APIRET closed = drive.Requests().Close(file);
    return ErrnoOf(rc ? rc : closed);
}

int CopyWholeFile(FuseDrive& drive, NodeId inNode, int64_t inOffset, uint64_t inHandle, NodeId outNode,
                  int64_t outOffset, uint64_t outHandle, size_t length, int flags, size_t& copied) {
    copied = 0;
    if (flags != 0 || inOffset != 0 || outOffset != 0) return EOPNOTSUPP;
    std::shared_ptr<FileHandle> in = drive.Handles().File(inHandle);
    std::shared_ptr<FileHandle> out = drive.Handles().File(outHandle);
    if (!in || !out || in == out) return EOPNOTSUPP;
    std::string inLinux, outLinux, source, target;
    if (!drive.Nodes().PathOf(inNode, inLinux) || !drive.Nodes().PathOf(outNode, outLinux)) return EOPNOTSUPP;
    if (DrivePath(drive.Letter(), inLinux, source) || DrivePath(drive.Letter(), outLinux, target)) return EOPNOTSUPP;
    std::scoped_lock lock(in->lock, out->lock);
    if (int err = SettleWrites(drive, *in)) return err;
    if (int err = SettleWrites(drive, *out)) return err;
    if (StopReadAhead(drive, *in) || StopReadAhead(drive, *out)) return EINTR;
    if (!in->open || !out->open || !out->Writable() || out->written || out->file.Size() != 0 ||
        length < in->file.Size())
        return EOPNOTSUPP;
    // The server-side copy takes two connections of the host's pool: the
    // two open files give theirs back for it and are opened again after.
    const KernelRequests& requests = drive.Requests();
    requests.Close(out->file);
    requests.Close(in->file);
    APIRET rc = requests.Copy(source, target, kCopyReplace);
    in->open = requests.Open(source, in->mode, kIfNewFail | kIfExistsOpen, in->file) == NO_ERROR;
    // A failed copy may have left part of the file: the kernel copies anew into an empty one.
    uint16_t again = kIfNewFail | (rc == NO_ERROR ? kIfExistsOpen : kIfExistsReplace);
    out->open = requests.Open(target, out->mode, again, out->file) == NO_ERROR;
    if (!out->open) return EIO;
    if (rc != NO_ERROR) return EOPNOTSUPP;
    copied = out->file.Size();
    return 0;
}

}  // namespace os2::fsd
