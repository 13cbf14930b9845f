// Window services of the platform layer: anchor blocks, message queues,
// windows and classes, positions, frames and frame controls, input, painting,
// menus, standard controls, message boxes, timers, clipboard, error info and
// the task list.
//
// Threads: every window belongs to the message queue of the thread that
// created it, and its procedure runs only on that thread. WinSendMsg to a
// window of another thread queues the message there and waits for the
// answer; while it waits the sender serves messages sent to its own windows,
// so two threads that send to each other never stall. WinPostMsg only
// queues. A modal run (message box, tracking, menus) is a nested message loop.
//
// Calls with a bad handle or bad arguments return their error value (FALSE,
// NULLHANDLE, 0) and set the anchor block's last error (WinGetLastError).
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"
#if __has_include("os2/pmgpi.h")
#include "os2/pmgpi.h"  // regions, bitmaps and the drawing helpers the window calls take
#endif

// Declares the window services a program is built on: handle and callback types, message numbers,
// style and flag bits, the records that travel with messages, and the calls themselves. A thread
// gets an anchor block from WinInitialize and a queue from WinCreateMsgQueue, registers a
// procedure under a class name, creates windows of that class and then loops over WinGetMsg and
// WinDispatchMsg until WM_QUIT. Messages carry two pointer-sized parameters, packed and unpacked
// with the macros of pmtypes.h. Teardown runs the other way round: windows, then the queue, then
// WinTerminate.
typedef ULONG ERRORID;
typedef LHANDLE HENUM;
typedef LHANDLE HATOMTBL;
typedef USHORT ATOM;
typedef char* PCH;
typedef const char* PCCH;
typedef LHANDLE HRGN;
// The shape of a window procedure: WinRegisterClass takes one, CLASSINFO reports one and
// WinSubclassWindow swaps one for another. Numbers reach it cast into the two MPARAMs. Read a
// number with LONGFROMMP or SHORT1FROMMP and an address with PVOIDFROMMP, because LONGFROMMP cuts
// the value to a ULONG.
typedef MRESULT(EXPENTRY* PFNWP)(HWND, ULONG, MPARAM, MPARAM);
typedef HACCEL* PHACCEL;

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_CALCVALIDRECTS 0x0009
#define WM_SETWINDOWPARAMS 0x000a
#define WM_QUERYWINDOWPARAMS 0x000b
#define WM_HITTEST 0x000c
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_SETSELECTION 0x0010
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_SEM1 0x0025
#define WM_SEM2 0x0026
#define WM_SEM3 0x0027
#define WM_SEM4 0x0028
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002a
#define WM_SYSCOLORCHANGE 0x002b
#define WM_SYSVALUECHANGED 0x002d
#define WM_PRESPARAMCHANGED 0x002f
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003a
#define WM_INITDLG 0x003b
#define WM_SUBSTITUTESTRING 0x003c
#define WM_MATCHMNEMONIC 0x003d
#define WM_SAVEAPPLICATION 0x003e
#define WM_FLASHWINDOW 0x0040
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_FOCUSCHANGE 0x0043
#define WM_SETBORDERSIZE 0x0044
#define WM_TRACKFRAME 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_SETICON 0x0047
#define WM_QUERYICON 0x0048
#define WM_SETACCELTABLE 0x0049
#define WM_QUERYACCELTABLE 0x004a
#define WM_TRANSLATEACCEL 0x004b
#define WM_QUERYTRACKINFO 0x004c
#define WM_QUERYBORDERSIZE 0x004d
#define WM_NEXTMENU 0x004e
#define WM_ERASEBACKGROUND 0x004f
#define WM_QUERYFRAMEINFO 0x0050
#define WM_QUERYFOCUSCHAIN 0x0051
#define WM_OWNERPOSCHANGE 0x0052
#define WM_CALCFRAMERECT 0x0053
#define WM_WINDOWPOSCHANGED 0x0055
#define WM_ADJUSTFRAMEPOS 0x0056
#define WM_QUERYFRAMECTLCOUNT 0x0059
#define WM_QUERYHELPINFO 0x005b
#define WM_SETHELPINFO 0x005c
#define WM_ERROR 0x005d
#define WM_RENDERFMT 0x0060
#define WM_RENDERALLFMTS 0x0061
#define WM_DESTROYCLIPBOARD 0x0062
#define WM_DRAWCLIPBOARD 0x0067
// Marks the start of a range, not a message of its own: 0x0070 to 0x0079 holds the move plus down,
// up and double click of three buttons. The pair suits the filter arguments of WinGetMsg and
// WinPeekMsg. WM_CHAR, at 0x007a, lies just outside.
#define WM_MOUSEFIRST 0x0070
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_MOUSELAST 0x0079
#define WM_CHAR 0x007a
#define WM_VIOCHAR 0x007b
#define WM_JOURNALNOTIFY 0x007c
#define WM_MSGBOXINIT 0x010e
#define WM_MSGBOXDISMISS 0x010f
#define WM_CTLCOLORCHANGE 0x0129
#define WM_QUERYCTLTYPE 0x0130
// A second, separate mouse range, 0x0410 to 0x0419, for chords, motion and single clicks. A filter
// from WM_MOUSEFIRST to WM_MOUSELAST misses these, and WM_BEGINDRAG and its neighbours from 0x0420
// on belong to neither range.
#define WM_EXTMOUSEFIRST 0x0410
#define WM_CHORD 0x0410
#define WM_BUTTON1MOTIONSTART 0x0411
#define WM_BUTTON1MOTIONEND 0x0412
#define WM_BUTTON1CLICK 0x0413
#define WM_BUTTON2MOTIONSTART 0x0414
#define WM_BUTTON2MOTIONEND 0x0415
#define WM_BUTTON2CLICK 0x0416
#define WM_BUTTON3MOTIONSTART 0x0417
#define WM_BUTTON3MOTIONEND 0x0418
#define WM_BUTTON3CLICK 0x0419
#define WM_EXTMOUSELAST 0x0419
#define WM_BEGINDRAG 0x0420
#define WM_ENDDRAG 0x0421
#define WM_SINGLESELECT 0x0422
#define WM_OPEN 0x0423
#define WM_CONTEXTMENU 0x0424
#define WM_CONTEXTHELP 0x0425
#define WM_TEXTEDIT 0x0426
#define WM_BEGINSELECT 0x0427
#define WM_ENDSELECT 0x0428
// Programs number their own messages from here upward. The system and control messages above stay
// below 0x1000, so WM_USER + n cannot collide with one of them.
#define WM_USER 0x1000

// ---------------------------------------------------------------- messages: controls
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
#define SM_SETHANDLE 0x0100
#define SM_QUERYHANDLE 0x0101
#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_REMOVEITEM 0x0188
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018a
#define MM_QUERYITEMTEXT 0x018b
#define MM_QUERYITEMTEXTLENGTH 0x018c
#define MM_SETITEMHANDLE 0x018d
#define MM_SETITEMTEXT 0x018e
#define MM_ITEMPOSITIONFROMID 0x018f
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MM_QUERYITEMRECT 0x0194
#define MM_QUERYDEFAULTITEMID 0x0431
#define MM_SETDEFAULTITEMID 0x0432
#define SBM_SETSCROLLBAR 0x01a0
#define SBM_SETPOS 0x01a1
#define SBM_QUERYPOS 0x01a2
#define SBM_QUERYRANGE 0x01a3
#define SBM_SETTHUMBSIZE 0x01a6
#define TBM_SETHILITE 0x01e3
#define TBM_QUERYHILITE 0x01e4

