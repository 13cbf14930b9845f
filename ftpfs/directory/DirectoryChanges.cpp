#include "ftpfs/directory/DirectoryChanges.h"

#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/directory/DirectorySearch.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "ftpfs/listing/ListingTrace.h"
#include "ftpfs/directory/RemotePaths.h"

namespace skiffd {
namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kAccessDenied = 5;   // ERROR_ACCESS_DENIED
constexpr uint32_t kNotReady = 21;      // ERROR_NOT_READY
constexpr uint32_t kInvalidName = 123;  // ERROR_INVALID_NAME
constexpr uint32_t kDirectoryNotEmpty = 145;  // ERROR_DIR_NOT_EMPTY
constexpr uint32_t kCannotCopy = 266;   // ERROR_CANNOT_COPY

uint32_t SimpleChange(DirectoryHost& host, const char* verb, const std::string& path) {
    if (!IsSafeRemotePath(path)) return kInvalidName;
    PooledConnection connection(host);
    if (!connection) return LastConnectionFailure();
    int code = connection->SendCommand(std::string(verb) + " " + path);
    if (code < 0) return LastConnectionFailure();
    if (!Is2xx(code)) return kAccessDenied;
    host.InvalidateDirCache(ParentDirectoryKey(path));
    return kOk;
}

// Reads replies until one is not preliminary; answers its code.
int FinalReply(DirectoryConnection& connection, int code) {
    for (int guard = 0; Is1xx(code) && guard < 100; ++guard) code = connection.ControlCommand("");
    return code;
}

// Names on the server are case-sensitive: "/A" and "/a" are two directories.
bool SameText(const std::string& a, const std::string& b) { return a == b; }

// Ends a store that is waiting for its data connection: ABOR, then the
// replies up to the abort's own.
void AbortStore(DirectoryConnection& receiver) {
    int code = receiver.ControlCommand("ABOR");
    for (int guard = 0; guard < 3 && code > 0 && !Is2xx(code); ++guard) code = receiver.ControlCommand("");
}

// The server-to-server transfer: `receiver` opens a passive port and
// stores, `sender` connects to it and retrieves. The store is sent first,
// before the sender is told where to connect, so that no data can reach the
// receiver before it knows what to do with it; its reply is read after the
// retrieve's, since some servers answer a passive store only once the data
// connection is there. Answers true only when both ends reported a complete
// transfer. `passiveRefused` tells a refused PASV apart from a later failure.
bool ServerToServer(DirectoryConnection& receiver, DirectoryConnection& sender, const std::string& source,
                    const std::string& storeCommand, bool& passiveRefused) {
    passiveRefused = false;
    // Both ends in image mode: a copy is byte for byte, whatever a server's
    // default type (ASCII would change line ends on the way).
    if (!Is2xx(receiver.SendCommand("TYPE I"))) {
        passiveRefused = true;
        return false;
    }
    if (!Is2xx(sender.SendCommand("TYPE I"))) return false;
    int code = receiver.SendCommand("PASV");
    std::string address = Is2xx(code) ? PassiveAddress(receiver.Reply()) : std::string();
    if (!Is2xx(code) || !IsPortArgument(address)) {
        passiveRefused = true;
        return false;
    }
    if (receiver.SendOnly(storeCommand) != 0) return false;
    if (!Is2xx(sender.SendCommand("PORT " + address))) {
        AbortStore(receiver);
        return false;
    }
    int retr = sender.ControlCommand("RETR " + source);
    if (!Is1xx(retr)) {
        AbortStore(receiver);
        return false;
    }
    int stor = receiver.ControlCommand("");
    bool stored = false;
    if (Is1xx(stor)) {
        stored = Is2xx(FinalReply(receiver, stor));
    } else {
        sender.ControlCommand("ABOR");
    }
    bool sent = Is2xx(FinalReply(sender, retr));
    return stored && sent;
}

}  // namespace

uint32_t DeleteRemoteFile(DirectoryHost& host, const std::string& path) {
    if (ListingTracing()) ListingTrace("FS_DELETE: %s\n", path.c_str());
    return SimpleChange(host, "DELE", path);
}

