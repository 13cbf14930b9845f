// The help manager: help instances over a help library (compiled by twhc,
// see os2/internal/HelpLibrary.h), help tables that map the windows and
// controls of a program to panels, and the help window with its contents,
// index, links, Back and search.
//
// WM_HELP travels from a control to its dialog or frame (F1 becomes WM_HELP
// at the frame, a BS_HELP button and a MIS_HELP menu item post it); what the
// program leaves to the default processing reaches the HK_HELP hooks and
// then the help instance associated with the frame or one of its owners.
// That instance looks the frame's id up in its help table and the focus
// window's id (a menu item's id for menu help) in the row's subtable and
// shows the panel; it tells the program of what it cannot do with HM_ERROR,
// HM_HELPSUBITEM_NOT_FOUND and HM_EXT_HELP_UNDEFINED, sent to the active
// window (HM_SET_ACTIVE_WINDOW), else the associated frame, and to a
// frame's client when it has one.
//
// A help instance is a window of the thread that created it; send it the
// HM_ messages from any thread (WinSendMsg).
#pragma once
#include "os2/pmwin.h"
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One subtable: the words per row (2), then rows {control id, panel},
// ended by a 0 id.
typedef USHORT HELPSUBTABLE;
typedef HELPSUBTABLE* PHELPSUBTABLE;

// One row of a help table in memory; a table ends with idAppWindow 0.
typedef struct _HELPTABLE {
    USHORT idAppWindow;               // id of the frame or dialog
    PHELPSUBTABLE phstHelpSubTable;   // its controls' panels
    USHORT idExtPanel;                // its extended-help panel
} HELPTABLE, *PHELPTABLE;

// A help table kept as resources (RT_HELPTABLE id with its RT_HELPSUBTABLEs)
// instead of a table in memory: the form PM programs write as
// (PHELPTABLE)MAKELONG(id, 0xFFFF).
#define HELPTABLE_FROM_RESOURCE(id) ((PHELPTABLE)(uintptr_t)MAKEULONG((id), 0xFFFF))

// What WinCreateHelpInstance is given. In-memory only (native pointers).
typedef struct _HELPINIT {
    ULONG cb;                          // the size the program knows (not checked)
    ULONG ulReturnCode;                // out: 0 or an HMERR_ code
    PSZ pszTutorialName;               // not used
    PHELPTABLE phtHelpTable;           // in memory, or HELPTABLE_FROM_RESOURCE(id)
    HMODULE hmodHelpTableModule;       // module of a resource help table
    HMODULE hmodAccelActionBarModule;  // not used
    ULONG idAccelTable;                // not used
    ULONG idActionBar;                 // not used
    PSZ pszHelpWindowTitle;            // caption of the help window
    ULONG fShowPanelId;                // CMIC_SHOW_PANEL_ID puts panel ids in the titles
    PSZ pszHelpLibraryName;            // library file: a path, or a name found along HELP
} HELPINIT, *PHELPINIT;

#define CMIC_HIDE_PANEL_ID 0x0000
#define CMIC_SHOW_PANEL_ID 0x0001
#define CMIC_TOGGLE_PANEL_ID 0x0002

// HM_DISPLAY_HELP mp2: mp1 is a panel id (SHORT) or a panel name (PSZ).
#define HM_RESOURCEID 0
#define HM_PANELNAME 1

// HK_HELP: BOOL hook(HAB, SHORT usMode, SHORT idTopic, SHORT idSubTopic,
// PRECTL prcPosition); TRUE when the hook gave the help itself.
#define HLPM_FRAME (-1)   // the frame itself: idTopic the frame id
#define HLPM_WINDOW (-2)  // a window in it: idTopic the frame id, idSubTopic the focus window id
#define HLPM_MENU (-3)    // a menu item: idTopic the frame id, idSubTopic the item id
typedef BOOL(EXPENTRY* PFNHELPHOOK)(HAB hab, SHORT usMode, SHORT idTopic, SHORT idSubTopic, PRECTL prcPosition);