// ---------------------------------------------------------------- special handles
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
// HWND_TOP and HWND_BOTTOM are small reserved numbers that stand in for a sibling in the
// hwndInsertBehind argument of WinCreateWindow and WinSetWindowPos. They name a place in the
// stacking order, not a window to send messages to.
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)
#define HWND_THREADCAPTURE ((HWND)5)

// ---------------------------------------------------------------- window and class styles
#define WS_VISIBLE 0x80000000L
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
// The general window styles end here, at 0x00010000. The lower 16 bits of the style belong to the
// window's class, so the same bit means different things to different classes: 0x0040 is BS_BITMAP
// for a button but SS_AUTOSIZE for a static control.
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L
#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
// From here on the class styles have the same bit values as their WS_ counterparts
// (CS_CLIPCHILDREN and WS_CLIPCHILDREN are both 0x20000000), whereas the low CS_ bits have no WS_
// twin. Keep the two lists in step when changing one.
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

// ---------------------------------------------------------------- predefined classes
#define WC_FRAME ((PSZ)"#1")
#define WC_COMBOBOX ((PSZ)"#2")
#define WC_BUTTON ((PSZ)"#3")
#define WC_MENU ((PSZ)"#4")
#define WC_STATIC ((PSZ)"#5")
#define WC_ENTRYFIELD ((PSZ)"#6")
#define WC_LISTBOX ((PSZ)"#7")
#define WC_SCROLLBAR ((PSZ)"#8")
#define WC_TITLEBAR ((PSZ)"#9")
#define WC_MLE ((PSZ)"#10")
#define WC_SPINBUTTON ((PSZ)"#32")
#define WC_CONTAINER ((PSZ)"#37")
#define WC_SLIDER ((PSZ)"#38")
#define WC_VALUESET ((PSZ)"#39")
#define WC_NOTEBOOK ((PSZ)"#40")

// ---------------------------------------------------------------- frames
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
// Both buttons together: 0x10 | 0x20. To ask whether a frame has both, compare the masked value
// with FCF_MINMAX; a plain non-zero test is already true with one of them.
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L
#define FCF_SYSMODAL 0x00010000L
#define FCF_SCREENALIGN 0x00020000L
#define FCF_MOUSEALIGN 0x00040000L
#define FCF_HIDEBUTTON 0x01000000L
// Not a single bit: FCF_HIDEBUTTON (0x01000000) joined with FCF_MAXBUTTON (0x00000020).
#define FCF_HIDEMAX 0x01000020L
#define FCF_AUTOICON 0x40000000L
// The sum of title bar, system menu, menu, size border and both buttons (0x003F), shell position
// and task list (0x0C00), and icon and accelerator table (0xC000). Menu, icon and table are loaded
// by idResources, so a program without those resources has to take the three bits out, or creating
// the frame fails.
#define FCF_STANDARD 0x0000CC3FL
// FS_ bits go into the window style of a WC_FRAME window, FCF_ bits into its creation flags. The
// names run in parallel but the values do not: FS_BORDER is 0x0100, which read as a creation flag
// would be FCF_DLGBORDER.
#define FS_ICON 0x00000001L
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L
#define FS_AUTOICON 0x00001000L
#define FS_STANDARD 0x0000000FL
// Window ids of the frame's own children, for WinWindowFromID(hwndFrame, FID_CLIENT) and the like.
// The numbers coincide with some SC_ commands (0x8002 is also SC_MINIMIZE), which does no harm
// because one is a window id and the other a command value.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008
// State bits of a frame, read from its QWS_FLAGS window word, unlike the FS_ bits, which sit in
// the style.
#define FF_FLASHWINDOW 0x0001
#define FF_ACTIVE 0x0002
#define FF_FLASHHILITE 0x0004
#define FF_OWNERHIDDEN 0x0008
#define FF_DLGDISMISSED 0x0010
#define FF_OWNERDISABLED 0x0020
#define FF_SELECTED 0x0040
#define FF_NOACTIVATESWP 0x0080
#define FI_FRAME 0x00000001L
#define FI_OWNERHIDE 0x00000002L
#define FI_ACTIVATEOK 0x00000004L
#define FI_NOMOVEWITHOWNER 0x00000008L

// Frame data given to WinCreateWindow for a WC_FRAME (as its pCtlData).
typedef struct _FRAMECDATA {
    USHORT cb;
    // Takes FCF_ bits. It is the same set of flags that WinCreateStdWindow receives through
    // pflCreateFlags.
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

// ---------------------------------------------------------------- positions
#define SWP_SIZE 0x0001
// The flags choose which arguments of WinSetWindowPos count: x and y with SWP_MOVE, cx and cy with
// SWP_SIZE, hwndInsertBehind with SWP_ZORDER. The others are ignored, so a call that just shows a
// window may pass zeros with SWP_SHOW.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE 0x8000

// A window position as PM keeps it (36 bytes; stored by callers in files).
typedef struct _SWP {
    // The fields stand in the reverse order of WinSetWindowPos's arguments: cy before cx, y before
    // x. An initialiser written in the order x, y, cx, cy compiles but swaps position and size, so
    // set the fields by name.
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;
// Nine fields of four bytes each give the 36. Widening a handle to pointer size, or adding a
// field, would make records already stored in files unreadable, so the build stops here instead.
static_assert(sizeof(SWP) == 36, "SWP is a 36-byte record");

// Frame tracking (WM_TRACKFRAME, WinTrackRect).
#define TF_LEFT 0x0001
#define TF_TOP 0x0002
#define TF_RIGHT 0x0004
#define TF_BOTTOM 0x0008
// Moving is tracking all four edges at once: 1 | 2 | 4 | 8. Test for it with (fs & TF_MOVE) ==
// TF_MOVE, since a sizing operation on one edge also shares a bit with this mask.
#define TF_MOVE 0x000F
#define TF_SETPOINTERPOS 0x0010
#define TF_GRID 0x0020
#define TF_STANDARD 0x0040
#define TF_ALLINBOUNDARY 0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY 0x0200
// WinTrackRect both reads and writes this record: rclTrack holds the starting rectangle going in
// and the rectangle the user settled on coming out. cxGrid and cyGrid matter with TF_GRID, and
// rclBoundary with the boundary flags. The minimum and maximum sizes limit sizing, so fill them in
// too.
typedef struct _TRACKINFO {
    LONG cxBorder;
    LONG cyBorder;
    LONG cxGrid;
    LONG cyGrid;
    LONG cxKeyboard;
    LONG cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
} TRACKINFO, *PTRACKINFO;

// ---------------------------------------------------------------- window words
#define QWL_USER 0
// Same offset as QWL_USER, so the two overlap: a USHORT written here changes part of the ULONG or
// pointer kept at QWL_USER. A class picks one use for these bytes and reserves enough of them with
// cbWindowData.
#define QWS_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
// A procedure address, so it goes through WinQueryWindowPtr and WinSetWindowPtr; the ULONG calls
// have room for four bytes and would lose the upper half of a 64-bit address.
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)
#define QWS_XRESTORE (-5)
#define QWS_YRESTORE (-6)
#define QWS_CXRESTORE (-7)
#define QWS_CYRESTORE (-8)
#define QWS_XMINIMIZE (-9)
#define QWS_YMINIMIZE (-10)
// Frame window words.
#define QWS_FLAGS 0x0008
// These offsets are not negative, so they index the window bytes of the frame class. On a window
// of another class the same index reaches whatever that class keeps there, so use them on frames
// alone.
#define QWS_RESULT 0x000a
#define QWL_HWNDFOCUSSAVE 0x0018
#define QWL_DEFBUTTON 0x0040

// WinQueryWindow relations.
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
// Owner and parent are separate relations. The owner receives a control's WM_CONTROL and
// WM_COMMAND messages; the parent is the window whose area and coordinates the child lives in.
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// ---------------------------------------------------------------- queue messages
typedef struct _QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
} QMSG, *PQMSG;

