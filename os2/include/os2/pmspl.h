// The print spooler and the printer device calls: the queues of the system
// (SplEnumQueue, SplQueryDevice, level 3), printer device contexts
// (DevOpenDC with OD_INFO or OD_QUEUED), their forms (DevQueryHardcopyCaps),
// job properties (DevPostDeviceModes) and documents (DevEscape).
//
// The queues are the print spooler's destinations (CUPS): a queue's name
// is the destination's name, its comment the printer's description
// ("printer-info"), its driver name "CUPS." and the make and model, its
// printer the destination itself. The system's default destination has
// PRQ3_TYPE_APPDEFAULT. Driver data (DRIVDATA) carry the job options as
// zero-ended "key=value" texts after the fixed part: "printer=NAME",
// "media=..." (a media name of the destination) and "sides=...".
//
// A presentation space on a printer context works in the page units it was
// created with (PU_TWIPS: 1440 per inch), its origin at the bottom left of
// the form's printable area. Its fonts are the system's scalable fonts
// (positive lMatch, device resolution 1000 x 1000) and the printer's own
// fonts of its description (negative lMatch); the character box
// (GpiSetCharBox) sets their size. On a queued context the pages between
// DEVESC_STARTDOC and DEVESC_ENDDOC become one PDF document, text kept as
// text, which DEVESC_ENDDOC hands to the queue as one job; a queued context
// closed without DEVESC_ENDDOC sends nothing.
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"
#include "os2/pmgpi.h"

typedef ULONG SPLERR;

#define NERR_BufTooSmall 2123
#define NERR_QNotFound 2150
#define NERR_DestNotFound 2152
#define NERR_SpoolerNotLoaded 2161

// Queue types (PRQINFO3 fsType).
#define PRQ3_TYPE_RAW 0x0001
#define PRQ3_TYPE_BYPASS 0x0002
#define PRQ3_TYPE_APPDEFAULT 0x0004

// Queue status (PRQINFO3 fsStatus).
#define PRQ3_PAUSED 0x0001
#define PRQ3_PENDING 0x0002

// Driver data: the fixed part, then abGeneralData (cb counts all of it).
typedef struct _DRIVDATA {
    LONG cb;
    LONG lVersion;
    CHAR szDeviceName[32];
    CHAR abGeneralData[1];
} DRIVDATA, *PDRIVDATA;
#define DRIVDATA_FIXED 40  // bytes before abGeneralData

// One queue (level 3).
typedef struct _PRQINFO3 {
    PSZ pszName;
    USHORT uPriority;
    USHORT uStartTime;
    USHORT uUntilTime;
    USHORT fsType;
    PSZ pszSepFile;
    PSZ pszPrProc;
    PSZ pszParms;
    PSZ pszComment;
    USHORT fsStatus;
    USHORT cJobs;
    PSZ pszPrinters;
    PSZ pszDriverName;
    PDRIVDATA pDriverData;
} PRQINFO3, *PPRQINFO3;

// One printer device (level 3).
typedef struct _PRDINFO3 {
    PSZ pszPrinterName;
    PSZ pszUserName;
    PSZ pszLogAddr;
    USHORT uJobId;
    USHORT fsStatus;
    PSZ pszStatus;
    PSZ pszComment;
    PSZ pszDrivers;
    USHORT time;
    USHORT usTimeOut;
} PRDINFO3, *PPRDINFO3;

// One form of a printer, sizes in millimetres (68 bytes).
typedef struct _HCINFO {
    CHAR szFormname[32];
    LONG cx;           // sheet width
    LONG cy;           // sheet height
    LONG xLeftClip;    // printable area
    LONG yBottomClip;
    LONG xRightClip;
    LONG yTopClip;
    LONG xPels;        // printable area in device pels
    LONG yPels;
    LONG flAttributes; // HCAPS_*
} HCINFO, *PHCINFO;
static_assert(sizeof(HCINFO) == 68);
#define HCAPS_CURRENT 0x0001
#define HCAPS_SELECTABLE 0x0002

// DevPostDeviceModes options and results.
#define DPDM_POSTJOBPROP 0
#define DPDM_CHANGEPROP 1
#define DPDM_QUERYJOBPROP 2
#define DPDM_ERROR (-1)
#define DPDM_NONE 0

// DevEscape codes and results.
#define DEVESC_ERROR (-1)
#define DEVESC_NOTIMPLEMENTED 0
#define DEVESC_QUERYESCSUPPORT 0
#define DEVESC_STARTDOC 8150
#define DEVESC_ENDDOC 8151
#define DEVESC_ABORTDOC 8153
#define DEVESC_NEWFRAME 16300

#ifdef __cplusplus
extern "C" {
#endif

// The queues: with cbBuf too small for any, NERR_BufTooSmall (2123); for some
// of them, ERROR_MORE_DATA (234) with those that fit; *pcbNeeded always the
// bytes for all. pcReturned: records written, pcTotal: queues. Texts and
// driver data follow the records in the buffer. A spooler that cannot be
// reached answers NERR_SpoolerNotLoaded.
SPLERR APIENTRY SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                             PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);
// One printer device by name: as SplEnumQueue for one record; NERR_DestNotFound
// for a name the spooler does not know.
SPLERR APIENTRY SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                               PULONG pcbNeeded);

// The forms of a printer context: lForms 0 gives their number; else up to
// lForms of them from lStartForm (0-based) into phci, and the number given.
// DQHC_ERROR (-1) on a bad context or arguments.
#define DQHC_ERROR (-1)
LONG APIENTRY DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, PHCINFO phci);
// Job properties of a printer (pszName, or pszDeviceName without it). With
// pdrivDriverData null: the bytes its driver data need. DPDM_QUERYJOBPROP
// fills them with the printer's defaults (keeping options already there
// that the printer knows); DPDM_POSTJOBPROP shows the job properties dialog
// (media and sides) and stores what the user chose. DEV_OK, DPDM_NONE when
// the dialog was cancelled, DPDM_ERROR for an unknown printer or too small
// driver data.
LONG APIENTRY DevPostDeviceModes(HAB hab, PDRIVDATA pdrivDriverData, PCSZ pszDriverName, PCSZ pszDeviceName,
                                 PCSZ pszName, ULONG flOptions);
// Document escapes of a queued context: STARTDOC (the document's name in
// pbInData), NEWFRAME, ENDDOC (the job number as 2 bytes in pbOutData when
// *plOutCount >= 2), ABORTDOC. DEV_OK, DEVESC_ERROR, DEVESC_NOTIMPLEMENTED.
LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData);

#ifdef __cplusplus
}
#endif
