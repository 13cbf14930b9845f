// Reads, writes, size changes, write-back and server-side copies of open
// files, as FS_ requests. Records carry at most 65535 bytes and positions
// of 32 bits, so larger calls are split and offsets from 4 GiB on are
// refused (EFBIG, EOVERFLOW), never cut short.
#pragma once
#include "os2/fsd/FuseDrive.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace os2::fsd {

// The largest piece of one FS_READ or FS_WRITE.
constexpr size_t kRecordPiece = 65535;

// The bytes a read answers, and the handle's lock that keeps them valid
// until the reply to the kernel has copied them.
struct ReadAnswer {
    std::unique_lock<std::mutex> lock;
    std::span<const uint8_t> bytes;
};

// Reads `size` bytes at `offset`; the answer is short only at the end of
// the file. Seeks first (FS_CHGFILEPTR) when the handle's position is
// elsewhere; a program that reads on from where it stopped is served from
// the handle's read-ahead (ReadAhead.h). An errno on failure: a transfer
// that broke off is EIO, never a short read.
int ReadAt(FuseDrive& drive, FileHandle& handle, int64_t offset, size_t size, ReadAnswer& answer);
// With the handle's lock held, before any other request on the handle:
// waits for the read-ahead on its way (Settle keeps what it holds, Stop
// forgets it). 0, or EINTR when the wait was interrupted.
int SettleReadAhead(FuseDrive& drive, FileHandle& handle);
int StopReadAhead(FuseDrive& drive, FileHandle& handle);
// With the handle's lock held, before any other request on the handle:
// hands the staged writes to the daemon and waits for them (WriteBehind.h).
// 0, or the errno of a write the daemon failed (this one or an earlier
// one: it stays with the handle).
int SettleWrites(FuseDrive& drive, FileHandle& handle);
// Writes the bytes at `offset` (at the end for O_APPEND handles). A write
// that fits the handle's write-behind is answered once its bytes are
// copied: its failure answers the next request on the handle (the flush
// at close() among them).
int WriteAt(FuseDrive& drive, FileHandle& handle, int64_t offset, const uint8_t* bytes, size_t size,
            size_t& written);
// FS_COMMIT: the changes go to the server now; EIO when they did not.
// A daemon without FS_COMMIT (50) writes back at close instead.
int WriteBack(FuseDrive& drive, FileHandle& handle);
// FS_NEWSIZE on an open file (growth is padded with zero bytes).
int Truncate(FuseDrive& drive, FileHandle& handle, int64_t size);
// truncate() of a path: open for writing, FS_NEWSIZE, write back, close.
int TruncatePath(FuseDrive& drive, NodeId node, const std::string& path, int64_t size);
// FS_OPEN of a node's path. A program that closes a file and opens it again
// for writing would meet its own old handle, whose release the kernel sends
// after close() returned: a refusal for another writer whose close has
// begun waits for that close and tries once more.
APIRET OpenPath(FuseDrive& drive, NodeId node, const std::string& path, uint32_t mode, uint16_t flag, OpenFile& file);
// copy_file_range: a whole file into an empty target is copied by the
// server (FS_COPY); every other range answers EOPNOTSUPP, and the kernel
// copies by reading and writing.
int CopyWholeFile(FuseDrive& drive, NodeId inNode, int64_t inOffset, uint64_t inHandle, NodeId outNode,
                  int64_t outOffset, uint64_t outHandle, size_t length, int flags, size_t& copied);

}  // namespace os2::fsd
