// The file requests' test stand-ins: a FileHost over real FTP connections
// (RealFtpHost's pool and listing cache), a drive X: that resolves to it,
// and a client that sends the file requests as records through the daemon's
// channel and reads their answers.
#pragma once
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/file/FileHost.h"
#include "tests/ftpfs/support/KernelTestDriver.h"
#include "tests/ftpfs/dirservers/RealFtpHost.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class FileTestHost : public skiffd::FileHost {
public:
    FileTestHost(int port, std::string user, std::string password, bool passive = true)
        : real(port, std::move(user), std::move(password), passive) {}

    skiffd::FtpConnection* TakeFileConnection() override { return refuse ? nullptr : real.TakeFtp(); }
    void PutFileConnection(skiffd::FtpConnection* connection) override { real.PutFtp(connection); }
    skiffd::DirectoryConnection* TakeConnection() override { return real.TakeConnection(); }
    void PutConnection(skiffd::DirectoryConnection* connection) override { real.PutConnection(connection); }
    void InvalidateDirCache(const std::string& directory) override { real.InvalidateDirCache(directory); }
    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string& path) override {
        return real.OpenListing(path);
    }
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string& path) override { return real.GetDirCache(path); }
    int CheckCwd(const std::string& directory) override { return real.CheckCwd(directory); }
    skiffd::ListingKind GetListingKind() const override { return skiffd::ListingKind::Lines; }

    RealFtpHost real;
    std::atomic<bool> refuse{false};  // the pool has no connection to give (set by the test)
};

// Drive X: on one host; "X:\a\b" is `base` + "a/b".
class DriveX : public skiffd::DirectoryResolver {
public:
    DriveX(skiffd::DirectoryHost& host, std::string base) : host_(host), base_(std::move(base)) {}
    uint32_t Resolve(const skiffd::HandleData&, const std::string& path, skiffd::ResolvedPath& out) override {
        return ResolveOnDrive(path, out) == 0 ? 0 : 3;
    }
    uint32_t ResolveOnDrive(const std::string& path, skiffd::ResolvedPath& out) override;

private:
    skiffd::DirectoryHost& host_;
    std::string base_;  // ends in '/'
};

// Drive X: on a host, served by the daemon's request loop with the file
// requests installed, for the length of a test.
class FileDrive {
public:
    FileDrive(FileTestHost& host, std::string base);
    ~FileDrive();

private:
    DriveX drive_;
    ftptest::RunningDaemon daemon_;
};

// One open file as the client sees it: its handle data and the sffsi.
struct FileHandle {
    std::vector<uint8_t> sffsi = std::vector<uint8_t>(skiffd::kSffsiSize);
    std::vector<uint8_t> sffsd = std::vector<uint8_t>(skiffd::kSffsdSize);
    uint32_t Size() const;
    uint32_t Position() const;
};

// Open modes and flags of the kernel's open request.
enum : uint32_t { kReadOnly = 0, kWriteOnly = 1, kReadWrite = 2 };
enum : uint16_t { kOpenExisting = 0x01, kReplaceExisting = 0x02, kCreateNew = 0x10, kFailExisting = 0x00 };

class FileClient {
public:
    // rc of FS_OPEN; `action` and `handle` filled from the answer.
    uint16_t Open(const std::string& path, uint32_t mode, uint16_t flag, FileHandle& handle, uint16_t* action = nullptr);
    // rc of FS_READ; the bytes read in `out`.
    uint16_t Read(FileHandle& handle, uint16_t length, std::string& out);
    // rc of FS_WRITE; `written` the length answered.
    uint16_t Write(FileHandle& handle, const std::string& bytes, uint16_t* written = nullptr);
    uint16_t Close(FileHandle& handle);
    uint16_t Commit(FileHandle& handle);
    uint16_t Seek(FileHandle& handle, int32_t offset, uint16_t type);
    uint16_t NewSize(FileHandle& handle, uint32_t size);
    // rc of FS_FILEINFO / FS_PATHINFO; the data buffer's first `size` bytes in `out`.
    uint16_t FileInfo(FileHandle& handle, uint16_t level, uint16_t size, std::vector<uint8_t>& out);
    uint16_t PathInfo(const std::string& path, uint16_t level, uint16_t size, std::vector<uint8_t>& out);
    uint16_t Attribute(const std::string& path, uint16_t& attribute);

    // Reads the whole file through FS_READ records of `chunk` bytes: rc of
    // the first failing read, else 0.
    uint16_t ReadAll(FileHandle& handle, std::string& out, uint16_t chunk = 65535);
    // Opens, writes the content in `chunk`-byte records and closes.
    uint16_t WriteWhole(const std::string& path, const std::string& content, uint16_t flag, uint16_t chunk = 65535);

private:
    ftptest::Answer Send(const skiffd::RequestRecord& record, std::vector<uint8_t> data = {});
    skiffd::RequestRecord Make(uint8_t function, FileHandle& handle, size_t sffsi, size_t sffsd);
    static void Keep(const ftptest::Answer& answer, FileHandle& handle, size_t sffsi);
    static void WriteCdfsd(skiffd::RequestRecord& record, size_t offset);

    ftptest::KernelTestDriver driver_;
};

// A hex digest of bytes (FNV-1a, 64 bits) for comparing contents.
std::string Digest(const std::string& bytes);
// `size` bytes of a pattern that is no short repeat.
std::string PatternBytes(size_t size, uint32_t seed = 1);
