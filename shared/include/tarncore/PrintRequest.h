// What the print dialog (PrintDlgProc, dialog 1800 of TARNCORE, loaded
// modeless) is to print: the create parameter the file manager and the
// editor pass. Its kind says how to read it, so that no path is ever taken
// for a record or the other way round; paths are whole (any length).
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"

#define PRINT_REQUEST_PATH 1   // one file: pszPath (the editor)
#define PRINT_REQUEST_FILES 2  // several files: apszFiles[cFiles] (a directory window's selection)

typedef struct _PRINTREQUEST {
    ULONG cb;      // sizeof(PRINTREQUEST)
    ULONG kind;    // PRINT_REQUEST_*
    PCSZ pszPath;
    PCSZ* apszFiles;
    ULONG cFiles;
} PRINTREQUEST, *PPRINTREQUEST;

extern "C" {
// The print dialog's procedure (TARNCORE ordinal 47).
MRESULT EXPENTRY PrintDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
}