// Tells WinPeekMsg to take the message off the queue. With PM_NOREMOVE it stays there and the next
// WinGetMsg or WinPeekMsg finds it again, so a loop that handles what it peeked must remove it.
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// Queue status flags (WinQueryQueueStatus).
#define QS_KEY 0x0001
#define QS_MOUSEBUTTON 0x0002
#define QS_MOUSEMOVE 0x0004
#define QS_MOUSE 0x0006
#define QS_TIMER 0x0008
#define QS_PAINT 0x0010
#define QS_POSTMSG 0x0020
#define QS_SEM1 0x0040
#define QS_SEM2 0x0080
#define QS_SEM3 0x0100
#define QS_SEM4 0x0200
#define QS_SENDMSG 0x0400

// ---------------------------------------------------------------- keyboard
#define KC_NONE 0x0000
// The flags say which other parts of WM_CHAR mean something: the character with KC_CHAR, the
// virtual key with KC_VIRTUALKEY, the scan code with KC_SCANCODE. Shift and F1 with repeat count 1
// and scan code 0x3B arrive as mp1 0x3B01000E and mp2 0x00200000.
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// Pressing and releasing a key both send WM_CHAR. A handler that does not check this bit acts
// twice on one keystroke.
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800
#define KC_TOGGLE 0x1000
#define KC_INVALIDCHAR 0x2000

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
// The function keys run without a gap, so key n is VK_F1 + n - 1: F10 is 0x20 + 9 = 0x29. These
// are Presentation Manager codes and differ from the Windows codes of the same names.
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B
// An alias with F10's value, so a switch cannot have a case for each of the two names.
#define VK_MENU VK_F10

// WM_CHAR parameters: mp1 = fs | cRepeat << 16 | scancode << 24, mp2 = chr | vkey << 16.



// ---------------------------------------------------------------- mouse and hit testing
#define HT_NORMAL 0
// An answer to WM_HITTEST that passes the pointer on to the window beneath. The answers are
// negative: MRFROMLONG(HT_TRANSPARENT) stores 0xFFFFFFFF without extending the sign to pointer
// width, so a reader has to turn LONGFROMMR(mr) back into a LONG before comparing.
#define HT_TRANSPARENT (-1)
#define HT_DISCARD (-2)
#define HT_ERROR (-3)

// ---------------------------------------------------------------- system commands
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_NEXTFRAME 0x8009
// The numbering jumps from 0x8009 to 0x8010; the values 0x800A to 0x800F have no name here. A loop
// or table over the SC_ range has to allow for the hole.
#define SC_NEXTWINDOW 0x8010
#define SC_TASKMANAGER 0x8011
#define SC_HELPKEYS 0x8012
#define SC_HELPINDEX 0x8013
#define SC_HELPEXTENDED 0x8014
#define SC_SWITCHPANELIDS 0x8015
#define SC_DBE_FIRST 0x8018
#define SC_DBE_LAST 0x801F
#define SC_BEGINDRAG 0x8020
#define SC_ENDDRAG 0x8021
#define SC_SELECT 0x8022
#define SC_OPEN 0x8023
#define SC_CONTEXTMENU 0x8024
#define SC_CONTEXTHELP 0x8025
#define SC_TEXTEDIT 0x8026
#define SC_BEGINSELECT 0x8027
#define SC_ENDSELECT 0x8028
#define SC_WINDOW 0x8029
#define SC_HIDE 0x802a

// WM_COMMAND sources (SHORT1FROMMP(mp2)).
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_FONTDLG 4
#define CMDSRC_FILEDLG 5
#define CMDSRC_PRINTDLG 6
#define CMDSRC_COLORDLG 7
#define CMDSRC_OTHER 0

// ---------------------------------------------------------------- system values
#define SV_SWAPBUTTON 0
#define SV_DBLCLKTIME 1
#define SV_CXDBLCLK 2
#define SV_CYDBLCLK 3
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_ALARM 6
#define SV_CURSORRATE 9
#define SV_FIRSTSCROLLRATE 10
#define SV_SCROLLRATE 11
#define SV_NUMBEREDLISTS 12
#define SV_WARNINGFREQ 13
#define SV_NOTEFREQ 14
#define SV_ERRORFREQ 15
#define SV_WARNINGDURATION 16
#define SV_NOTEDURATION 17
#define SV_ERRORDURATION 18
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CYVSCROLLARROW 24
#define SV_CXHSCROLLARROW 25
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CYVSLIDER 31
#define SV_CXHSLIDER 32
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41
#define SV_DEBUG 42
#define SV_CMOUSEBUTTONS 43
// Another name for the value 43, as SV_CXALIGN and SV_CYALIGN are for the byte alignment values
// below.
#define SV_CPOINTERBUTTONS 43
#define SV_POINTERLEVEL 44
#define SV_CURSORLEVEL 45
#define SV_TRACKRECTLEVEL 46
#define SV_CTIMERS 47
#define SV_MOUSEPRESENT 48
#define SV_CXBYTEALIGN 49
#define SV_CYBYTEALIGN 50
#define SV_CXALIGN 49
#define SV_CYALIGN 50
#define SV_CXMOTIONSTART 70
#define SV_CYMOTIONSTART 71
#define SV_CSYSVALUES 110

// ---------------------------------------------------------------- system colours
#define SYSCLR_SHADOWHILITEBGND (-50L)
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)
// The count of the indexes from -50 to -10. A table holding one colour for each index is addressed
// with clr - SYSCLR_SHADOWHILITEBGND: SYSCLR_WINDOW gives -20 + 50 = 30, and the last,
// SYSCLR_HELPHILITE, gives 40.
#define SYSCLR_CSYSCOLORS 41L

