// TARNCORE's snapshot of the print queues (exports 42-46): a PrnList the
// caller owns, built from the spooler's queues, an information device
// context on the selected queue, its job properties and its queue name.
// Each entry holds private copies of the queue's texts and driver data.
#pragma once
#include "os2/pmgpi.h"
#include "os2/pmspl.h"

typedef struct _PRNLISTENTRY {
    PSZ queueName;
    PSZ comment;      // only when the queue's comment is not empty
    PSZ description;  // the comment, else the queue name: what the print dialog lists
    PSZ driverName;   // "DRIVER.Device"
    PSZ printers;     // the queue's printer names, separated by commas
    PSZ driverData;   // the queue's DRIVDATA (cb bytes) and one zero byte
} PRNLISTENTRY, *PPRNLISTENTRY;

typedef struct _PRNLIST {
    DEVOPENSTRUC devOpen;   // the open data of the last context opened on the list
    LONG selected;          // index of the selected entry
    LONG count;             // entries; 0: the list is empty
    PPRNLISTENTRY entries;
    PHCINFO forms;          // forms of the selected queue
    PHCINFO currentForm;
    LONG formCount;
    HDC infoDC;
    HPS infoPS;
    USHORT formIndex;
    CHAR description[260];  // the queue to select (the stored printer)
    CHAR queueName[260];    // the queue to print to
} PRNLIST, *PPRNLIST;

extern "C" {
// Builds the list from the spooler's queues and chooses the queue to
// print to (the one described by `description` once the print dialog has
// been initialised, else the default queue). 1 when built, else 0 (empty).
ULONG APIENTRY PrnCreatePrinterList(PPRNLIST list);
// Frees the entries; 1 when there were any.
ULONG APIENTRY PrnDestroyPrinterList(PPRNLIST list);
// An OD_INFO context on the selected queue for the data type, or 0.
HDC APIENTRY PrnOpenInfoDC(PPRNLIST list, PCSZ dataType);
// The driver's job properties of an entry: shown and changed with fPost,
// else queried into the entry's driver data. TRUE when the driver answered
// DEV_OK.
BOOL APIENTRY PrnQueryJobProperties(PPRNLIST list, ULONG index, BOOL fPost);
// The selected entry's queue name, or null for an empty list.
PSZ APIENTRY PrnQueryPrinterName(PPRNLIST list);
}
