// Graphics of the window system: presentation spaces, colours and mixes,
// lines, boxes and areas, regions and clipping, fonts and character output,
// bitmaps and memory device contexts, and the window drawing helpers
// (WinFillRect, WinDrawText, WinDrawBorder, WinDrawBitmap) that draw
// through a presentation space.
//
// Coordinates are PM's: pixels, origin at the bottom left of the window or
// bitmap, y upwards. Rectangles include their left and bottom edges and
// exclude their right and top edges (WinFillRect, regions, clipping);
// GpiBox includes both corner points, as PM does.
//
// Calls with a bad handle or bad arguments return their error value
// (FALSE, GPI_ERROR, GPI_ALTERROR, CLR_ERROR, RGN_ERROR, HBM_ERROR or a
// null handle) and draw nothing.
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"
#include "os2/resources.h"

typedef LHANDLE HRGN;
typedef HRGN* PHRGN;
typedef LHANDLE HMF;
typedef const char* PCCH;
typedef char* PCH;
typedef char STR8[8];
typedef STR8* PSTR8;

// ---------------------------------------------------------------- results
#define GPI_ERROR 0
#define GPI_OK 1
#define GPI_HITS 2
#define GPI_ALTERROR (-1)

// ---------------------------------------------------------------- colours
#define CLR_ERROR (-255)
#define CLR_NOINDEX (-254)
#define CLR_FALSE (-5)
#define CLR_TRUE (-4)
#define CLR_DEFAULT (-3)
#define CLR_WHITE (-2)
#define CLR_BLACK (-1)
#define CLR_BACKGROUND 0
#define CLR_BLUE 1
#define CLR_RED 2
#define CLR_PINK 3
#define CLR_GREEN 4
#define CLR_CYAN 5
#define CLR_YELLOW 6
#define CLR_NEUTRAL 7
#define CLR_DARKGRAY 8
#define CLR_DARKBLUE 9
#define CLR_DARKRED 10
#define CLR_DARKPINK 11
#define CLR_DARKGREEN 12
#define CLR_DARKCYAN 13
#define CLR_BROWN 14
#define CLR_PALEGRAY 15

#define RGB_ERROR (-255)
#define RGB_BLACK 0x00000000
#define RGB_BLUE 0x000000FF
#define RGB_GREEN 0x0000FF00
#define RGB_CYAN 0x0000FFFF
#define RGB_RED 0x00FF0000
#define RGB_PINK 0x00FF00FF
#define RGB_YELLOW 0x00FFFF00
#define RGB_WHITE 0x00FFFFFF

// GpiCreateLogColorTable options and formats.
#define LCOL_RESET 0x0001
#define LCOL_REALIZABLE 0x0002
#define LCOL_PURECOLOR 0x0004
#define LCOL_OVERRIDE_DEFAULT_COLORS 0x0008
#define LCOLF_DEFAULT 0
#define LCOLF_INDRGB 1
#define LCOLF_CONSECRGB 2
#define LCOLF_RGB 3
#define LCOLF_PALETTE 4
#define LCOLOPT_REALIZED 0x0001
#define LCOLOPT_INDEX 0x0002
#define QLCT_ERROR (-1)
#define QLCT_RGB (-2)

// ---------------------------------------------------------------- mixes
#define FM_ERROR (-1)
#define FM_DEFAULT 0
#define FM_OR 1
#define FM_OVERPAINT 2
#define FM_XOR 4
#define FM_LEAVEALONE 5
#define FM_AND 6
#define FM_SUBTRACT 7
#define FM_MASKSRCNOT 8
#define FM_ZERO 9
#define FM_NOTMERGESRC 10
#define FM_NOTXORSRC 11
#define FM_INVERT 12
#define FM_MERGESRCNOT 13
#define FM_NOTCOPYSRC 14
#define FM_MERGENOTSRC 15
#define FM_NOTMASKSRC 16
#define FM_ONE 17

#define BM_ERROR (-1)
#define BM_DEFAULT 0
#define BM_OR 1
#define BM_OVERPAINT 2
#define BM_XOR 4
#define BM_LEAVEALONE 5
#define BM_AND 6

// ---------------------------------------------------------------- lines, boxes, areas
#define LINETYPE_ERROR (-1)
#define LINETYPE_DEFAULT 0
#define LINETYPE_DOT 1
#define LINETYPE_SHORTDASH 2
#define LINETYPE_DASHDOT 3
#define LINETYPE_DOUBLEDOT 4
#define LINETYPE_LONGDASH 5
#define LINETYPE_DASHDOUBLEDOT 6
#define LINETYPE_SOLID 7
#define LINETYPE_INVISIBLE 8
#define LINETYPE_ALTERNATE 9

