// The multi-line entry field (WC_MLE, "#10"): a scrolling text window with
// hard and word-wrapped lines, a selection, a text limit, read-only and
// changed states, clipboard cut/copy/paste, one level of undo, import and
// export through a buffer the program lends it, and MLN_ notifications
// to its owner.
//
// Positions (IPT) count characters from 0; a line end counts as one
// character whatever form it takes on import and export. Text given with
// WinSetWindowText, MLM_INSERT and MLM_IMPORT may end lines with LF or
// CR LF; MLM_EXPORT, MLM_QUERYSELTEXT and WinQueryWindowText hand them out
// in the format set with MLM_FORMAT (MLFIE_CFTEXT: CR LF, the default;
// MLFIE_NOTRANS: LF; MLFIE_WINFMT: CR LF, soft line breaks as CR CR LF).
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef LONG IPT;
typedef PLONG PIPT;

#define MLS_WORDWRAP 0x00000001L
#define MLS_BORDER 0x00000002L
#define MLS_VSCROLL 0x00000004L
#define MLS_HSCROLL 0x00000008L
#define MLS_READONLY 0x00000010L
#define MLS_IGNORETAB 0x00000020L
#define MLS_DISABLEUNDO 0x00000040L

// Import and export formats (MLM_FORMAT, MLM_SETIMPORTEXPORT).
#define MLFIE_CFTEXT 0
#define MLFIE_NOTRANS 1
#define MLFIE_WINFMT 2
#define MLFIE_RTF 3

// MLM_QUERYSEL: which end of the selection.
#define MLFQS_MINMAXSEL 0
#define MLFQS_MINSEL 1
#define MLFQS_MAXSEL 2
#define MLFQS_ANCHORSEL 3
#define MLFQS_CURSORSEL 4

// MLM_SEARCH options.
#define MLFSEARCH_CASESENSITIVE 0x00000001L
#define MLFSEARCH_SELECTMATCH 0x00000002L
#define MLFSEARCH_CHANGEALL 0x00000004L

