// The kernel's requests on files: open or create, read, write, close,
// commit, move the file position, change the size, and the information of
// open files, paths and attributes. Each handler reads its arguments from
// the request record and answers in it (return codes: 0 done; 2 file not
// found; 3 path not found; 5 access denied or a read that failed; 6 unknown
// file handle; 21 not ready: foreign handle, no resolver, the drive's host
// serves no files or the pool had no connection; 29 write fault; 50 not
// supported; 110 open failed; 111 buffer overflow; 123 a name with control
// characters; 124 invalid level; 131 negative seek).
//
// What a front end must know:
// - An open file's handle (sffsd) holds the FtpFile's identifier and the
//   daemon's process id; every answer on the handle updates the sffsi size
//   (offset 18) and position (22). FS_OPEN writes position 0.
// - The size of a file opened from a listing is a hint until the file has
//   been read to its end (the listing may be out of date): read until a
//   short answer, or ask FS_CHGFILEPTR type 2 (which reads on to the true
//   end) for the true size.
// - FS_READ never answers a short file with 0: a transfer that broke off or
//   was aborted answers 5 with length 0.
// - Changes reach the server at FS_COMMIT and FS_CLOSE, which answer 29
//   when they could not be stored; a created or replaced file is stored at
//   the close even when it stayed empty.
// - FS_WRITE and FS_NEWSIZE on a handle opened for reading answer 5.
// - FS_CHGFILEPTR takes a signed 32-bit offset: positions beyond 2 GiB are
//   reached from the current position (type 1); sizes and positions beyond
//   4 GiB read 0xFFFFFFFF in the sffsi.
// - Names are matched exactly (case-sensitively).
// Requests on one handle must come one at a time in the order of the
// caller; the handlers still serialise the requests on a file.
#pragma once
#include "ftpfs/requests/RequestRecord.h"

#include <cstdint>

namespace skiffd {

// Installs the file requests' handlers in the dispatch table (FS_FILELOCKS,
// FS_CANCELLOCKREQUEST and FS_FLUSHBUF stay without one: 50).
void InstallFileRequestHandlers();

uint16_t HandleOpen(RequestRecord& record, uint8_t* data);
uint16_t HandleRead(RequestRecord& record, uint8_t* data);
uint16_t HandleWrite(RequestRecord& record, uint8_t* data);
uint16_t HandleClose(RequestRecord& record, uint8_t* data);
uint16_t HandleCommit(RequestRecord& record, uint8_t* data);
uint16_t HandleChgFilePtr(RequestRecord& record, uint8_t* data);
uint16_t HandleNewSize(RequestRecord& record, uint8_t* data);
uint16_t HandleFileInfo(RequestRecord& record, uint8_t* data);
uint16_t HandlePathInfo(RequestRecord& record, uint8_t* data);
uint16_t HandleFileAttribute(RequestRecord& record, uint8_t* data);

}  // namespace skiffd
