// The requests that change a server's directories: delete a file, make and
// remove a directory, move (rename) and copy. Moves across directories and
// copies are server-to-server transfers between two FTP connections, so no
// file data passes through the daemon. Every change drops the cached
// listings of the directories concerned.
//
// Paths are remote paths (resolved, beginning with '/'). The answers are
// OS/2 return codes: 0, 3, 5, 21, 123, 266.
#pragma once
#include "ftpfs/directory/DirectoryHost.h"

#include <cstdint>
#include <string>

namespace skiffd {

// "DELE": 0; 5 refused; 21 no connection; 123 a name no command can carry.
uint32_t DeleteRemoteFile(DirectoryHost& host, const std::string& path);
// "MKD": the same answers.
uint32_t MakeRemoteDirectory(DirectoryHost& host, const std::string& path);
// "RMD": the same answers.
uint32_t RemoveRemoteDirectory(DirectoryHost& host, const std::string& path);

// Renames within one directory (CWD, RNFR, RNTO), or copies server-side to
// another directory and deletes the source only once both transfer ends
// confirmed the copy. 0; 5 refused or failed; 21 no connection; 123 bad name.
uint32_t MoveRemote(DirectoryHost& host, const std::string& source, const std::string& target);

// Flag bits of a copy request.
enum CopyFlags : uint16_t { kCopyReplace = 0x0001, kCopyAppend = 0x0002 };

// Copies a file from one host to another (or the same) server-side, with
// "APPE" under kCopyAppend. 0; 5 target exists without kCopyReplace or
// kCopyAppend, or a later step failed; 266 no connection or the target
// refused passive mode (the kernel then copies by reading and writing);
// 123 bad name.
uint32_t CopyRemote(DirectoryHost& sourceHost, const std::string& source, DirectoryHost& targetHost,
                    const std::string& target, uint16_t flags);

}  // namespace skiffd
