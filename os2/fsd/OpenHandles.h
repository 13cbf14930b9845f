// The files and directories that the kernel holds open on one mounted
// drive, by the handle number FUSE keeps for them (fuse_file_info::fh).
#pragma once
#include "KernelRequests.h"
#include "NodeTable.h"
#include "ReadAhead.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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
    std::shared_ptr<FileHandle> TakeFile(uint64_t id);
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
    std::map<uint64_t, std::shared_ptr<FileHandle>> files_;
    std::map<uint64_t, std::shared_ptr<DirHandle>> dirs_;
    uint64_t next_ = 1;
};

}  // namespace os2::fsd
