// The standard file dialog: open and save-as dialogs over the drives of
// the drive table, with a file-name entry field, drive, type, directory
// and file lists, single or multiple selection, wildcard and .TYPE
// filters, a custom template and a dialog procedure the program may put
// in front of the default one (WinDefFileDlgProc).
//
// The dialog keeps the FILEDLG pointer in its QWL_USER window word, so a
// program's dialog procedure reaches the record with
// WinQueryWindowPtr(hwnd, QWL_USER). A modal run happens on the calling
// thread, which needs a message queue.
#pragma once
#include "os2/pmdlg.h"
#include "os2/dosfiles.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef PSZ APSZ[1];
typedef APSZ* PAPSZ;

// FILEDLG.fl
#define FDS_CENTER 0x00000001L          // centred over the parent
#define FDS_CUSTOM 0x00000002L          // template hMod/usDlgId instead of the standard one
#define FDS_FILTERUNION 0x00000004L     // a file shows when the type or the name pattern fits
#define FDS_HELPBUTTON 0x00000008L      // a Help button (BS_HELP) in the standard template
#define FDS_APPLYBUTTON 0x00000010L     // an Apply button in the standard template
#define FDS_PRELOAD_VOLINFO 0x00000020L
#define FDS_MODELESS 0x00000040L        // WinFileDlg returns the shown dialog instead of running it
#define FDS_INCLUDE_EAS 0x00000080L
#define FDS_OPEN_DIALOG 0x00000100L
#define FDS_SAVEAS_DIALOG 0x00000200L
#define FDS_MULTIPLESEL 0x00000400L     // the file list takes several names (papszFQFilename)
#define FDS_ENABLEFILELB 0x00000800L    // a save-as dialog's file list stays enabled

// FILEDLG.lSRC after a run, and mp2 of FDM_VALIDATE: where the name came from.
#define FDS_EFSELECTION 0
#define FDS_LBSELECTION 1

// FILEDLG.lSRC after a failed call (lReturn 0).
#define FDS_SUCCESSFUL 0
#define FDS_ERR_DEALLOCATE_MEMORY 1
#define FDS_ERR_FILTER_TRUNC 2
#define FDS_ERR_INVALID_DIALOG 3
#define FDS_ERR_INVALID_DRIVE 4
#define FDS_ERR_INVALID_FILTER 5
#define FDS_ERR_INVALID_PATHFILE 6
#define FDS_ERR_OUT_OF_MEMORY 7
#define FDS_ERR_PATH_TOO_LONG 8
#define FDS_ERR_TOO_MANY_FILE_TYPES 9
#define FDS_ERR_INVALID_VERSION 10
#define FDS_ERR_INVALID_CUSTOM_HANDLE 11
#define FDS_ERR_DIALOG_LOAD_ERROR 12
#define FDS_ERR_DRIVE_ERROR 13

// Messages the dialog sends to its own procedure.
#define FDM_FILTER (WM_USER + 40)    // mp1 file name, mp2 its .TYPE text or NULL: TRUE keeps it in the list
#define FDM_VALIDATE (WM_USER + 41)  // mp1 full name, mp2 FDS_EFSELECTION/FDS_LBSELECTION: TRUE accepts it
#define FDM_ERROR (WM_USER + 42)     // mp1 FDS_ERR_ code: 0 lets the dialog show its message

// Item ids of the standard template (a custom template uses the same).
#define DID_FILE_DIALOG 256
#define DID_FILENAME_TXT 257
#define DID_FILENAME_ED 258
#define DID_DRIVE_TXT 259
#define DID_DRIVE_CB 260
#define DID_FILTER_TXT 261
#define DID_FILTER_CB 262
#define DID_DIRECTORY_TXT 263
#define DID_DIRECTORY_LB 264
#define DID_FILES_TXT 265
#define DID_FILES_LB 266
#define DID_HELP_PB 267
#define DID_APPLY_PB 268
#define DID_OK_PB DID_OK
#define DID_CANCEL_PB DID_CANCEL

// What a file dialog is asked and what it answers. The caller clears it,
// sets cbSize and the fields it wants; in-memory only (native pointers).
typedef struct _FILEDLG {
    ULONG cbSize;               // sizeof(FILEDLG)
    ULONG fl;                   // FDS_*
    ULONG ulUser;               // the program's own
    LONG lReturn;               // out: DID_OK, DID_CANCEL, or 0 when the dialog failed
    LONG lSRC;                  // out: FDS_EFSELECTION/FDS_LBSELECTION, or an FDS_ERR_ code
    PSZ pszTitle;               // caption, NULL for "Open" / "Save As"
    PSZ pszOKButton;            // OK button text, NULL for "OK"
    PFNWP pfnDlgProc;           // the program's dialog procedure, NULL for WinDefFileDlgProc
    PSZ pszIType;               // initial .TYPE filter, NULL for all files
    PAPSZ papszITypeList;       // .TYPE filters offered, ended by a NULL entry
    PSZ pszIDrive;              // initial drive ("D:") when szFullFile names none
    PAPSZ papszIDriveList;      // drives offered, ended by NULL; NULL for every mapped drive
    HMODULE hMod;               // module of a custom template
    CHAR szFullFile[CCHMAXPATH];  // in: start directory, name or pattern; out: the chosen name
    PAPSZ papszFQFilename;      // out with FDS_MULTIPLESEL: the chosen names (WinFreeFileDlgList)
    ULONG ulFQFCount;           // out: how many names were chosen
    USHORT usDlgId;             // id of a custom template
    SHORT x;                    // dialog position when FDS_CENTER is not set
    SHORT y;
    SHORT sEAType;              // out: the EA type chosen, -1 for none
} FILEDLG, *PFILEDLG;

// Runs (or, with FDS_MODELESS, shows) the file dialog. Modal: non-zero
// (TRUE) when the dialog ran, with lReturn telling the button that ended
// it; NULLHANDLE when it could not start (lReturn 0, lSRC an FDS_ERR_
// code). Modeless: the dialog window.
HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
// The file dialog's default processing of a message; a program's
// pfnDlgProc passes every message it does not keep to it.
MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Frees the name list of a multiple-selection run; FALSE for NULL.
BOOL APIENTRY WinFreeFileDlgList(PAPSZ papszFQFilename);

#ifdef __cplusplus
}
#endif