// ---------------------------------------------------------------- presentation parameters
#define PP_FOREGROUNDCOLOR 1L
// Colour parameters come in pairs: the RGB form, then the colour table index form with the next
// higher id. Do not tell them apart by odd and even: the RGB ids are odd up to 13, even from 18 to
// 28 and odd again from 31.
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR 11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR 13L
#define PP_BORDERCOLORINDEX 14L
// A text of point size, dot and face name, such as "10.Helv", with its ending zero counted in
// cbParam.
#define PP_FONTNAMESIZE 15L
#define PP_FONTHANDLE 16L
#define PP_RESERVED 17L
#define PP_ACTIVECOLOR 18L
#define PP_ACTIVECOLORINDEX 19L
#define PP_INACTIVECOLOR 20L
#define PP_INACTIVECOLORINDEX 21L
#define PP_ACTIVETEXTFGNDCOLOR 22L
#define PP_ACTIVETEXTFGNDCOLORINDEX 23L
#define PP_ACTIVETEXTBGNDCOLOR 24L
#define PP_ACTIVETEXTBGNDCOLORINDEX 25L
#define PP_INACTIVETEXTFGNDCOLOR 26L
#define PP_INACTIVETEXTFGNDCOLORINDEX 27L
#define PP_INACTIVETEXTBGNDCOLOR 28L
#define PP_INACTIVETEXTBGNDCOLORINDEX 29L
#define PP_SHADOW 30L
#define PP_MENUFOREGROUNDCOLOR 31L
#define PP_MENUFOREGROUNDCOLORINDEX 32L
#define PP_MENUBACKGROUNDCOLOR 33L
#define PP_MENUBACKGROUNDCOLORINDEX 34L
#define PP_MENUHILITEFGNDCOLOR 35L
#define PP_MENUHILITEFGNDCOLORINDEX 36L
#define PP_MENUHILITEBGNDCOLOR 37L
#define PP_MENUHILITEBGNDCOLORINDEX 38L
#define PP_MENUDISABLEDFGNDCOLOR 39L
#define PP_MENUDISABLEDFGNDCOLORINDEX 40L
#define PP_MENUDISABLEDBGNDCOLOR 41L
#define PP_MENUDISABLEDBGNDCOLORINDEX 42L
#define PP_USER 0x8000L
#define QPF_NOINHERIT 0x0001
// Says that id1 of WinQueryPresParam names a colour index, which is then to be answered as an RGB
// value. QPF_ID2COLORINDEX does the same for id2, so a caller can ask for both forms and handle
// one kind of result.
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008
// The four QPF_ bits together; a flag word with a bit outside this mask contains something that is
// not a QPF_ option.
#define QPF_VALIDFLAGS 0x000F

// ---------------------------------------------------------------- errors
#define SEVERITY_NOERROR 0x0000
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
// Severity goes into the upper half, the error number into the lower. MAKEERRORID(SEVERITY_ERROR,
// PMERR_INVALID_HWND) is 0x00081001, which ERRORIDERROR splits back into 0x1001 and ERRORIDSEV
// into 0x0008. Compare PMERR_ constants with the ERRORIDERROR part, never with the whole id.
#define MAKEERRORID(sev, error) (ERRORID)(MAKEULONG((error), (sev)))
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid) (HIUSHORT(errid))

#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_WINDOW_LOCK_UNDERFLOW 0x1004
#define PMERR_WINDOW_LOCK_OVERFLOW 0x1005
#define PMERR_BAD_WINDOW_LOCK_COUNT 0x1006
#define PMERR_WINDOW_NOT_LOCKED 0x1007
#define PMERR_INVALID_SELECTOR 0x1008
#define PMERR_CALL_FROM_WRONG_THREAD 0x1009
#define PMERR_RESOURCE_NOT_FOUND 0x100a
#define PMERR_INVALID_STRING_PARM 0x100b
#define PMERR_HEAP_OUT_OF_MEMORY 0x1011
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_HACCEL 0x101a
#define PMERR_INVALID_HPTR 0x101b
#define PMERR_INVALID_HENUM 0x101c
#define PMERR_INVALID_SRC_CODEPAGE 0x101d
#define PMERR_INVALID_DST_CODEPAGE 0x101e
#define PMERR_INVALID_RESOURCE_FORMAT 0x1034
#define PMERR_NO_MSG_QUEUE 0x1036
#define PMERR_NOT_IN_A_PM_SESSION 0x1051
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1052
#define PMERR_NOT_EXTENDED_FOCUS 0x10a2
#define PMERR_INVALID_HAB 0x1040
#define PMERR_NOT_A_MENU 0x1041
#define PMERR_INVALID_PARAMETER_TYPE 0x1045
#define PMERR_CLIPBOARD_NOT_OPEN 0x1054
#define PMERR_INVALID_INTEGER_ATOM 0x1016
#define PMERR_HOOK_NOT_SET 0x1061
#define PMERR_NO_MEMORY 0x1108
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_INVALID_SWITCH_HANDLE 0x1201
#define PMERR_INVALID_CLASS_NAME 0x1220
#define PMERR_INVALID_CLASS 0x1221

// Error information handed out by WinGetErrorInfo: the offsets of the
// message strings follow at offaoffszMsg, the strings at their offsets.
typedef struct _ERRINFO {
    ULONG cbFixedErrInfo;
    ERRORID idError;
    ULONG cDetailLevel;
    // Two steps lead to a message: this offset finds the list of offsets, and an entry of that
    // list finds the string. Both are counted from the start of the record, so the block can be
    // used where it lies but must not be freed while a message string is still in use.
    ULONG offaoffszMsg;
    ULONG offBinaryData;
} ERRINFO, *PERRINFO;

// ---------------------------------------------------------------- anchor blocks and queues
HAB APIENTRY WinInitialize(ULONG flOptions);                         // NULLHANDLE on failure
// Comes last on a thread, after WinDestroyMsgQueue; the windows and the queue depend on the anchor
// block.
BOOL APIENTRY WinTerminate(HAB hab);
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd);
// Needed before the thread creates windows, because a window is tied to its creator's queue. A
// cmsg of 0 asks for the default size.
HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);                  // NULLHANDLE when the thread has one
BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq);
HMQ APIENTRY WinQueueFromID(HAB hab, PID pid, TID tid);
// Waits until a message arrives. A null hwndFilter with both message limits 0 lets everything
// through. A narrower filter leaves the rest waiting in the queue, so a loop that filters for long
// starves its other windows.
BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);  // FALSE on WM_QUIT
// Looks without waiting and answers FALSE when nothing matches. A loop built on it therefore uses
// the processor continuously unless it waits elsewhere, for instance in WinWaitMsg.
BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Returns before the message is handled. An address passed in mp1 or mp2 must stay valid until the
// receiver has read it, which rules out locals of the caller. When the answer is FALSE, nobody
// will take over the data, so the sender still has to free it.
BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);  // FALSE on a bad window or full queue
BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Returns the procedure's answer, so the address of a local variable may be passed. A result of 0
// can be a genuine answer as well as a bad window. The caller's own procedures may be entered
// during the wait, so bring shared state into order before calling.
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);  // 0 on a bad window
BOOL APIENTRY WinInSendMsg(HAB hab);
BOOL APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf);
ULONG APIENTRY WinQueryQueueStatus(HWND hwndDesktop);
ULONG APIENTRY WinQueryMsgTime(HAB hab);
BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl);
BOOL APIENTRY WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL fCancelAlways);
// Semaphore waits that keep serving messages sent to the caller's windows.
APIRET APIENTRY WinWaitEventSem(HEV hev, ULONG ulTimeout);
// A plain semaphore wait on a thread with windows would hold up other threads that send to those
// windows. This one lets their messages in, so window procedures of this thread may run before it
// returns. The mutex is owned only if the result is 0.
APIRET APIENTRY WinRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET APIENTRY WinWaitMuxWaitSem(HMUX hmux, ULONG ulTimeout, PULONG pulUser);
// Zero, so it cannot be tested as a bit: posting is what happens when neither BMSG_SEND nor
// BMSG_POSTQUEUE is set. BMSG_DESCENDANTS and BMSG_FRAMEONLY are added to the chosen way of
// delivery.
#define BMSG_POST 0x0000
#define BMSG_SEND 0x0001
#define BMSG_POSTQUEUE 0x0002
#define BMSG_DESCENDANTS 0x0004
#define BMSG_FRAMEONLY 0x0008

