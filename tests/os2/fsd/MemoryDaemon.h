// A small FTP daemon for the front end's tests: it registers on the control
// channel like skiffd and serves the request records against a tree of
// files in memory, with the daemon's semantics where the front end relies
// on them (a file's changes reach the tree at FS_COMMIT and FS_CLOSE;
// growth pads with zero bytes). Faults can be switched on per test, and
// every record it served is counted.
#pragma once
#include "os2/fsdrecord.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fsdtest {

class MemoryDaemon {
public:
    MemoryDaemon();   // registers and serves on threads of its own
    ~MemoryDaemon();  // shuts the channel down (and resets it for the next test)

    // The tree, by remote path ("/a/b"); directories have isDir.
    void PutFile(const std::string& path, const std::string& content);
    void PutDir(const std::string& path);
    bool Has(const std::string& path) const;
    std::string Content(const std::string& path) const;

    // Faults: write-backs answer 29; reads at or past this offset answer 5;
    // writes that reach this offset answer 112 (a full disk) and take nothing.
    std::atomic<bool> failWriteBack{false};
    std::atomic<int64_t> breakReadsAt{-1};
    std::atomic<int64_t> failWritesAt{-1};
    // The label FS_FSINFO level 2 gives ("META drive" makes a META drive).
    void SetLabel(const std::string& label);

    // Records served per function code, and the largest FS_READ/FS_WRITE length.
    int Count(uint8_t function) const;
    uint16_t LargestTransfer() const;
    // File bytes answered to FS_READs so far.
    int64_t BytesRead() const;
    // Open files that were never closed.
    size_t OpenFiles() const;

private:
    struct Node {
        bool isDir = false;
        std::string content;
    };
    struct Open {
        std::string path;
        std::string content;
        uint32_t position = 0;
        bool writable = false;
        bool dirty = false;
    };
    struct Search {
        std::vector<std::pair<std::string, Node>> entries;
        size_t next = 0;
    };

    void Serve();
    uint16_t Handle(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t Attach(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t FsInfo(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t PathInfo(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t OpenFile(os2::fsd::RequestRecord& r);
    uint16_t FileRequest(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t FindFirst(os2::fsd::RequestRecord& r, uint8_t* data);
    uint16_t FindNext(os2::fsd::RequestRecord& r, uint8_t* data, uint32_t search, size_t sizeAt, size_t entriesAt);
    uint16_t Change(os2::fsd::RequestRecord& r);
    uint16_t WriteBack(Open& file);

    mutable std::mutex mutex_;  // guards everything below
    std::map<std::string, Node> tree_;
    std::map<uint32_t, Open> files_;
    std::map<uint32_t, Search> searches_;
    uint32_t nextId_ = 1;
    std::string label_ = "localhost";
    int counts_[32] = {};
    uint16_t largest_ = 0;
    int64_t bytesRead_ = 0;
    std::thread thread_;
};

// The remote path of a request path ("X:\a\b" -> "/a/b", "X:\" -> "/").
std::string RemotePathOf(const std::string& requestPath);

}  // namespace fsdtest
