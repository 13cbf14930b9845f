// The value set (WC_VALUESET, "#39"): a grid of rows by columns of cells,
// each showing a text, a colour (RGB or an index of the default colour
// table), a bitmap or an icon, or drawn by the owner (WM_DRAWITEM with an
// OWNERITEM whose idItem is MAKELONG(row, column) and hItem the cell's
// value). One cell is selected; arrows, Home, End and clicks move the
// selection (VN_SELECT), Enter and double clicks choose it (VN_ENTER).
// Rows and columns count from 1.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Styles: what the cells show unless their attributes say otherwise.
#define VS_BITMAP 0x0001L
#define VS_ICON 0x0002L
#define VS_TEXT 0x0004L
#define VS_RGB 0x0008L
#define VS_COLORINDEX 0x0010L
#define VS_BORDER 0x0020L
#define VS_ITEMBORDER 0x0040L
#define VS_SCALEBITMAPS 0x0080L
#define VS_RIGHTTOLEFT 0x0100L
#define VS_OWNERDRAW 0x0200L

// Cell attributes.
#define VIA_BITMAP 0x0001
#define VIA_ICON 0x0002
#define VIA_TEXT 0x0004
#define VIA_RGB 0x0008
#define VIA_COLORINDEX 0x0010
#define VIA_OWNERDRAW 0x0020
#define VIA_DISABLED 0x0040
#define VIA_DRAGGABLE 0x0080
#define VIA_DROPONABLE 0x0100

// Messages; mp1 of the cell messages is MPFROM2SHORT(row, column).
#define VM_QUERYITEM 0x0375          // (cell, PVSTEXT for text cells) -> the value, or the text's length
#define VM_QUERYITEMATTR 0x0376      // (cell, -) -> VIA_ attributes
#define VM_QUERYMETRICS 0x0377       // (VMA_*, -) -> MRFROM2SHORT(cx, cy)
#define VM_QUERYSELECTEDITEM 0x0378  // -> MRFROM2SHORT(row, column), 0 none
#define VM_SELECTITEM 0x0379         // (cell, -) -> TRUE; VN_SELECT when the selection moves; cell (0, 0): none selected
#define VM_SETITEM 0x037a            // (cell, value: PSZ text, RGB, colour index, HBITMAP, HPOINTER) -> TRUE
#define VM_SETITEMATTR 0x037b        // (cell, MPFROM2SHORT(VIA_ attributes, TRUE set / FALSE clear)) -> TRUE
#define VM_SETMETRICS 0x037c         // (VMA_*, MPFROM2SHORT(cx, cy)) -> TRUE

#define VMA_ITEMSIZE 0x0001
#define VMA_ITEMSPACING 0x0002

// Notifications (WM_CONTROL, mp2 = MPFROM2SHORT(row, column)).
#define VN_SELECT 120
#define VN_ENTER 121
#define VN_DRAGLEAVE 122
#define VN_DRAGOVER 123
#define VN_DROP 124
#define VN_DROPHELP 125
#define VN_INITDRAG 126
#define VN_SETFOCUS 127
#define VN_KILLFOCUS 128
#define VN_HELP 129

// Control data at creation: the size of the grid.
typedef struct _VSCDATA {
    ULONG cbSize;
    USHORT usRowCount;
    USHORT usColumnCount;
} VSCDATA, *PVSCDATA;

// A text cell's text, asked for with VM_QUERYITEM.
typedef struct _VSTEXT {
    PSZ pszItemText;
    ULONG ucbBuffer;
} VSTEXT, *PVSTEXT;

// What WM_DRAWITEM of a value set carries.
typedef OWNERITEM VSDRAWITEMSTRUCT;
typedef POWNERITEM PVSDRAWITEMSTRUCT;

#ifdef __cplusplus
}
#endif