#define DRO_FILL 1
#define DRO_OUTLINE 2
#define DRO_OUTLINEFILL 3

#define BA_NOBOUNDARY 0
#define BA_BOUNDARY 0x0002
#define BA_ALTERNATE 0
#define BA_WINDING 0x0004

#define PATSYM_ERROR (-1)
#define PATSYM_DEFAULT 0
#define PATSYM_DENSE1 1
#define PATSYM_HALFTONE 8  // every other pixel, as PM's 50% grey pattern
#define PATSYM_NOSHADE 15
#define PATSYM_SOLID 16
#define PATSYM_BLANK 64

// ---------------------------------------------------------------- regions and clipping
#define RGN_ERROR 0
#ifndef RGN_NULL  // also in os2/pmwin.h
#define RGN_NULL 1
#define RGN_RECT 2
#define RGN_COMPLEX 3
#endif
#define CRGN_OR 1
#define CRGN_COPY 2
#define CRGN_XOR 4
#define CRGN_AND 6
#define CRGN_DIFF 7
#define PRGN_ERROR 0
#define PRGN_OUTSIDE 1
#define PRGN_INSIDE 2
#define HRGN_ERROR ((HRGN)-1)
#define RECTDIR_LFRT_TOPBOT 1
#define RECTDIR_RTLF_TOPBOT 2
#define RECTDIR_LFRT_BOTTOP 3
#define RECTDIR_RTLF_BOTTOP 4

// Which of a region's rectangles GpiQueryRegionRects returns.
typedef struct _RGNRECT {
    ULONG ircStart;     // first rectangle wanted, 1-based
    ULONG crc;          // number wanted (room in the array)
    ULONG crcReturned;  // number returned
    ULONG ulDirection;  // RECTDIR_*
} RGNRECT, *PRGNRECT;

// ---------------------------------------------------------------- devices and presentation spaces
#define OD_QUEUED 2
#define OD_DIRECT 5
#define OD_INFO 6
#define OD_METAFILE 7
#define OD_MEMORY 8
#define OD_METAFILE_NOQUERY 9
#define DEV_ERROR 0
#define DEV_OK 1

typedef PSZ* PDEVOPENDATA;
typedef struct _DEVOPENSTRUC {
    PSZ pszLogAddress;
    PSZ pszDriverName;
    PVOID pdriv;
    PSZ pszDataType;
    PSZ pszComment;
    PSZ pszQueueProcName;
    PSZ pszQueueProcParams;
    PSZ pszSpoolerParams;
    PSZ pszNetworkParams;
} DEVOPENSTRUC, *PDEVOPENSTRUC;

#define PU_ARBITRARY 0x0004
#define PU_PELS 0x0008
#define PU_LOMETRIC 0x000C
#define PU_HIMETRIC 0x0010
#define PU_LOENGLISH 0x0014
#define PU_HIENGLISH 0x0018
#define PU_TWIPS 0x001C
#define GPIF_DEFAULT 0
#define GPIF_SHORT 0x0100
#define GPIF_LONG 0x0200
#define GPIT_NORMAL 0
#define GPIT_MICRO 0x1000
#define GPIT_INK 0x2000
#define GPIA_NOASSOC 0
#define GPIA_ASSOC 0x4000

