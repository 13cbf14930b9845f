/*
 * Turns the kernel's directory requests into searches and changes on FTP servers. A handler reads
 * its fields from the request record, checks that the handle in it belongs here, has paths
 * resolved to a host and a remote path, and passes the work to the search or change functions,
 * whose code becomes the answer. FindFirst writes a search handle into the record; the later find
 * requests continue from that handle alone, without a path. The handlers share one resolver
 * pointer, and while it is unset requests that need a path answer 21.
 */
#include "ftpfs/directory/DirectoryRequests.h"

#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/directory/DirectoryChanges.h"
#include "ftpfs/directory/DirectorySearch.h"
#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/requests/RequestHandlers.h"

#include <atomic>
#include <cctype>

namespace skiffd {
namespace {

constexpr uint16_t kNotReady = 21;      // ERROR_NOT_READY: foreign handle, no resolver
constexpr uint16_t kNotSupported = 50;  // ERROR_NOT_SUPPORTED: move across drives

std::atomic<DirectoryResolver*> g_resolver{nullptr};  // set at start-up, read by every worker

// The handle is checked before the resolver is loaded, and both failures answer 21. Callers may
// use the host in out only after an answer of 0.
uint16_t Resolve(const RequestRecord& record, size_t cdfsdOffset, size_t pathOffset, ResolvedPath& out) {
    HandleData cdfsd = HandleData::Read(record, cdfsdOffset);
    if (!cdfsd.Check()) return kNotReady;
    DirectoryResolver* resolver = g_resolver.load();
    if (!resolver) return kNotReady;
    return uint16_t(resolver->Resolve(cdfsd, record.Text(pathOffset), out));
}

// Upper case makes "d:\a" and "D:\b" compare as one drive. A path without a colon in second place
// gives '\0', so two such paths also count as equal. The cast is needed because toupper is
// undefined for negative char values.
char DriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' ? char(std::toupper(static_cast<unsigned char>(path[0]))) : '\0';
}

// The search handle's directory, when the handle is this daemon's.
bool SearchHandle(const RequestRecord& record, size_t offset, HandleData& fsfsd) {
    // The last argument matches the one HandleFindFirst gives to Write, so the handle is read in
    // the form it was stored in.
    fsfsd = HandleData::Read(record, offset, true);
    return fsfsd.Check();
}

// Must run before a handler zeroes the entries field, since that field brings in the wanted count
// and later carries out the found count.
FindRequest ReadFindRequest(const RequestRecord& record, uint8_t* data, size_t sizeAt, size_t entriesAt, size_t levelAt,
                            bool withPositions) {
    FindRequest request;
    request.buffer = data;
    // The size comes from the record, so it is capped at the real length of the data buffer; a
    // larger value would let the search write past its end.
    request.size = std::min<size_t>(record.U16(sizeAt), kDataBufferSize);
    request.wanted = record.U16(entriesAt);
    request.level = record.U16(levelAt);
    request.withPositions = withPositions;
    return request;
}

}  // namespace

// Only the pointer is kept, so the resolver must outlive every request that may still load it.
// Passing null makes path requests answer 21 again.
void SetDirectoryResolver(DirectoryResolver* resolver) { g_resolver.store(resolver); }
DirectoryResolver* CurrentDirectoryResolver() { return g_resolver.load(); }

uint16_t HandleFindFirst(RequestRecord& record, uint8_t* data) {
    namespace f = rec::FindFirst;
    std::string name = record.Text(f::Path);
    uint16_t attribute = record.U16(f::Attribute);
    FindRequest request = ReadFindRequest(record, data, f::DataSize, f::Entries, f::Level, record.U16(f::Flags) != 0);
    if (ListingTracing())
        ListingTrace("FS_FINDFIRST: pName=%s, iCurDirEnd=%i, attr=%04x, pcMatch=%u, level=%u, flags=%i\n", name.c_str(),
                     int(record.U16(f::RootEnd)), attribute, request.wanted, request.level,
                     int(record.U16(f::Flags)));
    // Zeroed before the first return that follows, so that a refused request reports no entries
    // instead of echoing the wanted count.
    record.SetU16(f::Entries, 0);
    if (!IsFindLevel(request.level)) return kNotSupported;
    // True when the last backslash directly follows the drive: "X:\name" has it at index 2, while
    // "X:\dir\name" has it at index 6. Without a backslash the result is false.
    const bool atRoot = name.rfind('\\') == 2;
    ResolvedPath resolved;
    if (uint16_t rc = Resolve(record, f::Cdfsd, f::Path, resolved)) return rc;
    HandleData fsfsd;
    fsfsd.pid = DaemonPid();
    // The converted attribute is stored in the handle because the later find requests take their
    // filter from there, not from their own record.
    fsfsd.attribute = SearchAttribute(attribute);
    uint32_t search = 0;
    uint32_t rc = FindFirst(*resolved.host, resolved.remotePath, atRoot, fsfsd.attribute, request, search);
    record.SetU16(f::Entries, uint16_t(request.count));
    fsfsd.object = search;
    // Count and handle are written whatever the search answered; search starts at 0, so the handle
    // never carries an uninitialised number.
    fsfsd.Write(record, f::Fsfsd, true);
    return uint16_t(rc);
}

