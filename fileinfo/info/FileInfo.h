// The file information dialog 27000: what is known about one file or
// folder (path, title, subject and type, attributes, dates, sizes, a
// folder's branch counts, access), the attributes, title and subject
// changeable, and the query log's "Save Info". Its working state is one
// set of module data on the thread that runs the dialog; the counting
// thread shares only SizeQuery (abort flag and event) and the dialog's
// count fields with it.
#pragma once
#include "os2/pmwin.h"
#include "tarncore/tarncore.h"
#include <atomic>
#include <string>

namespace tw::info {

constexpr ULONG kDlgFileInfo = 27000;
constexpr USHORT kItemPath = 27004, kItemSubdirs = 27002, kItemHold = 27006, kItemTitle = 27008, kItemSubject = 27010,
                 kItemType = 27012, kItemReadOnly = 27014, kItemHidden = 27016, kItemSystem = 27018,
                 kItemArchived = 27020, kItemDirectory = 27022, kItemAccess = 27052, kItemDirs = 27044,
                 kItemFiles = 27046, kItemSize = 27048, kItemAllocated = 27050, kItemUnused = 27042,
                 kItemCreatedDate = 27026, kItemWriteDate = 27028, kItemAccessDate = 27030, kItemCreatedTime = 27032,
                 kItemWriteTime = 27034, kItemAccessTime = 27036, kItemSet = 27054, kItemEAs = 27056,
                 kItemProperties = 27058, kItemEdit = 27060, kItemView = 27062, kItemStop = 27066, kItemHelp = 27064;
constexpr USHORT kCmdCloseButton = 21002, kScClose = 0x8004;
// Messages to the directory object window.
constexpr ULONG kWmRefreshRecord = 4597, kWmViewFile = 4621, kWmEditFile = 4623, kWmTypeFieldUsed = 4300;
// The directory window goes to a folder, reading the tree on the way (mp1 its DirWndData, mp2 the path).
constexpr ULONG kWmGoToFolder = 4498;
// The file manager's main object window shows a file in its folder, selected (mp1 the path).
constexpr ULONG kWmShowFile = 4301;

enum class Access { None, ReadWrite, Read, ReadOnly, Denied };

struct InfoState {
    char* infoPath = nullptr;  // the dialog's own copy of the path (260 bytes), null when closed
    bool holdInfo = false, fillingInfo = false, saveMode = false, initDone = false;
    std::atomic<bool> countRunning{false};
    std::atomic<ULONG> generation{0};  // counts the counts started, so that a stopped one keeps out of a newer one's way
    ULONG editedAttributes = 0;
    bool titleChanged = false, subjectChanged = false, attributesChanged = false;
    Access access = Access::None;
    bool objectEAs = false;
    BOOL countScaled = TRUE;
    HWND dialog = 0, stopButton = 0, setButton = 0;
    HPOINTER icon = 0;
};
InfoState& S();

// The attributes of a path, false when it cannot be read.
bool QueryAttributes(const char* path, FILESTATUS3* st);
std::string ItemText(HWND dlg, USHORT id, LONG cap = 261);
void StopCount();  // asks a running count to stop and waits for its end (10 s at most)

// The executable-type text of a path appended to text; the association
// type of its extension from the user profile (true when one was found).
void GetAppTypeText(const char* path, std::string* text);
bool QueryAssocType(const char* path, std::string* type);
// "Save Info": the dialog's fields appended to "tw_query.log".
void SaveFileInfoQuery(HWND dlg);
// "Save Change": the attributes, title and subject that changed.
void SaveFileInfoChange(HWND dlg);
// The name of the file system a path lies on ("EXT4", "TMPFS", ...), or "".
std::string FileSystemName(const char* path);
// The directory window's data, or null.
DirWndData* ActiveDir();
// The directory window's DriveInfo of a path's drive letter, or null.
DriveInfo* DriveOf(const char* path);

}  // namespace tw::info
