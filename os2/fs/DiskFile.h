// A disk file (or folder) opened by DosOpen: one Linux open file
// description with the share-mode markers of ShareLocks.h on it.
#pragma once
#include "os2/fs/SysCalls.h"
#include "os2/internal/FileObject.h"
#include <atomic>
#include <string>

namespace os2::fs {

class DiskFile : public FileObject {
public:
    DiskFile(UniqueFd fd, std::string path, bool canRead, bool canWrite)
        : fd_(std::move(fd)), path_(std::move(path)), canRead_(canRead), canWrite_(canWrite) {}
    APIRET Read(void* buffer, ULONG length, ULONG* actual) override;
    APIRET Write(const void* buffer, ULONG length, ULONG* actual) override;
    APIRET Close() override;
    int Fd() const override { return fd_.Get(); }

    // The Linux path the file was opened under.
    const std::string& Path() const { return path_; }
    bool CanRead() const { return canRead_; }
    bool CanWrite() const { return canWrite_; }
    // Set by a move of the pointer to the very end: the writes that follow
    // append atomically, so that writers of one log in several threads or
    // processes never write over each other's entries.
    void SetAppending(bool on) { appending_ = on; }
    // A second handle's object: a duplicate descriptor of the same open
    // file description (shared pointer and locks). Null when out of fds.
    std::shared_ptr<DiskFile> Duplicate() const;

private:
    fs::UniqueFd fd_;
    std::string path_;
    bool canRead_, canWrite_;
    std::atomic<bool> appending_{false};
};

}  // namespace os2::fs