uint16_t HandleFindNext(RequestRecord& record, uint8_t* data) {
    namespace f = rec::FindNext;
    HandleData fsfsd;
    if (!SearchHandle(record, f::Fsfsd, fsfsd)) return kNotReady;
    FindRequest request = ReadFindRequest(record, data, f::DataSize, f::Entries, f::Level, record.U16(f::Flags) != 0);
    if (ListingTracing())
        ListingTrace("FS_FINDNEXT: attr=%04x, pcMatch=%u, level=%u, flags=%i, cbData=%zu\n", fsfsd.attribute,
                     request.wanted, request.level, int(record.U16(f::Flags)), request.size);
    record.SetU16(f::Entries, 0);
    uint32_t rc = FindNext(fsfsd.object, fsfsd.attribute, request);
    record.SetU16(f::Entries, uint16_t(request.count));
    return uint16_t(rc);
}

uint16_t HandleFindFromName(RequestRecord& record, uint8_t* data) {
    namespace f = rec::FindFromName;
    HandleData fsfsd;
    if (!SearchHandle(record, f::Fsfsd, fsfsd)) return kNotReady;
    FindRequest request = ReadFindRequest(record, data, f::DataSize, f::Entries, f::Level, record.U16(f::Flags) != 0);
    // The search resumes by position; the name in the record is only traced.
    uint32_t position = record.U32(f::Position);
    if (ListingTracing())
        ListingTrace("FS_FINDFROMNAME: pcMatch=%u, level=%u, position=%u, Name=%s, flags=%i, dir=%08x\n",
                     request.wanted, request.level, position, record.Text(f::Name).c_str(),
                     int(record.U16(f::Flags)), fsfsd.object);
    record.SetU16(f::Entries, 0);
    uint32_t rc = FindFromName(fsfsd.object, fsfsd.attribute, position, request);
    record.SetU16(f::Entries, uint16_t(request.count));
    return uint16_t(rc);
}

uint16_t HandleFindClose(RequestRecord& record, uint8_t*) {
    HandleData fsfsd;
    // A foreign handle is ignored, and closing answers 0 either way.
    if (SearchHandle(record, rec::FindClose::Fsfsd, fsfsd)) FindClose(fsfsd.object);
    return 0;
}

uint16_t HandleDelete(RequestRecord& record, uint8_t*) {
    ResolvedPath resolved;
    if (uint16_t rc = Resolve(record, rec::Delete::Cdfsd, rec::Delete::Path, resolved)) return rc;
    return uint16_t(DeleteRemoteFile(*resolved.host, resolved.remotePath));
}

uint16_t HandleMkDir(RequestRecord& record, uint8_t*) {
    ResolvedPath resolved;
    if (uint16_t rc = Resolve(record, rec::MkDir::Cdfsd, rec::MkDir::Path, resolved)) return rc;
    return uint16_t(MakeRemoteDirectory(*resolved.host, resolved.remotePath));
}

uint16_t HandleRmDir(RequestRecord& record, uint8_t*) {
    ResolvedPath resolved;
    if (uint16_t rc = Resolve(record, rec::RmDir::Cdfsd, rec::RmDir::Path, resolved)) return rc;
    uint32_t rc = 0;
    // The resolver gets the first say: when it answers true, the removal is settled with the code
    // it put in rc, and no RMD is sent for the path. Otherwise the path is removed as an ordinary
    // remote directory.
    if (DirectoryResolver* resolver = g_resolver.load(); resolver && resolver->RemoveSubHost(resolved, rc))
        return uint16_t(rc);
    return uint16_t(RemoveRemoteDirectory(*resolved.host, resolved.remotePath));
}

