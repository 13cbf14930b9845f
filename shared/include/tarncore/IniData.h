// IniData: the file manager's settings block, shared by layout with every module.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct IniData {
    USHORT cb;  // size of the block, 51616
    BYTE reserved0[17742];
    BYTE PrintSettings[776];  // print settings (file information and printing)
    BYTE reserved1[10464];
    BYTE PrnFontText[52];  // print font of the text
    BYTE PrnFontHeader[52];  // print font of the header
    BYTE reserved2[732];
    SWPREC swpEAViewer;  // saved position of the EA viewer
    SWPREC swpFileInfo;  // saved position of the file information dialog
    SWPREC swpFtpConnections;  // saved position of the FTP Connections window
    BYTE reserved3[76];
    ULONG aulFindAttr[91];  // find-attribute mask by drive letter code ("A" is 65)
    BYTE reserved4[256];
    ULONG ulCheckValue;  // layout check value, kTwIniCheckValue
    BYTE reserved5[12];
    ULONG ulSizeUnit;  // 1 bytes, 2 kilobytes, 4 megabytes
    BYTE reserved6[52];
    ULONG ulMsgLineSecs;  // message-line seconds; 0 = message line not used
    BYTE reserved7[196];
    ULONG rgbButtonBack;
    ULONG rgbButtonFore;
    ULONG rgbTextBack;  // text and entry-field background
    ULONG rgbTextFore;  // text and entry-field foreground
    ULONG rgbHiliteBack;  // entry-field highlight background
    ULONG rgbHiliteFore;  // entry-field highlight foreground
    BYTE reserved8[616];
    ULONG fAltDownSecondFocus;
    BYTE reserved9[36];
    ULONG fExpandTreeOnSelect;
    BYTE reserved10[24];
    ULONG fCountChildrenOnScroll;
    BYTE reserved11[120];
    ULONG afDriveDirCount[27];  // per drive: show the directory count in brackets
    BYTE reserved12[124];
    ULONG ulBubbleHelp;
    BYTE reserved13[176];
    ULONG fDlgCloseButtons;
    ULONG fScrollTreeOnSelect;
    BYTE reserved14[212];
    ULONG fSuppressEAWarning;
    BYTE reserved15[12];
    ULONG fBeep;  // beep on errors
    ULONG fSoundFiles;  // sound files for messages
    BYTE reserved16[4];
    ULONG fLogInfoMsgs;  // log information messages to tw_msg.log
    BYTE reserved17[4];
    ULONG fLogOps;  // log operations to tw_ops.log
    BYTE reserved18[76];
    ULONG fNoFraction;  // no fractional digit in scaled sizes
    BYTE reserved19[120];
    ULONG fNoExceptHandlers;  // exception handlers switched off
    ULONG fNoThreadBar;  // thread bar switched off
    BYTE reserved20[24];
    ULONG ulEASelection;
    ULONG fMsgLineBackground;  // keep the message line in the background
    BYTE reserved21[4];
    ULONG fOwnColors;  // the six colours above apply
    BYTE reserved22[2988];
    CHAR szDlgFont[64];  // dialog font "size.name"; empty = the system font
    BYTE reserved23[15916];
};
#pragma pack(pop)

static_assert(sizeof(IniData) == 51616);
static_assert(offsetof(IniData, cb) == 0);
static_assert(offsetof(IniData, PrintSettings) == 17744);
static_assert(offsetof(IniData, PrnFontText) == 28984);
static_assert(offsetof(IniData, PrnFontHeader) == 29036);
static_assert(offsetof(IniData, swpEAViewer) == 29820);
static_assert(offsetof(IniData, swpFileInfo) == 29856);
static_assert(offsetof(IniData, swpFtpConnections) == 29892);
static_assert(offsetof(IniData, aulFindAttr) == 30004);
static_assert(offsetof(IniData, ulCheckValue) == 30624);
static_assert(offsetof(IniData, ulSizeUnit) == 30640);
static_assert(offsetof(IniData, ulMsgLineSecs) == 30696);
static_assert(offsetof(IniData, rgbButtonBack) == 30896);
static_assert(offsetof(IniData, rgbButtonFore) == 30900);
static_assert(offsetof(IniData, rgbTextBack) == 30904);
static_assert(offsetof(IniData, rgbTextFore) == 30908);
static_assert(offsetof(IniData, rgbHiliteBack) == 30912);
static_assert(offsetof(IniData, rgbHiliteFore) == 30916);
static_assert(offsetof(IniData, fAltDownSecondFocus) == 31536);
static_assert(offsetof(IniData, fExpandTreeOnSelect) == 31576);
static_assert(offsetof(IniData, fCountChildrenOnScroll) == 31604);
static_assert(offsetof(IniData, afDriveDirCount) == 31728);
static_assert(offsetof(IniData, ulBubbleHelp) == 31960);
static_assert(offsetof(IniData, fDlgCloseButtons) == 32140);
static_assert(offsetof(IniData, fScrollTreeOnSelect) == 32144);
static_assert(offsetof(IniData, fSuppressEAWarning) == 32360);
static_assert(offsetof(IniData, fBeep) == 32376);
static_assert(offsetof(IniData, fSoundFiles) == 32380);
static_assert(offsetof(IniData, fLogInfoMsgs) == 32388);
static_assert(offsetof(IniData, fLogOps) == 32396);
static_assert(offsetof(IniData, fNoFraction) == 32476);
static_assert(offsetof(IniData, fNoExceptHandlers) == 32600);
static_assert(offsetof(IniData, fNoThreadBar) == 32604);
static_assert(offsetof(IniData, ulEASelection) == 32632);
static_assert(offsetof(IniData, fMsgLineBackground) == 32636);
static_assert(offsetof(IniData, fOwnColors) == 32644);
static_assert(offsetof(IniData, szDlgFont) == 35636);
