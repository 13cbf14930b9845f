// The kernel's directory requests: searches (FS_FINDFIRST, FS_FINDNEXT,
// FS_FINDFROMNAME, FS_FINDCLOSE) and changes (FS_DELETE, FS_MKDIR,
// FS_RMDIR, FS_MOVE, FS_COPY) and the current-directory check (FS_CHDIR),
// read from and answered in the request record.
// The drive layer installs the resolver that turns a drive path into a host
// and a remote path; until it does, every path request answers 21.
#pragma once
#include "ftpfs/directory/DirectoryHost.h"
#include "ftpfs/requests/RequestRecord.h"

#include <memory>
#include <string>

namespace skiffd {

// A drive path turned into a host and a remote path.
struct ResolvedPath {
    DirectoryHost* host = nullptr;
    std::shared_ptr<void> hold;  // keeps the host alive for the request
    std::string remotePath;     // begins with '/'
    int drive = -1;             // 0 for A: ... 25 for Z:
};

class DirectoryResolver {
public:
    virtual ~DirectoryResolver() = default;
    // Resolves a path of a request with the current-directory handle's host;
    // 0 or the return code to answer.
    virtual uint32_t Resolve(const HandleData& cdfsd, const std::string& path, ResolvedPath& out) = 0;
    // Resolves a path by its own drive letter (a copy's target); 266 when
    // the drive has no host.
    virtual uint32_t ResolveOnDrive(const std::string& path, ResolvedPath& out) = 0;
    // FS_RMDIR of a META drive's sub-host itself: true when the path names
    // one (then `rc` is the answer, 0 removed or 3 not found).
    virtual bool RemoveSubHost(const ResolvedPath& path, uint32_t& rc) {
        (void)path;
        (void)rc;
        return false;
    }
};

// Installs the resolver (nullptr: none); it must outlive the request loop.
void SetDirectoryResolver(DirectoryResolver* resolver);
// The installed resolver (the file requests share it); nullptr when none.
DirectoryResolver* CurrentDirectoryResolver();
// Installs the handlers of the directory requests in the dispatch table.
void InstallDirectoryRequestHandlers();

// The handlers, for the dispatch table and the tests.
uint16_t HandleFindFirst(RequestRecord& record, uint8_t* data);
uint16_t HandleFindNext(RequestRecord& record, uint8_t* data);
uint16_t HandleFindFromName(RequestRecord& record, uint8_t* data);
uint16_t HandleFindClose(RequestRecord& record, uint8_t* data);
uint16_t HandleDelete(RequestRecord& record, uint8_t* data);
uint16_t HandleMkDir(RequestRecord& record, uint8_t* data);
uint16_t HandleRmDir(RequestRecord& record, uint8_t* data);
uint16_t HandleMove(RequestRecord& record, uint8_t* data);
uint16_t HandleCopy(RequestRecord& record, uint8_t* data);
uint16_t HandleChDir(RequestRecord& record, uint8_t* data);

}  // namespace skiffd