uint16_t HandleMove(RequestRecord& record, uint8_t*) {
    namespace f = rec::Move;
    // Checked ahead of the drive letters, so a foreign handle answers 21 even when the move would
    // also cross drives.
    if (!HandleData::Read(record, f::Cdfsd).Check()) return kNotReady;
    std::string source = record.Text(f::Source);
    std::string target = record.Text(f::Target);
    if (DriveLetter(source) != DriveLetter(target)) return kNotSupported;
    // Each path is resolved into a buffer of its own: a rewritten source
    // must never run into the target's field.
    ResolvedPath from, to;
    if (uint16_t rc = Resolve(record, f::Cdfsd, f::Source, from)) return rc;
    if (uint16_t rc = Resolve(record, f::Cdfsd, f::Target, to)) return rc;
    return uint16_t(MoveRemote(*to.host, from.remotePath, to.remotePath));
}

uint16_t HandleCopy(RequestRecord& record, uint8_t*) {
    namespace f = rec::Copy;
    if (!HandleData::Read(record, f::Cdfsd).Check()) return kNotReady;
    uint16_t flags = record.U16(f::Flag);
    ResolvedPath from, to;
    if (uint16_t rc = Resolve(record, f::Cdfsd, f::Source, from)) return rc;
    DirectoryResolver* resolver = g_resolver.load();
    if (!resolver) return kNotReady;
    // The target may lie on another drive than the source, so it is resolved from its own text,
    // without the current-directory handle that serves the source.
    if (uint32_t rc = resolver->ResolveOnDrive(record.Text(f::Target), to)) return uint16_t(rc);
    return uint16_t(CopyRemote(*from.host, from.remotePath, *to.host, to.remotePath, flags));
}

uint16_t HandleChDir(RequestRecord& record, uint8_t*) {
    namespace f = rec::ChDir;
    uint16_t flag = record.U16(f::Flag);
    std::string directory = record.Text(f::Path);
    if (ListingTracing()) ListingTrace("FS_CHDIR: flag=%d, iCurDirEnd=%d, pDir='%s'\n", flag, int(record.U16(f::RootEnd)), directory.c_str());
    HandleData cdfsd = HandleData::Read(record, f::Cdfsd);
    if (!cdfsd.Check()) return kNotReady;
    // The resolver is given the directory with a closing separator: "X:\pub" becomes "X:\pub/",
    // and an empty path becomes "/".
    if (directory.empty() || (directory.back() != '\\' && directory.back() != '/')) directory.push_back('/');
    DirectoryResolver* resolver = g_resolver.load();
    if (!resolver) return kNotReady;
    ResolvedPath resolved;
    if (uint32_t rc = resolver->Resolve(cdfsd, directory, resolved)) return uint16_t(rc);
    // Tested after resolving, so a release of an unresolvable path still fails, but the server is
    // not asked.
    if (flag == 2) return 0;  // the directory is only being released
    // Cleared first, so that a failure read after a negative code stems from this check and not
    // from an earlier request.
    ClearConnectionFailure();
    int code = resolved.host->CheckCwd(resolved.remotePath);
    if (code < 0) return LastConnectionFailure();
    // A server that replied without a 2xx code, such as 550, gives 3 (path not found); a lost
    // connection was answered above.
    return code >= 200 && code <= 299 ? 0 : 3;
}

// A search whose caller had given up ends at once.
void UndoFindFirst(RequestRecord& record, uint8_t*) {
    // Reads back the handle HandleFindFirst wrote into this same record. The caller never received
    // it and so could not close the search itself.
    HandleData fsfsd;
    if (SearchHandle(record, rec::FindFirst::Fsfsd, fsfsd)) FindClose(fsfsd.object);
}

void InstallDirectoryRequestHandlers() {
    // Of these requests only FS_FINDFIRST opens a search that outlives its answer, so it alone has
    // an undo step.
    SetUnansweredHandler(FS_FINDFIRST, UndoFindFirst);
    SetRequestHandler(FS_CHDIR, HandleChDir);
    SetRequestHandler(FS_FINDFIRST, HandleFindFirst);
    SetRequestHandler(FS_FINDNEXT, HandleFindNext);
    SetRequestHandler(FS_FINDFROMNAME, HandleFindFromName);
    SetRequestHandler(FS_FINDCLOSE, HandleFindClose);
    SetRequestHandler(FS_DELETE, HandleDelete);
    SetRequestHandler(FS_MKDIR, HandleMkDir);
    SetRequestHandler(FS_RMDIR, HandleRmDir);
    SetRequestHandler(FS_MOVE, HandleMove);
    SetRequestHandler(FS_COPY, HandleCopy);
}

}  // namespace skiffd