uint32_t MakeRemoteDirectory(DirectoryHost& host, const std::string& path) {
    if (ListingTracing()) ListingTrace("FS_MKDIR: %s\n", path.c_str());
    return SimpleChange(host, "MKD", path);
}

uint32_t RemoveRemoteDirectory(DirectoryHost& host, const std::string& path) {
    if (ListingTracing()) ListingTrace("FS_RMDIR: %s\n", path.c_str());
    uint32_t rc = SimpleChange(host, "RMD", path);
    if (rc == kOk) host.ForgetDirectory(path);
    // The server's refusal of a directory that still holds entries is that
    // it is not empty, which programs (rm -r, rmdir) act on.
    if (rc == kAccessDenied) {
        std::vector<DirEntry> entries;
        if (ListWholeDirectory(host, path, false, entries) == 0 && !entries.empty()) return kDirectoryNotEmpty;
    }
    return rc;
}

uint32_t MoveRemote(DirectoryHost& host, const std::string& source, const std::string& target) {
    if (ListingTracing()) ListingTrace("FS_MOVE: %s -> %s\n", source.c_str(), target.c_str());
    if (!IsSafeRemotePath(source) || !IsSafeRemotePath(target)) return kInvalidName;
    PooledConnection first(host);
    if (!first) return LastConnectionFailure();
    if (!first->EnsureLoggedIn()) return LastConnectionFailure();
    const std::string sourceParent = ParentOf(source);
    const std::string targetParent = ParentOf(target);
    // The same directory only when the two parent texts are equal: a
    // common prefix is not enough ("/a/bc" and "/a/b/c").
    if (SameText(sourceParent, targetParent)) {
        first->SetChangedDirectory();
        if (!Is2xx(first->SendCommand("CWD " + (targetParent.empty() ? std::string("/") : targetParent))))
            return kAccessDenied;
        if (!Is3xx(first->ControlCommand("RNFR " + NameOf(source)))) return kAccessDenied;
        if (!Is2xx(first->ControlCommand("RNTO " + NameOf(target)))) return kAccessDenied;
        host.ForgetDirectory(source);  // a renamed directory is no longer there
        host.InvalidateDirCache(ParentDirectoryKey(source));
        host.InvalidateDirCache(ParentDirectoryKey(target));
        return kOk;
    }
    PooledConnection second(host);
    if (!second || !second->EnsureLoggedIn()) return kAccessDenied;
    bool passiveRefused = false;
    bool copied = ServerToServer(*first.operator->(), *second.operator->(), source, "STOR " + target, passiveRefused);
    host.InvalidateDirCache(ParentDirectoryKey(target));
    if (!copied) return kAccessDenied;
    // The source goes only now that both ends confirmed the copy.
    int code = first->ControlCommand("DELE " + source);
    host.InvalidateDirCache(ParentDirectoryKey(source));
    if (!Is2xx(code)) return kAccessDenied;
    host.ForgetDirectory(source);
    return kOk;
}

uint32_t CopyRemote(DirectoryHost& sourceHost, const std::string& source, DirectoryHost& targetHost,
                    const std::string& target, uint16_t flags) {
    if (ListingTracing()) ListingTrace("FS_COPY: Src=%s Dst=%s flag=%x\n", source.c_str(), target.c_str(), flags);
    if (!IsSafeRemotePath(source) || !IsSafeRemotePath(target)) return kInvalidName;
    if ((flags & (kCopyReplace | kCopyAppend)) == 0) {
        DirEntry existing;
        if (FindFileInfo(target, targetHost, existing) == 0) return kAccessDenied;
    }
    PooledConnection sourceConnection(sourceHost);
    if (!sourceConnection) return kCannotCopy;
    PooledConnection targetConnection(targetHost);
    if (!targetConnection) return kCannotCopy;
    const std::string store = std::string((flags & kCopyAppend) ? "APPE " : "STOR ") + target;
    bool passiveRefused = false;
    bool copied = ServerToServer(*targetConnection.operator->(), *sourceConnection.operator->(), source, store,
                                 passiveRefused);
    if (passiveRefused) return kCannotCopy;
    targetHost.InvalidateDirCache(ParentDirectoryKey(target));
    return copied ? kOk : kAccessDenied;
}

}  // namespace skiffd