// Messages. mp1/mp2 and the answer as the platform documents them.
#define MLM_SETTEXTLIMIT 0x01b0      // (LONG limit, -) -> 0 set, 1 the text is longer already
#define MLM_QUERYTEXTLIMIT 0x01b1    // -> LONG limit (-1 none)
#define MLM_SETFORMATRECT 0x01b2
#define MLM_QUERYFORMATRECT 0x01b3
#define MLM_SETWRAP 0x01b4           // (BOOL, -) -> TRUE
#define MLM_QUERYWRAP 0x01b5
#define MLM_SETTABSTOP 0x01b6        // (LONG pixels, -) -> the tab stop set
#define MLM_QUERYTABSTOP 0x01b7
#define MLM_SETREADONLY 0x01b8       // (BOOL, -) -> the previous state
#define MLM_QUERYREADONLY 0x01b9
#define MLM_QUERYCHANGED 0x01ba      // -> BOOL (the flag stays)
#define MLM_SETCHANGED 0x01bb        // (BOOL, -) -> the previous flag
#define MLM_QUERYLINECOUNT 0x01bc    // -> lines as shown (wrapped lines count)
#define MLM_CHARFROMLINE 0x01bd      // (LONG line or -1 the cursor's, -) -> IPT of its start, -1 no such line
#define MLM_LINEFROMCHAR 0x01be      // (IPT, -) -> line, -1 bad position
#define MLM_QUERYLINELENGTH 0x01bf   // (IPT, -) -> characters of its line, line end included
#define MLM_QUERYTEXTLENGTH 0x01c0   // -> characters
#define MLM_FORMAT 0x01c1            // (MLFIE_*, -) -> TRUE
#define MLM_SETIMPORTEXPORT 0x01c2   // (PVOID buffer, ULONG bytes) -> TRUE
#define MLM_IMPORT 0x01c3            // (PIPT at, ULONG bytes) -> characters taken; *at moves behind them
#define MLM_EXPORT 0x01c4            // (PIPT from, PULONG count) -> bytes written; *from moves on, *count drops
#define MLM_DELETE 0x01c6            // (IPT, LONG count) -> characters deleted
#define MLM_QUERYFORMATLINELENGTH 0x01c7
#define MLM_QUERYFORMATTEXTLENGTH 0x01c8  // (IPT, LONG count or -1) -> bytes it exports as
#define MLM_INSERT 0x01c9            // (PSZ, -) -> characters inserted in place of the selection
#define MLM_SETSEL 0x01ca            // (IPT anchor, IPT cursor) -> TRUE
#define MLM_QUERYSEL 0x01cb          // (MLFQS_*, -) -> IPT (MINMAXSEL: MRFROM2SHORT(min, max))
#define MLM_QUERYSELTEXT 0x01cc      // (PCH buffer or NULL, -) -> bytes of the selection's text
#define MLM_QUERYUNDO 0x01cd         // -> MRFROM2SHORT(kind, TRUE for undo/FALSE for redo), 0 nothing
#define MLM_UNDO 0x01ce              // -> TRUE when something was undone
#define MLM_RESETUNDO 0x01cf
#define MLM_QUERYFONT 0x01d0
#define MLM_SETFONT 0x01d1
#define MLM_SETTEXTCOLOR 0x01d2      // (LONG colour index, -) -> TRUE
#define MLM_QUERYTEXTCOLOR 0x01d3
#define MLM_SETBACKCOLOR 0x01d4
#define MLM_QUERYBACKCOLOR 0x01d5
#define MLM_QUERYFIRSTCHAR 0x01d6    // -> IPT of the first character shown
#define MLM_SETFIRSTCHAR 0x01d7      // (IPT, -) -> TRUE: its line goes to the top
#define MLM_CUT 0x01d8
#define MLM_COPY 0x01d9
#define MLM_PASTE 0x01da
#define MLM_CLEAR 0x01db
#define MLM_ENABLEREFRESH 0x01dc     // ends one MLM_DISABLEREFRESH; the last one repaints
#define MLM_DISABLEREFRESH 0x01dd
#define MLM_SEARCH 0x01de            // (MLFSEARCH_*, PMLE_SEARCHDATA) -> TRUE when found
#define MLM_QUERYIMPORTEXPORT 0x01df // (PULONG buffer address, PULONG bytes) -> the format

// Notifications (WM_CONTROL to the owner, SHORT2FROMMP(mp1)).
#define MLN_OVERFLOW 0x0001          // the text limit refused input
#define MLN_PIXHORZOVERFLOW 0x0002
#define MLN_PIXVERTOVERFLOW 0x0003
#define MLN_TEXTOVERFLOW 0x0004
#define MLN_VSCROLL 0x0005
#define MLN_HSCROLL 0x0006
#define MLN_CHANGE 0x0007
#define MLN_SETFOCUS 0x0008
#define MLN_KILLFOCUS 0x0009
#define MLN_MARGIN 0x000a
#define MLN_SEARCHPAUSE 0x000b
#define MLN_MEMERROR 0x000c
#define MLN_UNDOOVERFLOW 0x000d
#define MLN_CLPBDFAIL 0x000f

// Kinds of the one undoable change (MLM_QUERYUNDO).
#define MLE_UNDOTYPING 0x0001
#define MLE_UNDOCLEAR 0x0004

// Control data an MLE may get at creation.
typedef struct _MLECTLDATA {
    USHORT cbCtlData;
    USHORT afIEFormat;      // MLFIE_*
    ULONG cchText;          // text limit (0 or -1: none)
    IPT iptAnchor;
    IPT iptCursor;
    LONG cxFormat;
    LONG cyFormat;
    ULONG afFormatFlags;
} MLECTLDATA, *PMLECTLDATA;

// What MLM_SEARCH looks for and what it found.
typedef struct _MLE_SEARCHDATA {
    USHORT cb;
    PCHAR pchFind;
    PCHAR pchReplace;
    SHORT cchFind;
    SHORT cchReplace;
    IPT iptStart;           // -1: from the cursor
    IPT iptStop;            // -1: to the end
    USHORT cchFound;
} MLE_SEARCHDATA, *PMLE_SEARCHDATA;

#ifdef __cplusplus
}
#endif