// ---------------------------------------------------------------- classes and windows
// What WM_CREATE gets in mp2 (mp1 is the control data).
typedef struct _CREATESTRUCT {
    // The fields are the arguments of WinCreateWindow from last to first, from pPresParams back to
    // hwndParent. Keep both in step. The record serves the WM_CREATE message; a procedure that
    // needs a value later copies it.
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;
// Presentation parameters given at creation: a byte count, then entries of
// id, byte count and bytes.
typedef struct _PARAM {
    // Entries have varying length. The next one starts at ab + cb, which is 8 + cb bytes on, not
    // at sizeof(PARAM), which includes padding. An entry holding "10.Helv" with its zero has cb 8
    // and takes 16 bytes.
    ULONG id;
    ULONG cb;
    BYTE ab[1];
} PARAM, *PPARAM;
typedef struct _PRESPARAMS {
    // Counts the bytes of the entries that follow, without these four. Walking the list ends when
    // the position reaches the start of aparam plus cb.
    ULONG cb;
    PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;
// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS.
#define WPM_TEXT 0x0001
#define WPM_CTLDATA 0x0002
#define WPM_PRESPARAMS 0x0004
#define WPM_CCHTEXT 0x0008
#define WPM_CBCTLDATA 0x0010
#define WPM_CBPRESPARAMS 0x0020
typedef struct _WNDPARAMS {
    // WPM_ bits that say which of the fields below count, both when setting and when querying. The
    // CCHTEXT and CB bits ask for sizes, so a caller can query lengths first, allocate, and then
    // ask for the contents.
    ULONG fsStatus;
    ULONG cchText;
    PSZ pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;
// Has to run before the first WinCreateWindow that names the class. cbWindowData sets how many
// bytes the non-negative window word indexes can reach; a class that keeps a pointer at QWL_USER
// has to ask for sizeof(PVOID), not for sizeof(ULONG).
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
typedef struct _CLASSINFO {
    ULONG flClassStyle;
    PFNWP pfnWindowProc;
    ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;
BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);  // length copied, 0 on a bad window
// WM_CREATE is delivered before this call returns, so the procedure already runs while the caller
// has no handle yet; pass what it needs through pCtlData. If the procedure answers WM_CREATE with
// TRUE, creation is abandoned and the result is NULLHANDLE.
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                              LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                              PVOID pPresParams);
// Creates a frame with its controls and, when pszClientClass names a class, a client window. The
// result is the frame; the client comes back through phwndClient. pflCreateFlags points to FCF_
// bits. Size and position are not arguments, so without FCF_SHELLPOSITION the caller has to place
// the frame itself.
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                                 PCSZ pszTitle, ULONG styleClient, HMODULE hmod, ULONG idResources,
                                 PHWND phwndClient);
// Takes the window's children along, and their handles become invalid too. Call it on the thread
// that created the window.
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Keep the returned procedure and hand it the messages the new one does not treat. Passing them to
// WinDefWindowProc instead would cut out the behaviour of the control's own class.
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);  // the replaced procedure, 0 on failure
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
// Looks among the immediate children only. To reach a control inside a client window, find the
// client by FID_CLIENT first and then ask the client.
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
// Desktop objects by their object id ("<WP_SYSED>"), 0 for none; files
// and folders are no objects here. WinSetObjectData applies a setup string
// ("OPEN=SETTINGS"); FALSE when the object cannot take it.
typedef ULONG HOBJECT;
HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID);
BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString);
BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinIsWindowShowing(HWND hwnd);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);
// cchBufferMax includes the ending zero, so the full text needs a buffer of
// WinQueryWindowTextLength + 1 bytes. A smaller one gets a shortened text.
LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
// Window words: index >= 0 reaches the class's window bytes, QWL_/QWS_
// negative indexes the system words. A pointer keeps its full width.
BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
// Changes only the bits set in flMask: the result is (old & ~flMask) | (flData & flMask). To
// switch WS_TABSTOP on at QWL_STYLE, pass it as data and as mask; to switch it off, pass 0 as data
// and the same mask.
BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
// Enumeration.
HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
// Yields the windows one after another and 0 at the end. Call WinEndEnumWindows even after leaving
// the loop early, to release the enumeration. A window may be destroyed while the walk goes on, so
// check a handle with WinIsWindow before relying on it.
HWND APIENTRY WinGetNextWindow(HENUM henum);
BOOL APIENTRY WinEndEnumWindows(HENUM henum);

// ---------------------------------------------------------------- positions
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL APIENTRY WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
// Gives the rectangle in the window's own coordinates, so xLeft and yBottom are 0 and xRight and
// yTop are the width and height. For the place within the parent use WinQueryWindowPos.
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// Converts the points in place. A RECTL consists of two points laid end to end (xLeft, yBottom and
// xRight, yTop), so a rectangle can be converted by casting its address and passing a count of 2.
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL APIENTRY WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue);
BOOL APIENTRY WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLockUpdate);
BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowUpdateEnabled(HWND hwnd);  // hwnd and its parents draw
// fClient gives the direction: TRUE turns a frame rectangle into that of its client, FALSE works
// out the frame needed around a given client. Use FALSE to size a window so that its client gets
// an exact size.
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
BOOL APIENTRY WinQueryTaskSizePos(HAB hab, ULONG flags, PSWP pswp);
BOOL APIENTRY WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);
BOOL APIENTRY WinFlashWindow(HWND hwndFrame, BOOL fFlash);

// Rectangle helpers.
BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL APIENTRY WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL APIENTRY WinIsRectEmpty(HAB hab, const RECTL* prcl);
// The left and bottom edges belong to the rectangle, the right and top ones do not. In (0, 0, 10,
// 10) the point (0, 0) is inside and (10, 5) is outside, so of two adjoining rectangles exactly
// one claims a point on the shared edge.
BOOL APIENTRY WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);
BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
// Moves each edge outward, so the width grows by twice cx: (10, 10, 20, 20) inflated by 2 and 2
// becomes (8, 8, 22, 22). Negative amounts shrink it.
BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
BOOL APIENTRY WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);

// ---------------------------------------------------------------- painting
HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
// Pairs with WinBeginPaint, which marks the update area as painted. A WM_PAINT handler that
// returns without this pair leaves the area invalid, and WM_PAINT keeps coming.
BOOL APIENTRY WinEndPaint(HPS hps);
HPS APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
// Only marks the area; painting follows with a later WM_PAINT, and several marked areas are joined
// into one. A null prcl means the whole window. Call WinUpdateWindow afterwards when the result
// has to be on the screen at once.
BOOL APIENTRY WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL APIENTRY WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATERGN 0x0002
#ifndef RGN_NULL
// The graphics header may define these names too. The guard looks at RGN_NULL alone, so the three
// values have to stay together in one place or the other.
#define RGN_NULL 1L
#define RGN_RECT 2L
#define RGN_COMPLEX 3L
#endif
// Positive dy moves the contents up, since y grows upward. The strip uncovered by the move is
// repainted only if it becomes invalid, through SW_INVALIDATERGN or by the caller using the
// returned update area. The result is an RGN_ kind or an error.
LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip,
                              HRGN hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw);
LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);  // 0xRRGGBB
BOOL APIENTRY WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat, LONG clrFirst, ULONG cclr,
                              const LONG* pclr);