// DevQueryCaps indexes.
#define CAPS_FAMILY 0
#define CAPS_IO_CAPS 1
#define CAPS_TECHNOLOGY 2
#define CAPS_DRIVER_VERSION 3
#define CAPS_HEIGHT 4
#define CAPS_WIDTH 5
#define CAPS_HEIGHT_IN_CHARS 6
#define CAPS_WIDTH_IN_CHARS 7
#define CAPS_VERTICAL_RESOLUTION 8
#define CAPS_HORIZONTAL_RESOLUTION 9
#define CAPS_CHAR_HEIGHT 10
#define CAPS_CHAR_WIDTH 11
#define CAPS_SMALL_CHAR_HEIGHT 12
#define CAPS_SMALL_CHAR_WIDTH 13
#define CAPS_COLORS 14
#define CAPS_COLOR_PLANES 15
#define CAPS_COLOR_BITCOUNT 16
#define CAPS_COLOR_TABLE_SUPPORT 17
#define CAPS_MOUSE_BUTTONS 18
#define CAPS_FOREGROUND_MIX_SUPPORT 19
#define CAPS_BACKGROUND_MIX_SUPPORT 20
#define CAPS_VIO_LOADABLE_FONTS 21
#define CAPS_WINDOW_BYTE_ALIGNMENT 22
#define CAPS_BITMAP_FORMATS 23
#define CAPS_RASTER_CAPS 24
#define CAPS_MARKER_HEIGHT 25
#define CAPS_MARKER_WIDTH 26
#define CAPS_DEVICE_FONTS 27
#define CAPS_GRAPHICS_SUBSET 28
#define CAPS_GRAPHICS_VERSION 29
#define CAPS_GRAPHICS_VECTOR_SUBSET 30
#define CAPS_DEVICE_WINDOWING 31
#define CAPS_ADDITIONAL_GRAPHICS 32
#define CAPS_PHYS_COLORS 33
#define CAPS_COLOR_INDEX 34
#define CAPS_GRAPHICS_CHAR_WIDTH 35
#define CAPS_GRAPHICS_CHAR_HEIGHT 36
#define CAPS_HORIZONTAL_FONT_RES 37
#define CAPS_VERTICAL_FONT_RES 38
#define CAPS_DEVICE_FONT_SIM 39
#define CAPS_LINEWIDTH_THICK 40
#define CAPS_DEVICE_POLYSET_POINTS 41

// ---------------------------------------------------------------- fonts
#define FACESIZE 32
#define LCID_ERROR (-1)
#define LCID_DEFAULT 0
#define FONT_DEFAULT 1
#define FONT_MATCH 2
#define LCIDT_FONT 6

#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020
#define FATTR_TYPE_KERNING 0x0004
#define FATTR_TYPE_MBCS 0x0008
#define FATTR_TYPE_DBCS 0x0010
#define FATTR_TYPE_ANTIALIASED 0x0020
#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

#define FM_TYPE_FIXED 0x0001
#define FM_TYPE_LICENSED 0x0002
#define FM_TYPE_KERNING 0x0004
#define FM_TYPE_DBCS 0x0010
#define FM_TYPE_MBCS 0x0018
#define FM_TYPE_64K 0x8000
#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_IFI 0x0002
#define FM_DEFN_WIN 0x0004
#define FM_DEFN_GENERIC 0x8000
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINE 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_CAP_NOMIX 0x0001

#define QF_PUBLIC 0x0001
#define QF_PRIVATE 0x0002
#define QF_NO_GENERIC 0x0004
#define QF_NO_DEVICE 0x0008
#define QFA_PUBLIC 1
#define QFA_PRIVATE 2
#define QFA_ERROR GPI_ALTERROR

// A request for a logical font (56 bytes).
typedef struct _FATTRS {
    USHORT usRecordLength;  // sizeof(FATTRS)
    USHORT fsSelection;     // FATTR_SEL_*
    LONG lMatch;            // a font's lMatch from GpiQueryFonts, or 0
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;       // 0: the presentation space's code page
    LONG lMaxBaselineExt;    // wanted cell height when lMatch is 0
    LONG lAveCharWidth;      // wanted cell width when lMatch is 0
    USHORT fsType;
    USHORT fsFontUse;
} FATTRS, *PFATTRS;
static_assert(sizeof(FATTRS) == 56);

typedef struct _PANOSE {
    BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation;
    BYTE bArmStyle, bLetterform, bMidline, bXHeight, fbPassedISO, fbFailedISO;
} PANOSE;

// What the system tells of one font (228 bytes).
typedef struct _FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;  // decipoints
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;       // FM_TYPE_*
    USHORT fsDefn;       // FM_DEFN_*
    USHORT fsSelection;  // FM_SEL_*
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;
static_assert(sizeof(FONTMETRICS) == 228);

// ---------------------------------------------------------------- characters
#define CHS_OPAQUE 0x0001
#define CHS_VECTOR 0x0002
#define CHS_LEAVEPOS 0x0008
#define CHS_CLIP 0x0010
#define CHS_UNDERSCORE 0x0200
#define CHS_STRIKEOUT 0x0400

#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

// The character box: the size of outline fonts in world coordinates (cy the
// em height); the display's bitmap fonts keep their own size.
typedef struct _SIZEF { FIXED cx; FIXED cy; } SIZEF, *PSIZEF;
#define MAKEFIXED(intpart, fractpart) ((FIXED)(((LONG)(intpart) << 16) + (fractpart)))
#define FIXEDINT(fx) ((LONG)(fx) >> 16)

