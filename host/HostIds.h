// Window, command and resource ids of the program and the user messages
// the libraries send it.
#pragma once
#include "os2/types.h"

namespace host {

// Menus and commands.
constexpr USHORT kMenuFile = 2000, kMenuTools = 2100, kMenuHelp = 2200;
constexpr USHORT kCmdEdit = 2001, kCmdView = 2002, kCmdFileInfo = 2003, kCmdEAs = 2004, kCmdPrint = 2005,
                 kCmdFilter = 2006, kCmdSize = 2007, kCmdExit = 2009, kCmdFtpConnections = 2101,
                 kCmdHelpIndex = 2201;
constexpr USHORT kCmdAbout = 4400, kCmdCloseNoSave = 3606;
constexpr USHORT kCmdPaneToFront = 3004;
constexpr USHORT kCmdCloseButton = 21002;  // the dialogs' close button: their Cancel

// Children of the main client and the info bar.
constexpr USHORT kIdInfoBar = 1, kIdThreadBar = 2, kIdPane1 = 3, kIdPane2 = 4;
constexpr USHORT kItemMsgLine = 1036, kItemSizeButton = 1010, kItemDirCount = 1012, kItemThreadCount = 1042;
// Children of a directory window.
constexpr USHORT kIdTree = 10, kIdFiles = 11, kIdStatus = 12;

// Dialogs of the program's resources.
constexpr ULONG kDlgAbout = 4410, kDlgFilter = 4450, kDlgOperation = 4500;
// TARNCORE's file information dialog and EA viewer.
constexpr ULONG kDlgFileInfo = 27000, kDlgEAViewer = 12000;
constexpr USHORT kItemFilterText = 4451, kItemFilterPane = 4452;
constexpr USHORT kItemOpText = 4509, kItemOpStop = 4518;
constexpr ULONG kHelpTable = 4000, kHelpMainPanel = 3816, kHelpAboutPanel = 4414, kHelpIndexPanel = 3800;

// User messages the libraries and the editor send the program.
constexpr ULONG kWmTrapObjectGone = 4328;   // an object thread ended after a trap
constexpr ULONG kWmTrapped = 4330;          // a thread was trapped
constexpr ULONG kWmTypeFieldUsed = 4300;    // the file information dialog's file-type field was used
constexpr ULONG kWmShowFile = 4301;         // mp1: full name of a file to show and select
constexpr ULONG kWmGoToFolder = 4498;       // mp1: DirWndData, mp2: the folder
constexpr ULONG kWmViewCurrent = 4519;      // mp1: DirWndData: F3
constexpr ULONG kWmRefreshRecord = 4597;    // mp1: DirWndData: the current record changed on disk
constexpr ULONG kWmViewFile = 4621;         // mp1: DirWndData, mp2: the file
constexpr ULONG kWmEditFile = 4623;         // mp1: DirWndData, mp2: the file
constexpr ULONG kWmCountDone = 0x1000 + 900;  // private: a "~Size" count ended
constexpr ULONG kWmEditorClosed = 0x1000 + 901;  // private: mp1 TRUE the editor ended, FALSE the user kept it
constexpr USHORT kShotTimer = 7;               // the main object window looks for screenshot requests

}  // namespace host
