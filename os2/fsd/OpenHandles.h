// The files and directories that the kernel holds open on one mounted
// drive, by the handle number FUSE keeps for them (fuse_file_info::fh).
#pragma once
#include "os2/fsd/KernelRequests.h"
#include "os2/fsd/NodeTable.h"
#include "os2/fsd/ReadAhead.h"
#include "os2/fsd/WriteBehind.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace os2::fsd {

// One open file. The daemon serves one request at a time per handle (the
// kernel serialised them on OS/2), but FUSE sends reads and writes on one
// handle concurrently: every request on it holds `lock`.
struct FileHandle {
    std::mutex lock;   // serialises the requests on this handle; guards the fields below
    OpenFile file;     // the kernel's areas as the daemon last left them
    NodeId node = 0;
    uint32_t mode = 0;     // FS_OPEN access bits
    bool append = false;   // O_APPEND: every write goes to the end
    bool written = false;  // written or truncated since the open
    bool open = true;      // false once closed with the daemon (a failed reopen)
    // A read given up half-way (interrupted, no daemon) may have moved the
    // daemon's position past the one `file` holds: the next read seeks.
    bool positionLost = false;
    ReadAhead ahead;       // settled or stopped before any other request on the handle
    WriteBehind behind;    // settled before any other request on the handle
    // Flushed since its last write: a program's close() flushes before the
    // kernel releases the handle, and that release comes later, on its own.
    std::atomic<bool> flushed{false};
    bool Writable() const { return (mode & 7) != 0; }
};

// One open directory: its whole listing, read at opendir, so that readdir
// offsets are plain indexes that stay valid however the server changes.
struct DirHandle {
    NodeId node = 0;
    std::vector<EntryInfo> entries;
};

class OpenHandles {
public:
    uint64_t AddFile(std::shared_ptr<FileHandle> handle);
    uint64_t AddDir(std::shared_ptr<DirHandle> handle);
    std::shared_ptr<FileHandle> File(uint64_t id) const;
    std::shared_ptr<DirHandle> Dir(uint64_t id) const;
    // An open handle of the node, or nullptr.
    std::shared_ptr<FileHandle> FileOfNode(NodeId node) const;
    // Takes the handle out for its close; CloseEnded follows the close.
    std::shared_ptr<FileHandle> TakeFile(uint64_t id);
    void CloseEnded(const FileHandle& handle);
    // Counts the closes that ended: taken before a request, it tells
    // whether a close ended while the request ran.
    uint64_t ClosesEnded() const;
    // After an open was refused for another writer: true when a close ended
    // since `since` (the refusal may have been its), or when a writer of the
    // node whose close has begun (flushed and not yet released, or released
    // and still closing) ends it within the time. False at once when there
    // is none.
    bool WaitForClosingWriters(NodeId node, uint64_t since, int timeoutMs);
    void RemoveDir(uint64_t id);
    // Empties the table; the files that were still open.
    std::vector<std::shared_ptr<FileHandle>> TakeAll();
    // The files open now (the table keeps them).
    std::vector<std::shared_ptr<FileHandle>> Files() const;
    // Waits until no file is open (true) or the time ran out.
    bool WaitForNoFiles(int timeoutMs);

private:
    mutable std::mutex mutex_;  // guards the maps and the counter
    std::condition_variable filesGone_;
    std::condition_variable closeEnded_;
    std::multiset<NodeId> closing_;  // nodes of handles taken and still closing
    uint64_t closesEnded_ = 0;
    std::map<uint64_t, std::shared_ptr<FileHandle>> files_;
    std::map<uint64_t, std::shared_ptr<DirHandle>> dirs_;
    uint64_t next_ = 1;
};

}  // namespace os2::fsd