// ---------------------------------------------------------------- bitmaps
#define HBM_ERROR ((HBITMAP)-1)
#define CBM_INIT 0x0004
#define BCA_UNCOMP 0
#define BFT_BMAP 0x4D42  // "BM"

#define ROP_SRCCOPY 0x00CC
#define ROP_SRCPAINT 0x00EE
#define ROP_SRCAND 0x0088
#define ROP_SRCINVERT 0x0066
#define ROP_SRCERASE 0x0044
#define ROP_NOTSRCCOPY 0x0033
#define ROP_NOTSRCERASE 0x0011
#define ROP_MERGECOPY 0x00C0
#define ROP_MERGEPAINT 0x00BB
#define ROP_PATCOPY 0x00F0
#define ROP_PATPAINT 0x00FB
#define ROP_PATINVERT 0x005A
#define ROP_DSTINVERT 0x0055
#define ROP_ZERO 0x0000
#define ROP_ONE 0x00FF
#define BBO_OR 0
#define BBO_AND 1
#define BBO_IGNORE 2

typedef struct _RGB2 { BYTE bBlue; BYTE bGreen; BYTE bRed; BYTE fcOptions; } RGB2, *PRGB2;

typedef struct _BITMAPINFOHEADER {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 12);

typedef struct _BITMAPINFOHEADER2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;
static_assert(sizeof(BITMAPINFOHEADER2) == 64);

typedef struct _BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
    RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

// ---------------------------------------------------------------- window drawing helpers
#define DT_LEFT 0x00000000
#define DT_QUERYEXTENT 0x00000002
#define DT_UNDERSCORE 0x00000010
#define DT_STRIKEOUT 0x00000020
#define DT_TEXTATTRS 0x00000040
#define DT_EXTERNALLEADING 0x00000080
#define DT_CENTER 0x00000100
#define DT_RIGHT 0x00000200
#define DT_TOP 0x00000000
#define DT_VCENTER 0x00000400
#define DT_BOTTOM 0x00000800
#define DT_HALFTONE 0x00001000
#define DT_MNEMONIC 0x00002000
#define DT_WORDBREAK 0x00004000
#define DT_ERASERECT 0x00008000

#define DB_PATCOPY 0x0000
#define DB_PATINVERT 0x0001
#define DB_DESTINVERT 0x0002
#define DB_AREAMIXMODE 0x0003
#define DB_ROP 0x0007
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200
#define DB_RAISED 0x0400     // light top and left, dark bottom and right in the two colours
#define DB_DEPRESSED 0x0800  // dark top and left, light bottom and right

#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004
#define DBM_IMAGEATTRS 0x0008

#ifdef __cplusplus
extern "C" {
#endif

// Devices and presentation spaces.
HDC APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
HMF APIENTRY DevCloseDC(HDC hdc);  // DEV_ERROR (0) on a bad handle
BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);
HPS APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL APIENTRY GpiDestroyPS(HPS hps);
BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc);
HDC APIENTRY GpiQueryDevice(HPS hps);  // HDC_ERROR-like (-1) on a bad handle, 0 when none
BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions);
LONG APIENTRY GpiSavePS(HPS hps);               // save level, or GPI_ERROR
BOOL APIENTRY GpiRestorePS(HPS hps, LONG lPSid);  // lPSid < 0: relative levels
BOOL APIENTRY GpiErase(HPS hps);

// Colours and mixes.
BOOL APIENTRY GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);
LONG APIENTRY GpiQueryColorData(HPS hps, LONG lCount, PLONG alArray);
LONG APIENTRY GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);  // RGB_ERROR
LONG APIENTRY GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
BOOL APIENTRY GpiSetColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryColor(HPS hps);
BOOL APIENTRY GpiSetBackColor(HPS hps, LONG lColor);
LONG APIENTRY GpiQueryBackColor(HPS hps);
BOOL APIENTRY GpiSetMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryMix(HPS hps);
BOOL APIENTRY GpiSetBackMix(HPS hps, LONG lMixMode);
LONG APIENTRY GpiQueryBackMix(HPS hps);
BOOL APIENTRY GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG APIENTRY GpiQueryPattern(HPS hps);

// Lines, boxes, points and areas.
BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint);
BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint);
LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);
LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint);
LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint);  // colour (index or RGB by the table's mode), CLR_ERROR
BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType);
LONG APIENTRY GpiQueryLineType(HPS hps);
BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions);
LONG APIENTRY GpiEndArea(HPS hps);

