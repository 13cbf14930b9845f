// The editor's own window messages (WM_USER + 800 to + 817) and the ids of
// the resources, frames and timers its windows use.
#pragma once
#include "os2/pmwin.h"

// Messages; receivers and senders as listed beside each.
constexpr ULONG WM_QP_DISPLAY = WM_USER + 800;      // 4896 edit client: buffer loaded or rebuilt
constexpr ULONG WM_QP_CLOSEBUFFER = WM_USER + 801;  // 4897 main client: query-save and close buffer mp1
constexpr ULONG WM_QP_DESTROYSLOT = WM_USER + 802;  // 4898 main client: destroy slot mp1
constexpr ULONG WM_QP_AUTOSAVE = WM_USER + 803;     // 4899 main frame/client: autosave buffer mp1
constexpr ULONG WM_QP_FINDDONE = WM_USER + 804;     // 4900 edit client: find or replace finished
constexpr ULONG WM_QP_REPLACEQUERY = WM_USER + 805; // 4901 edit client: show the replace query
constexpr ULONG WM_QP_FOUNDTEXT = WM_USER + 806;    // 4902 edit client: show a found text
constexpr ULONG WM_QP_LOADFILE = WM_USER + 807;     // 4903 edit client: reset the buffer and load a file
constexpr ULONG WM_QP_MACROSTEP = WM_USER + 808;    // 4904 edit window: replay macro step mp1
constexpr ULONG WM_QP_MACROEND = WM_USER + 809;     // 4905 edit window: replay ended
constexpr ULONG WM_QP_FINDCOLLECTOR = WM_USER + 811;  // 4907 main frame/client: open the Collector for finds
constexpr ULONG WM_QP_COLLECTORUPDATE = WM_USER + 812;  // 4908 main frame/client: Collector update
constexpr ULONG WM_QP_DELETEDRAGGED = WM_USER + 813;  // 4909 edit client: delete the dragged block
constexpr ULONG WM_QP_STACKMAIN = WM_USER + 815;    // 4911 main client: stack on the detached edit window
constexpr ULONG WM_QP_INITHELP = WM_USER + 817;     // 4913 main client: create the help instance

// Help panels of the windows (F1 where each has the focus).
constexpr USHORT kStatusHelpPanel = 61434, kToolbarHelpPanel = 61435, kEditHelpPanel = 61436;

// Resources of the editor module.
constexpr ULONG kResMainWindow = 9200;   // menu bar (the full one) and icon of a main window
constexpr ULONG kResMenuView = 2504;     // menu bar of a read-only buffer or none
constexpr ULONG kResPopupMain = 2516;    // main window popup
constexpr ULONG kResMenuDetachedEdit = 9204;  // menu bar of a detached edit window, edit mode
constexpr ULONG kResMenuDetachedView = 9206;  // the same in view mode
constexpr ULONG kResPopupStatus = 2514;  // status line popup
constexpr ULONG kResPointerXHair = 1114;
constexpr ULONG kResPointerDrag = 1132;
constexpr ULONG kResToolBitmap = 1204;

// Frame ids of the tool and status windows inside a main frame.
constexpr ULONG kFrameIdTool = 1202;
constexpr ULONG kFrameIdStatus = 1250;

// Timer of a main window that clears the status message.
constexpr ULONG kStatusTimer = 12;

// Message box window id of the editor's error boxes.
constexpr ULONG kBoxId = 4000;

// Frame creation flags of an edit window: several edit windows (title,
// buttons, sizing border, scroll bars) or one (border and scroll bars).
constexpr ULONG kEditFrameMulti = 0x50FB;
constexpr ULONG kEditFrameSingle = 0x12C0;