// Presentation parameters: own values first, then the owners' (unless QPF_NOINHERIT).
BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
// Looks for id1 and id2 and reports through pulId which was found, so the caller knows how to read
// the bytes. Check the returned count before using the buffer, which holds nothing useful when it
// is 0.
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf,
                                 ULONG fs);  // bytes copied, 0 when none
BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

// ---------------------------------------------------------------- activation and focus
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
BOOL APIENTRY WinFocusChange(HWND hwndDesktop, HWND hwndSetFocus, ULONG flFocusChange);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
// The system-modal window: while one is set, keys and pointer input reach
// only it and its descendants. NULLHANDLE clears it; FALSE for a window
// that is not a top-level window of the desktop. Destroying it clears it.
BOOL APIENTRY WinSetSysModalWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQuerySysModalWindow(HWND hwndDesktop);  // NULLHANDLE when none
// The FC_ bits that start with NO each suppress one of the steps a focus change normally takes.
// With none set, WinFocusChange acts like WinSetFocus.
#define FC_NOSETFOCUS 0x0001
#define FC_NOLOSEFOCUS 0x0002
#define FC_NOSETACTIVE 0x0004
#define FC_NOLOSEACTIVE 0x0008
#define FC_NOSETSELECTION 0x0010
#define FC_NOLOSESELECTION 0x0020
#define FC_NOBRINGTOTOP 0x0040
#define FC_NOBRINGTOPFIRSTWINDOW 0x0080
#define FC_SETACTIVEFOCUS 0x0100
#define FC_QUERYACTIVE 0x0200
#define FC_QUERYTASKLIST 0x0400

// ---------------------------------------------------------------- input
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
// The result is a LONG, in which 0x8000 is the positive number 32768. Test for a held key with &
// 0x8000; a test for a negative value would not see it.
LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey);      // 0x8000 down, 0x0001 toggled
LONG APIENTRY WinGetPhysKeyState(HWND hwndDesktop, LONG sc);
BOOL APIENTRY WinSetKeyboardStateTable(HWND hwndDesktop, PBYTE pKeyStateTable, BOOL fSet);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
BOOL APIENTRY WinAlarm(HWND hwndDesktop, ULONG rgfType);
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2
#define WA_CWINALARMS 13
// Code-page translation of single characters and strings.
BOOL APIENTRY WinSetCp(HMQ hmq, ULONG codepage);
ULONG APIENTRY WinQueryCp(HMQ hmq);
// The byte in cpDst for chSrc of cpSrc; 0xFF when cpDst has no such character.
BOOL APIENTRY WinCpTranslateChar(HAB hab, ULONG cpSrc, UCHAR chSrc, ULONG cpDst);  // PM returns the byte
ULONG APIENTRY WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cchDestMax, PSZ pchDest);
ULONG APIENTRY WinUpper(HAB hab, ULONG idcp, ULONG idcc, PSZ psz);
ULONG APIENTRY WinUpperChar(HAB hab, ULONG idcp, ULONG idcc, ULONG c);

// Pointers.
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
#define SPTR_APPICON 10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION 12
#define SPTR_ICONERROR 13
#define SPTR_ICONWARNING 14
#define SPTR_ILLEGAL 18
#define SPTR_FILE 19
#define SPTR_FOLDER 20
#define SPTR_MULTFILE 21
#define SPTR_PROGRAM 22
// The highest number, equal to SPTR_PROGRAM, and not the count of names: 15 to 17 have none here,
// so a loop from SPTR_ARROW up to this value meets numbers without a pointer name.
#define SPTR_CPTR 22
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fLoad);
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
// Meant for pointers the program loaded or built with WinLoadPointer or WinCreatePointerIndirect.
// Shared ones from WinQuerySysPointer with fLoad FALSE belong to the system and must be left
// alone.
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
// Draws a pointer or icon with its lower left corner at (x, y): a loaded one
// in its own size, a system icon in the icon size (SV_CXICON).
#define DP_NORMAL 0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED 0x0002
#define DP_MINI 0x0004
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
// Works as a counter, not a switch: a pointer hidden twice has to be shown twice. Pair the calls
// on every way out of a routine.
BOOL APIENTRY WinShowPointer(HWND hwndDesktop, BOOL fShow);
// A pointer or icon made from bitmaps. hbmPointer is the mask, twice the
// pointer's height: its upper half the AND mask, its lower half the XOR
// mask. With hbmColor the pixels where the AND mask is clear come from it;
// without, they are black (XOR clear) or white (XOR set). Where the AND
// mask is set the pointer is transparent (XOR clear) or shows inverted
// (XOR set). The bitmaps stay the caller's.
typedef struct _POINTERINFO {
    ULONG fPointer;  // TRUE a pointer, FALSE an icon
    LONG xHotspot;
    LONG yHotspot;
    // Carries two masks in one bitmap, so for a pointer of 32 x 32 it is 32 wide and 64 high,
    // while hbmColor is 32 x 32.
    HBITMAP hbmPointer;
    HBITMAP hbmColor;
    HBITMAP hbmMiniPointer;
    HBITMAP hbmMiniColor;
} POINTERINFO, *PPOINTERINFO;
HPOINTER APIENTRY WinCreatePointerIndirect(HWND hwndDesktop, PPOINTERINFO pptri);

// Text cursor.
#define CURSOR_SOLID 0x0000
#define CURSOR_HALFTONE 0x0001
#define CURSOR_FRAME 0x0002
#define CURSOR_FLASH 0x0004
// Makes WinCreateCursor move the existing cursor to x and y; size and shape arguments are then
// ignored.
#define CURSOR_SETPOS 0x8000
typedef struct _CURSORINFO {
    HWND hwnd;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
    ULONG fs;
    RECTL rclClip;
} CURSORINFO, *PCURSORINFO;
// There is one text cursor at a time, so a window creates it when WM_SETFOCUS says it gained the
// focus and destroys it when WM_SETFOCUS says it lost it. Otherwise two windows take the cursor
// from each other.
BOOL APIENTRY WinCreateCursor(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, ULONG fs, PRECTL prclClip);
BOOL APIENTRY WinShowCursor(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinDestroyCursor(HWND hwnd);
BOOL APIENTRY WinQueryCursorInfo(HWND hwndDesktop, PCURSORINFO pCursorInfo);

// Hooks.
#define HMQ_CURRENT ((HMQ)1)
#define HK_SENDMSG 0
#define HK_INPUT 1
#define HK_MSGFILTER 2
#define HK_JOURNALRECORD 3
#define HK_JOURNALPLAYBACK 4
#define HK_HELP 5
#define HK_LOADER 6
#define HK_REGISTERUSERMSG 7
#define HK_MSGCONTROL 8
#define HK_PLIST_ENTRY 9
#define HK_PLIST_EXIT 10
#define HK_FINDWORD 11
#define HK_CODEPAGECHANGED 12
#define HK_WINDOWDC 15
#define HK_DESTROYWINDOW 16
#define HK_CHECKMSGFILTER 20
#define HK_MSGINPUT 21
#define HK_LOCKUP 23
#define HK_FLUSHBUF 24
// HK_INPUT: BOOL hook(HAB, PQMSG, ULONG fs); TRUE swallows the message.
typedef BOOL(EXPENTRY* PFNINPUTHOOK)(HAB hab, PQMSG pQmsg, ULONG fs);
// HK_JOURNALPLAYBACK: ULONG hook(HAB, BOOL fSkip, PQMSG); fills the next
// input message and returns the time to wait for it (0 = now).
typedef ULONG(EXPENTRY* PFNJOURNALPLAYBACKHOOK)(HAB hab, BOOL fSkip, PQMSG pQmsg);
typedef VOID(EXPENTRY* PFNJOURNALRECORDHOOK)(HAB hab, PQMSG pQmsg);
typedef BOOL(EXPENTRY* PFNMSGFILTERHOOK)(HAB hab, PQMSG pQmsg, ULONG msgf);
// pfnHook is passed as a general PFN, so the compiler does not check its signature against iHook:
// an HK_INPUT hook has to match PFNINPUTHOOK, and so on. Release it with the same queue, hook kind
// and procedure that were used to set it.
BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf);
#define MSGF_DIALOGBOX 1
#define MSGF_TRACK 8
#define MSGF_DDEPOSTMSG 3