// Messages to a help instance (answers: 0 done, else an HMERR_ code).
#define HM_MSG_BASE 0x0220
#define HM_DISMISS_WINDOW (HM_MSG_BASE + 0x0001)
#define HM_DISPLAY_HELP (HM_MSG_BASE + 0x0002)      // mp1 panel, mp2 HM_RESOURCEID/HM_PANELNAME
#define HM_EXT_HELP (HM_MSG_BASE + 0x0003)          // the active window's extended help
#define HM_GENERAL_HELP HM_EXT_HELP
#define HM_SET_ACTIVE_WINDOW (HM_MSG_BASE + 0x0004)  // mp1 active window, mp2 relative window
#define HM_LOAD_HELP_TABLE (HM_MSG_BASE + 0x0005)    // mp1 table id, mp2 module
#define HM_CREATE_HELP_TABLE (HM_MSG_BASE + 0x0006)  // mp1 PHELPTABLE
#define HM_SET_HELP_WINDOW_TITLE (HM_MSG_BASE + 0x0007)  // mp1 PSZ
#define HM_SET_SHOW_PANEL_ID (HM_MSG_BASE + 0x0008)      // mp1 CMIC_
#define HM_REPLACE_HELP_FOR_HELP (HM_MSG_BASE + 0x0009)
#define HM_REPLACE_USING_HELP HM_REPLACE_HELP_FOR_HELP
#define HM_HELP_INDEX (HM_MSG_BASE + 0x000a)
#define HM_HELP_CONTENTS (HM_MSG_BASE + 0x000b)
#define HM_KEYS_HELP (HM_MSG_BASE + 0x000c)          // the panel the program names for HM_QUERY_KEYS_HELP
#define HM_SET_HELP_LIBRARY_NAME (HM_MSG_BASE + 0x000d)  // mp1 PSZ
#define HM_QUERY (HM_MSG_BASE + 0x001c)              // mp1 MPFROM2SHORT(HMQW_, 0)
#define HM_SET_COVERPAGE_SIZE (HM_MSG_BASE + 0x001d)  // mp1 PRECTL (desktop pixels)
// Messages from a help instance to the program.
#define HM_ERROR (HM_MSG_BASE + 0x000e)                  // mp1 HMERR_ code
#define HM_HELPSUBITEM_NOT_FOUND (HM_MSG_BASE + 0x000f)  // mp1 HLPM_ mode, mp2 MPFROM2SHORT(topic, subtopic); TRUE: handled
#define HM_QUERY_KEYS_HELP (HM_MSG_BASE + 0x0010)        // answer: the keys-help panel
#define HM_TUTORIAL (HM_MSG_BASE + 0x0011)
#define HM_EXT_HELP_UNDEFINED (HM_MSG_BASE + 0x0012)
#define HM_GENERAL_HELP_UNDEFINED HM_EXT_HELP_UNDEFINED
#define HM_ACTIONBAR_COMMAND (HM_MSG_BASE + 0x0013)
#define HM_INFORM (HM_MSG_BASE + 0x0014)

// HM_QUERY questions.
#define HMQW_COVERPAGE 0x0001       // the help window (frame), 0 when not shown
#define HMQW_INDEX 0x0002           // TRUE while the index shows
#define HMQW_TOC 0x0003             // TRUE while the contents show
#define HMQW_SEARCH 0x0004          // TRUE while search results show
#define HMQW_RES_VIEWPORT 0x00f2    // the panel id that shows, 0 when none

#define HMERR_NO_FRAME_WND_IN_CHAIN 0x00001001L
#define HMERR_INVALID_ASSOC_APP_WND 0x00001002L
#define HMERR_INVALID_ASSOC_HELP_INST 0x00001003L
#define HMERR_INVALID_DESTROY_HELP_INST 0x00001004L
#define HMERR_NO_HELP_INST_IN_CHAIN 0x00001005L
#define HMERR_INVALID_HELP_INSTANCE_HDL 0x00001006L
#define HMERR_INVALID_QUERY_APP_WND 0x00001007L
#define HMERR_HELP_INST_CALLED_INVALID 0x00001008L
#define HMERR_HELPTABLE_UNDEFINE 0x00001009L
#define HMERR_HELP_INSTANCE_UNDEFINE 0x0000100aL
#define HMERR_HELPITEM_NOT_FOUND 0x0000100bL
#define HMERR_INVALID_HELPSUBITEM_SIZE 0x0000100cL
#define HMERR_HELPSUBITEM_NOT_FOUND 0x0000100dL
#define HMERR_INDEX_NOT_FOUND 0x00002001L
#define HMERR_CONTENT_NOT_FOUND 0x00002002L
#define HMERR_OPEN_LIB_FILE 0x00002003L
#define HMERR_READ_LIB_FILE 0x00002004L
#define HMERR_CLOSE_LIB_FILE 0x00002005L
#define HMERR_INVALID_LIB_FILE 0x00002006L
#define HMERR_NO_MEMORY 0x00002007L
#define HMERR_ALLOCATE_SEGMENT 0x00002008L
#define HMERR_FREE_MEMORY 0x00002009L
#define HMERR_PANEL_NOT_FOUND 0x00002010L
#define HMERR_DATABASE_NOT_OPEN 0x00002011L

// Creates a help instance on the calling thread (which needs a message
// queue) with its library and help table. NULLHANDLE when the library
// cannot be read or the table cannot be loaded; phinitHMInitStructure->
// ulReturnCode tells why (HMERR_OPEN_LIB_FILE, HMERR_INVALID_LIB_FILE,
// HMERR_HELPTABLE_UNDEFINE).
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
// Ends an instance: its window, help window and associations. FALSE for
// a handle that is no instance.
BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance);
// Associates an instance with a frame (hwndHelpInstance 0: ends the
// frame's association). FALSE for a bad instance or window.
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance associated with a window's frame or with one of the
// frames that own it; NULLHANDLE when there is none.
HWND APIENTRY WinQueryHelpInstance(HWND hwndApp);
// Replace an instance's help table (HM_CREATE_HELP_TABLE / HM_LOAD_HELP_TABLE).
BOOL APIENTRY WinCreateHelpTable(HWND hwndHelpInstance, PHELPTABLE phtHelpTable);
BOOL APIENTRY WinLoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE Module);

#ifdef __cplusplus
}
#endif
