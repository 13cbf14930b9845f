// DosFSCtl: the control channel between a file-system daemon and its kernel
// driver. Only routing by driver name is served: the driver is our own
// in-process object (os2/internal/FsCtlChannel.h), fed by a front end.
#pragma once
#include "os2/types.h"

#define FSCTL_HANDLE 1
#define FSCTL_PATHNAME 2
#define FSCTL_FSDNAME 3

// The daemon's functions of the FTP driver.
#define FSCTL_FTP_REGISTER 0x9000     // data: 10 bytes; parms: ULONG in 0xFFFF, out the process id
#define FSCTL_FTP_GETREQUEST 0x9001   // parms: FSREQUESTPAIR; waits for the next request
#define FSCTL_FTP_REQUESTDONE 0x9002  // parms: FSREQUESTPAIR; gives the answered record back

#define FS_REQUEST_RECORD_SIZE 809
#define FS_REQUEST_DATA_SIZE 65535

// The parameter area of the get and done calls: where the daemon keeps the
// request record (809 bytes) and the data buffer (65535 bytes).
typedef struct _FSREQUESTPAIR {
    PBYTE pRecord;
    PBYTE pData;
} FSREQUESTPAIR, *PFSREQUESTPAIR;

// Sends a control call to a file-system driver. Answers 0, 252 when no
// driver of that name is known, 1 for an unknown function, 87 for areas of
// the wrong size, 95 when the driver was shut down while the caller waited
// for a request, 0xEF03 when the answered request has no waiting caller.
APIRET APIENTRY DosFSCtl(PVOID pData, ULONG cbData, PULONG pcbData, PVOID pParms, ULONG cbParms,
                         PULONG pcbParms, ULONG function, PCSZ pszRoute, HFILE hFile, ULONG method) noexcept;

// Flags of DosFSAttach (named apart from the request codes FS_ATTACH ...).
#define FSA_ATTACH 0
#define FSA_DETACH 1

// Attaches (FSA_ATTACH) or detaches (FSA_DETACH) a drive ("X:") of an
// installable file system; pData is the driver's attach parameter. The call
// reaches the driver's stand-in in its daemon's process (see
// os2/internal/FsAttach.h). Answers 0, the driver's code, or 252 when no
// daemon serves the file system.
APIRET APIENTRY DosFSAttach(PCSZ pszDevice, PCSZ pszFilesystem, PVOID pData, ULONG cbData, ULONG flag) noexcept;