// Regions and clipping. Region rectangles are in the coordinates of the
// presentation space they are used with.
HRGN APIENTRY GpiCreateRegion(HPS hps, LONG lCount, PRECTL arclRectangles);  // RGN_ERROR (0) on failure
BOOL APIENTRY GpiDestroyRegion(HPS hps, HRGN hrgn);
BOOL APIENTRY GpiSetRegion(HPS hps, HRGN hrgn, LONG lCount, PRECTL arclRectangles);
LONG APIENTRY GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
LONG APIENTRY GpiEqualRegion(HPS hps, HRGN hrgnSrc1, HRGN hrgnSrc2);  // EQRGN_*
BOOL APIENTRY GpiOffsetRegion(HPS hps, HRGN hrgn, PPOINTL pptlOffset);
LONG APIENTRY GpiPtInRegion(HPS hps, HRGN hrgn, PPOINTL pptlPoint);
LONG APIENTRY GpiRectInRegion(HPS hps, HRGN hrgn, PRECTL prclRect);  // RRGN_*
LONG APIENTRY GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);
BOOL APIENTRY GpiQueryRegionRects(HPS hps, HRGN hrgn, PRECTL prclBound, PRGNRECT prgnrcControl, PRECTL prclRect);
LONG APIENTRY GpiPaintRegion(HPS hps, HRGN hrgn);
LONG APIENTRY GpiSetClipRegion(HPS hps, HRGN hrgn, PHRGN phrgnOld);  // the PS owns hrgn until it is unset
HRGN APIENTRY GpiQueryClipRegion(HPS hps);
LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound);
LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prclRectangle);
LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prclRectangle);
#define EQRGN_ERROR 0
#define EQRGN_NOTEQUAL 1
#define EQRGN_EQUAL 2
#define RRGN_ERROR 0
#define RRGN_OUTSIDE 1
#define RRGN_PARTIAL 2
#define RRGN_INSIDE 3

// Fonts. Characters are bytes in the presentation space's code page
// (GpiSetCp), or the logical font's code page when it names one.
LONG APIENTRY GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength, PFONTMETRICS afmMetrics);
LONG APIENTRY GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lLcid, PFATTRS pfatAttrs);  // GPI_ERROR, FONT_DEFAULT, FONT_MATCH
BOOL APIENTRY GpiDeleteSetId(HPS hps, LONG lLcid);
LONG APIENTRY GpiQueryNumberSetIds(HPS hps);  // GPI_ALTERROR on a bad handle
// The first lCount local ids in use, each with its type (LCIDT_FONT) and
// logical font name (blanks when it was created without one).
BOOL APIENTRY GpiQuerySetIds(HPS hps, LONG lCount, PLONG alTypes, PSTR8 aNames, PLONG allcids);
BOOL APIENTRY GpiSetCharSet(HPS hps, LONG llcid);
LONG APIENTRY GpiQueryCharSet(HPS hps);
BOOL APIENTRY GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
LONG APIENTRY GpiQueryFontAction(HAB anchor, ULONG options);  // 1 when the public fonts changed since the last ask
BOOL APIENTRY GpiSetCp(HPS hps, ULONG ulCodePage);
ULONG APIENTRY GpiQueryCp(HPS hps);
BOOL APIENTRY GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData);
// Both 0 in a box: the font's own size (12 points for outline fonts).
BOOL APIENTRY GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
BOOL APIENTRY GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);

// Character output.
LONG APIENTRY GpiCharString(HPS hps, LONG lCount, PCCH pchString);
LONG APIENTRY GpiCharStringAt(HPS hps, PPOINTL pptlPoint, LONG lCount, PCCH pchString);
LONG APIENTRY GpiCharStringPos(HPS hps, PRECTL prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx);
LONG APIENTRY GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alAdx);
BOOL APIENTRY GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints);
BOOL APIENTRY GpiQueryCharStringPosAt(HPS hps, PPOINTL pptlStart, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alXincrements, PPOINTL aptlPositions);
BOOL APIENTRY GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCCH pchString, PLONG alXincrements, PPOINTL aptlPositions);

// Bitmaps.
HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable);
BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm);
HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm);  // the previous bitmap, or HBM_ERROR
HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE Resource, ULONG idBitmap, LONG lWidth, LONG lHeight);
BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);
LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);
LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);
LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);

// Window drawing helpers.
BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack, ULONG fl);
BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl);

#ifdef __cplusplus
}
#endif
