// The kernel's drive requests: FS_ATTACH (attach, detach and query a
// drive), FS_FSINFO (size and label), FS_VERIFYUNCNAME and FS_PROCESSNAME,
// read from and answered in the request record.
#pragma once
#include "ftpfs/requests/RequestRecord.h"

namespace skiffd {

// Installs these handlers in the dispatch table and the path resolver of
// the directory and file requests (once, at the daemon's start).
void InstallDriveRequestHandlers();

// The handlers, for the dispatch table and the tests.
uint16_t HandleAttach(RequestRecord& record, uint8_t* data);
uint16_t HandleFsInfo(RequestRecord& record, uint8_t* data);
uint16_t HandleVerifyUncName(RequestRecord& record, uint8_t* data);
uint16_t HandleProcessName(RequestRecord& record, uint8_t* data);

}  // namespace skiffd
