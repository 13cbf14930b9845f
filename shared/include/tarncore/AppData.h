// AppData: the file manager's run-time block (size first).
#pragma once
#include "tarncore/BlockTypes.h"
#include "tarncore/ThreadEntry.h"

#pragma pack(push, 1)
struct AppData {
    USHORT cb;
    BYTE reserved0[2];
    BlockRef refWndData;  // the WndData block
    BYTE reserved1[1044];
    ThreadEntry aThreads[40];  // thread table
    HAB hab;  // anchor block of the main thread
    HMODULE hmodMsg;  // module whose message table holds the MsgBox lines
    BYTE reserved2[3236];
    CHAR szInfo[256];  // current information text
    BYTE reserved3[328];
    CHAR szWarn[128];  // current warning text
    CHAR szError[128];  // current error text
    BYTE reserved4[128];
    CHAR aszInfoHist[20][260];  // information history, newest first
    CHAR aszWarnHist[10][128];  // warning history, newest first
    CHAR aszErrorHist[10][128];  // error history, newest first
    CHAR szLastShown[260];  // last text put into the message line
    CHAR szMsgLine1[128];  // MsgBox line 1
    CHAR szMsgLine2[128];  // MsgBox line 2
    CHAR szMsgLine3[128];  // MsgBox line 3
    BYTE reserved5[256];
    CHAR szHomeDir[260];  // home directory
    CHAR szProgramPath[260];  // the program's path; files kept beside it (tw_error.log) go to its folder
    CHAR szLogDir[260];  // log directory
    BYTE reserved7[780];
    CHAR szPrintFallbackDir[260];
    BYTE reserved8[1168];
    CHAR szPrintTempDir[260];
    BYTE reserved9[1300];
    CHAR szVersion[24];  // the file manager's version text
    CHAR szFtpVersion[24];  // CONNVIEW's version text
    CHAR szCoreVersion[24];  // TARNCORE's version text
    CHAR szEditorVersion[24];  // QUILLPAD's version text
    BYTE reserved11[54];
    // National separators, formats and day-half texts (GetCountryInfo).
    CHAR szTimeSep[2];
    CHAR szDateSep[2];
    CHAR szThousandSep[2];
    CHAR szDecimalSep[2];
    CHAR szDateFmt[18];  // month/day/year fields in the date order
    CHAR szTimeFmt[22];  // hours and minutes (and the day half)
    CHAR szDateTextFmt[20];  // a text field, then the date
    CHAR szTimeSecFmt[22];  // hours, minutes, seconds (and the day half)
    CHAR szAM[3];
    CHAR szPM[3];
    BYTE reserved12[600];
    CHAR aszFileSys[27][24];  // file-system name per drive index
    BYTE reserved13[18];
    ULONG ulShowSecs;  // display time of the message now showing
    BYTE reserved14[8];
    LONG lMsgBoxStyle;
    ULONG ulDlgPlacement;  // 1 or 32 = centre dialogs over the main frame
    BYTE reserved15[8];
    ULONG ulMsgClass;  // 8 error, 4 warning, 2 info shown, 1 info not shown
    BYTE reserved16[8];
    ULONG ulMsgAlign;  // 0x100 centred or 0
    BYTE reserved17[4];
    ULONG ulThreadCnt;  // the thread total
    ULONG ulDateOrder;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    BYTE reserved18[4];
    ULONG ulMinorVersion;
    BYTE reserved19[16];
    ULONG aulDevType[27];
    ULONG aulDevAttr[27];
    BYTE reserved20[288];
    LONG lMsgBack;  // default message-line background
    LONG lMsgFore;  // default message-line foreground
    BYTE reserved21[276];
    TID tidSwap;
    TID tidTime;
    TID tidObject;
    TID tidObjEditor;
    BYTE reserved22[556];
    ULONG f12Hour;  // 12-hour clock
    ULONG fLeadingZero;  // leading zeros in dates and times
    BYTE reserved23[4];
    ULONG fBubbleOn;
    ULONG fThreadCountText;
    BYTE reserved24[12];
    HEV hevWait;  // used only for waits with a time-out
    HMTX hmtxPrint;
    BYTE reserved25[4];
    HMTX hmtxTreeSearch;
    BYTE reserved26[48];
};
#pragma pack(pop)