// ---------------------------------------------------------------- accelerators
#ifdef __cplusplus
}
#endif
#if __has_include("os2/resources.h")
#include "os2/resources.h"
#else
// These definitions apply only where os2/resources.h does not exist; otherwise that header
// supplies the names. Alt+F4 for closing would be fs 0x0122 (AF_VIRTUALKEY, AF_ALT and
// AF_SYSCOMMAND), key VK_F4 (0x23) and cmd SC_CLOSE (0x8004).
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE 0x0004
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define AF_LONEKEY 0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP 0x0200
typedef struct _ACCEL {
    USHORT fs;
    USHORT key;
    USHORT cmd;
} ACCEL, *PACCEL;
typedef struct _ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    // The first of cAccel entries lying one behind the other. The header takes 4 bytes and an
    // entry 6, so a table of three needs 4 + 3 * 6 = 22 bytes, more than sizeof(ACCELTABLE).
    ACCEL aaccel[1];
} ACCELTABLE, *PACCELTABLE;
#endif
#ifdef __cplusplus
extern "C" {
#endif
HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel);
BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);  // hwndFrame 0: the queue's table
HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);
// When the key in pqmsg matches an entry, the WM_CHAR is rewritten in place as WM_COMMAND,
// WM_SYSCOMMAND or WM_HELP and the result is TRUE. The message then still has to be dispatched.
BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg);

// ---------------------------------------------------------------- menus
#define MIT_END (-1)
// Four names share -1, so the message that was sent decides what it means. An answer taken with
// SHORT1FROMMR is the unsigned 0xFFFF and does not equal -1 until it is cast to SHORT.
#define MIT_NONE (-1)
#define MIT_MEMERROR (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-2)
#define MIT_LAST (-3)
#define MID_NONE MIT_NONE
#define MID_ERROR (-1)
#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800
#define MIS_GROUP 0x1000
#define MIS_SINGLE 0x2000
#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
// The MIA_ values describe an item's present state, the MIS_ values its kind. MM_SETITEMATTR takes
// a mask and the new bits: MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED) sets the check mark and
// MPFROM2SHORT(MIA_CHECKED, 0) removes it.
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000
#define MS_ACTIONBAR 0x00000001L
#define MS_TITLEBUTTON 0x00000002L
#define MS_VERTICALFLIP 0x00000004L
#define MS_CONDITIONALCASCADE 0x00000040L
#define PU_POSITIONONITEM 0x0001
#define PU_HCONSTRAIN 0x0002
#define PU_VCONSTRAIN 0x0004
#define PU_NONE 0x0000
// This and the next two form one two-bit number, not separate bits: 0x18 for button 3 is 0x08 |
// 0x10. Mask with 0x0018 and compare. PU_MOUSEBUTTON1 to 3 further down are true bits and may be
// combined.
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM 0x0020
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200
// A menu item (MM_INSERTITEM, MM_QUERYITEM).
typedef struct _MENUITEM {
    // The place in the menu, counted from 0; MIT_END appends the item when it is inserted.
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    // Goes together with MIS_SUBMENU in afStyle; an item without a submenu has 0 here.
    HWND hwndSubMenu;
    ULONG hItem;
} MENUITEM, *PMENUITEM;
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt);
// x and y are in hwndParent's coordinates, while commands from the menu go to hwndOwner. idItem
// matters with PU_POSITIONONITEM, which puts that item at the point, and with PU_SELECTITEM, which
// selects it.
BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---------------------------------------------------------------- owner-drawn items
// What WM_DRAWITEM (mp2) and WM_MEASUREITEM hand the owner of a control
// with owner-drawn items (menus, list boxes, value sets). The owner
// answers TRUE when it drew the item, FALSE to let the control draw it.
typedef struct _OWNERITEM {
    HWND hwnd;            // the control (or menu)
    HPS hps;              // to draw with, clipped to the control
    ULONG fsState;        // the item's state now (selected: TRUE)
    ULONG fsAttribute;
    // Comparing fsState with fsStateOld shows whether just the highlight changed or the whole item
    // needs drawing. An owner that draws the highlight itself makes the two equal before
    // answering, so that the control does not add its own.
    ULONG fsStateOld;
    ULONG fsAttributeOld;
    RECTL rclItem;        // the item's rectangle in the control
    LONG idItem;          // which item (value set: MAKELONG(row, column))
    ULONG hItem;          // the item's handle or value
} OWNERITEM, *POWNERITEM;

// ---------------------------------------------------------------- controls
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
// Button kinds are numbers in the low four bits, not flags: BS_RADIOBUTTON (3) has the bits of
// BS_CHECKBOX and BS_AUTOCHECKBOX. Compare (style & BS_PRIMARYSTYLES) with the kind wanted.
#define BS_PRIMARYSTYLES 0x000FL
#define BS_BITMAP 0x0040L
#define BS_ICON 0x0080L
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L
// Control data of a button (10 bytes): for BS_ICON or BS_BITMAP the pointer
// or bitmap it shows (0: none; a BS_BITMAP or BS_ICON button without one
// shows the bitmap its text names as "#id").
#pragma pack(push, 2)
typedef struct _BTNCDATA {
    USHORT cb;
    USHORT fsCheckState;
    USHORT fsHiliteState;
    // Lies at offset 6, right behind three USHORTs, because of the two-byte packing. With normal
    // alignment it would move to 8 and the record would grow to 12 bytes, which the size check
    // below refuses.
    LHANDLE hImage;
} BTNCDATA, *PBTNCDATA;
#pragma pack(pop)
static_assert(sizeof(BTNCDATA) == 10);
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3
#define SS_TEXT 0x0001L
// As with buttons, the SS_ kinds up to 0x000b are numbers: SS_ICON (3) is not SS_TEXT with
// SS_GROUPBOX. Only SS_AUTOSIZE is a bit to add.
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000aL
#define SS_SYSICON 0x000bL
#define SS_AUTOSIZE 0x0040L
#define SBS_HORZ 0L
#define SBS_VERT 1L
#define SBS_THUMBSIZE 2L
#define SBS_AUTOTRACK 4L
#define SBS_AUTOSIZE 0x2000L
#define SB_LINEUP 1
#define SB_LINEDOWN 2
// The horizontal names reuse the vertical values; whether WM_HSCROLL or WM_VSCROLL arrived tells
// the direction.
#define SB_LINELEFT 1
#define SB_LINERIGHT 2
#define SB_PAGEUP 3
#define SB_PAGEDOWN 4
#define SB_PAGELEFT 3
#define SB_PAGERIGHT 4
// Sent repeatedly while the thumb is dragged; SB_SLIDERPOSITION follows once it is let go. A
// window that is slow to redraw can skip the first and act on the second.
#define SB_SLIDERTRACK 5
#define SB_SLIDERPOSITION 6
#define SB_ENDSCROLL 7