static_assert(sizeof(AppData) == 26480);
static_assert(offsetof(AppData, cb) == 0);
static_assert(offsetof(AppData, refWndData) == 4);
static_assert(offsetof(AppData, aThreads) == 1052);
static_assert(offsetof(AppData, hab) == 6012);
static_assert(offsetof(AppData, hmodMsg) == 6016);
static_assert(offsetof(AppData, szInfo) == 9256);
static_assert(offsetof(AppData, szWarn) == 9840);
static_assert(offsetof(AppData, szError) == 9968);
static_assert(offsetof(AppData, aszInfoHist) == 10224);
static_assert(offsetof(AppData, aszWarnHist) == 15424);
static_assert(offsetof(AppData, aszErrorHist) == 16704);
static_assert(offsetof(AppData, szLastShown) == 17984);
static_assert(offsetof(AppData, szMsgLine1) == 18244);
static_assert(offsetof(AppData, szMsgLine2) == 18372);
static_assert(offsetof(AppData, szMsgLine3) == 18500);
static_assert(offsetof(AppData, szHomeDir) == 18884);
static_assert(offsetof(AppData, szProgramPath) == 19144);
static_assert(offsetof(AppData, szLogDir) == 19404);
static_assert(offsetof(AppData, szPrintFallbackDir) == 20444);
static_assert(offsetof(AppData, szPrintTempDir) == 21872);
static_assert(offsetof(AppData, szVersion) == 23432);
static_assert(offsetof(AppData, szFtpVersion) == 23456);
static_assert(offsetof(AppData, szCoreVersion) == 23480);
static_assert(offsetof(AppData, szEditorVersion) == 23504);
static_assert(offsetof(AppData, szTimeSep) == 23582);
static_assert(offsetof(AppData, szDateSep) == 23584);
static_assert(offsetof(AppData, szThousandSep) == 23586);
static_assert(offsetof(AppData, szDecimalSep) == 23588);
static_assert(offsetof(AppData, szDateFmt) == 23590);
static_assert(offsetof(AppData, szTimeFmt) == 23608);
static_assert(offsetof(AppData, szDateTextFmt) == 23630);
static_assert(offsetof(AppData, szTimeSecFmt) == 23650);
static_assert(offsetof(AppData, szAM) == 23672);
static_assert(offsetof(AppData, szPM) == 23675);
static_assert(offsetof(AppData, aszFileSys) == 24278);
static_assert(offsetof(AppData, ulShowSecs) == 24944);
static_assert(offsetof(AppData, lMsgBoxStyle) == 24956);
static_assert(offsetof(AppData, ulDlgPlacement) == 24960);
static_assert(offsetof(AppData, ulMsgClass) == 24972);
static_assert(offsetof(AppData, ulMsgAlign) == 24984);
static_assert(offsetof(AppData, ulThreadCnt) == 24992);
static_assert(offsetof(AppData, ulDateOrder) == 24996);
static_assert(offsetof(AppData, ulMinorVersion) == 25004);
static_assert(offsetof(AppData, aulDevType) == 25024);
static_assert(offsetof(AppData, aulDevAttr) == 25132);
static_assert(offsetof(AppData, lMsgBack) == 25528);
static_assert(offsetof(AppData, lMsgFore) == 25532);
static_assert(offsetof(AppData, tidSwap) == 25812);
static_assert(offsetof(AppData, tidTime) == 25816);
static_assert(offsetof(AppData, tidObject) == 25820);
static_assert(offsetof(AppData, tidObjEditor) == 25824);
static_assert(offsetof(AppData, f12Hour) == 26384);
static_assert(offsetof(AppData, fLeadingZero) == 26388);
static_assert(offsetof(AppData, fBubbleOn) == 26396);
static_assert(offsetof(AppData, fThreadCountText) == 26400);
static_assert(offsetof(AppData, hevWait) == 26416);
static_assert(offsetof(AppData, hmtxPrint) == 26420);
static_assert(offsetof(AppData, hmtxTreeSearch) == 26428);
static_assert(offsetof(AppData, aThreads) + sizeof(ThreadEntry) + offsetof(ThreadEntry, inException) == 1196);
static_assert(offsetof(AppData, hab) == 1052 + 40 * sizeof(ThreadEntry));