// ---------------------------------------------------------------- message boxes
#define MB_OK 0x0000
// The style is made of fields: one button set from the low four bits, one icon, one default
// button, then single bits. MB_YESNOCANCEL, MB_ICONQUESTION and MB_DEFBUTTON3 give 0x0215. Do not
// combine two of the same field: question (0x10) and exclamation (0x20) add up to MB_ICONASTERISK.
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008
#define MB_NOICON 0x0000
#define MB_CUANOTIFICATION 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_CUAWARNING 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_CUACRITICAL 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_CUAWARNING
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_CUACRITICAL
#define MB_ERROR MB_CRITICAL
#define MB_CUSTOMICON 0x0080
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MB_NONMODAL 0x8000
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
// Arrives as 65535 in a ULONG, so compare with this name and not with -1. Code that treats
// everything but MBID_NO as consent would also take a failed box for a yes.
#define MBID_ERROR 0xffff
// Help: the owner gets WM_HELP with mp1 = the message box id (idWindow).
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                             ULONG flStyle);  // the MBID_ of the pressed button, MBID_ERROR on failure
typedef struct _MB2D {
    // Room for 70 characters and the ending zero.
    CHAR achText[71];
    ULONG idButton;
    LONG flStyle;
} MB2D, *PMB2D;
typedef struct _MB2INFO {
    // The size of the whole block including the buttons behind the first: sizeof(MB2INFO) +
    // (cButtons - 1) * sizeof(MB2D). A box with three buttons needs room for two more MB2D records
    // than the declared type has.
    ULONG cb;
    HPOINTER hIcon;
    ULONG cButtons;
    ULONG flStyle;
    HWND hwndNotify;
    MB2D mb2d[1];
} MB2INFO, *PMB2INFO;
ULONG APIENTRY WinMessageBox2(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                              PMB2INFO pmb2info);

// ---------------------------------------------------------------- timers
#define TID_CURSOR 0xffff
#define TID_SCROLL 0xfffe
#define TID_FLASHWINDOW 0xfffd
// The highest id for a program's own timers. The ids from 0xfffd up are the system's cursor,
// scrolling and flashing timers, and a window can receive WM_TIMER for those too, so pass unknown
// ids on to the default procedure.
#define TID_USERMAX 0x7fff
// dtTimeout is in milliseconds, and the window gets WM_TIMER with the id in mp1 until
// WinStopTimer. Starting an id that already runs on the same window resets that timer instead of
// adding another.
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);  // the timer id, 0 on failure
BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
// A ULONG of milliseconds that wraps after about 49.7 days. Measure intervals by unsigned
// subtraction, now - start, which stays right across the wrap; comparing now with a computed end
// time does not.
ULONG APIENTRY WinGetCurrentTime(HAB hab);

// ---------------------------------------------------------------- clipboard
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_DSPTEXT 3
#define CF_DSPBITMAP 4
#define CF_METAFILE 5
#define CF_DSPMETAFILE 6
#define CF_PALETTE 9
// Leaves the data in the owner's hands: emptying the clipboard does not free it, the owner does so
// when WM_DESTROYCLIPBOARD comes.
#define CFI_OWNERFREE 0x0001
#define CFI_OWNERDISPLAY 0x0002
// States what ulData is: an address, as for CF_TEXT. CFI_HANDLE stands for a handle, as for
// CF_BITMAP.
#define CFI_POINTER 0x0400
#define CFI_HANDLE 0x0200
// Holds the clipboard for this thread until WinCloseClipbrd, and others wait meanwhile. Offering
// data goes open, empty, set, close; keep message boxes and other long work outside the pair.
BOOL APIENTRY WinOpenClipbrd(HAB hab);
BOOL APIENTRY WinCloseClipbrd(HAB hab);
BOOL APIENTRY WinEmptyClipbrd(HAB hab);
// For CF_TEXT, ulData is the address of a giveable shared block
// (DosAllocSharedMem with OBJ_GIVEABLE) holding a zero-terminated text in
// the process code page; the clipboard takes it and frees it when emptied.
// Data travels pointer-wide (CLIPDATA) so that an address is never cut.
typedef uintptr_t CLIPDATA;
BOOL APIENTRY WinSetClipbrdData(HAB hab, CLIPDATA ulData, ULONG fmt, ULONG rgfFmtInfo);
// The data stay the clipboard's. Copy what is needed before WinCloseClipbrd and neither free nor
// change the block, since another program may empty the clipboard afterwards.
CLIPDATA APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt);  // 0 when the format is not there
BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB hab, ULONG fmt, PULONG prgfFmtInfo);
// Start with fmt 0, then pass the format returned last, until the answer is 0.
ULONG APIENTRY WinEnumClipbrdFmts(HAB hab, ULONG fmt);
HWND APIENTRY WinQueryClipbrdOwner(HAB hab);
BOOL APIENTRY WinSetClipbrdOwner(HAB hab, HWND hwnd);
BOOL APIENTRY WinSetClipbrdViewer(HAB hab, HWND hwndNewClipViewer);
HWND APIENTRY WinQueryClipbrdViewer(HAB hab);

// ---------------------------------------------------------------- error information
ERRORID APIENTRY WinGetLastError(HAB hab);  // clears it
PERRINFO APIENTRY WinGetErrorInfo(HAB hab);  // null when there is no error; free with WinFreeErrorInfo
BOOL APIENTRY WinFreeErrorInfo(PERRINFO perrinfo);

// ---------------------------------------------------------------- task list
#define MAXNAMEL 60
#define PROG_PM 3  // bProgType of a Presentation Manager program
#define SWL_INVISIBLE 0x01
#define SWL_GRAYED 0x02
#define SWL_VISIBLE 0x04
// The same number as SWL_INVISIBLE, but for another field: the jump values go into fbJump, the
// visibility values into uchVisibility. Mixing them up compiles without complaint.
#define SWL_NOTJUMPABLE 0x01
#define SWL_JUMPABLE 0x02
typedef LHANDLE HPROGRAM;
// A task-list entry.
typedef struct _SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    HPROGRAM hprog;
    PID idProcess;
    ULONG idSession;
    ULONG uchVisibility;
    ULONG fbJump;
    // 64 bytes with the ending zero; cut a longer window title before copying it here.
    CHAR szSwtitle[MAXNAMEL + 4];
    ULONG bProgType;
} SWCNTRL, *PSWCNTRL;
HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl);  // NULLHANDLE on failure
ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw);     // 0 or an error number
// Replaces the entry's contents with the record given, so fetch the present one with
// WinQuerySwitchEntry, change the fields concerned and pass it back.
ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid);
ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
ULONG APIENTRY WinSwitchToProgram(HSWITCH hsw);
// The entries (for the desktop's switch list): count copied.
ULONG APIENTRY WinQuerySwitchList(HAB hab, PSWCNTRL pswctl, ULONG cMax);

// ---------------------------------------------------------------- strings
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
LONG APIENTRY WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

#ifdef __cplusplus
}
#endif

// WinDrawBitmap options, unless the graphics header gave them already.
#ifndef DBM_NORMAL
#define DBM_NORMAL 0x0000
// The guard tests DBM_NORMAL alone: if the graphics header defined that name, none of the values
// here are used and it has to supply the whole set.
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008
#endif
