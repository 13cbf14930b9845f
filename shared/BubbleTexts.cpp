// The fixed help table of the main window's controls. Its order matters:
// split controls and client windows answer the ids of their neighbours.
#include "shared/BubbleHelp.h"

namespace tw {
namespace {

const char kDiskSpace[] = "Push for total fixed disk space";
// Each newline starts a new bubble line. ShowBubble measures the lines one by one, so the longest
// sets the width and their number the height.
const char kSortName[] = "Cursored file name\n-----\nLMB click for NAME, ASCENDING sort\nRMB click for NAME, DESCENDING sort";
const char kSortExt[] = "Cursored file name\n-----\nLMB click for EXT, ASCENDING sort\nRMB click for EXT, DESCENDING sort";
// Shared by 1012 and 1014, so a change of wording shows on both controls. kSelected, kDrive,
// kFilter and kTree also serve two entries each, which keep their own ids for the hit test.
const char kFileCount[] = "Files in the directory\n-----\nLMB click for SIZE sort\nRMB click for DATE sort";
const char kSelected[] = "Selected files and their size   (Gray +)";
const char kDrive[] = "Drive of the window   (Alt+F1)";
const char kFilter[] = "File filter of the window   (Ctrl+F)";
const char kTree[] = "Directory tree of the window   (Alt+F10)";
const char kSwapPane[] = "Swap the two file windows   (Ctrl+U)";
const char kCommand[] = "Command line   (Ctrl+E for history)";

// BubbleHitTest walks this from the top and stops at the first control that contains the point, so
// where windows overlap the earlier entry is taken. It also reads neighbours by position: 1026
// needs 1027 right below it, 1036 and 1040 must stay adjacent in this order, and 32771 needs 1221
// and 1201 as the next two. An entry inserted between them would give a control the wrong help.
const BubbleEntry kTable[] = {
    {1002, kDiskSpace},
    {1004, "Free space on the current drive"},
    {1006, "Current date and time"},
    {1008, "Memory in use"},
    {1010, "Threads running   (Ctrl+Alt+T)"},
    {1012, kFileCount},
    {1014, kFileCount},
    {1016, "Current drive label"},
    {1020, "Clipboard contents"},
    {1022, "Print queue"},
    {1024, "Keyboard state"},
    {1054, kSelected},
    {1056, kSelected},
    {1060, "________ Toolbar buttons ________\nLMB to run the command\nRMB for its settings"},
    {1062, "Previous directory   (Alt+Left)"},
    {1064, "Next directory   (Alt+Right)"},
    {1066, "Parent directory   (Ctrl+PgUp)"},
    {1067, "Root directory   (Ctrl+\\)"},
    {1058, kDrive},
    {1068, kDrive},
    {1070, "Refresh the window   (Ctrl+R)"},
    {1026, kSortName},
    {1027, kSortExt},
    {1028, "File size\n-----\nLMB click for SIZE, ASCENDING sort\nRMB click for SIZE, DESCENDING sort"},
    {1030, "File date\n-----\nLMB click for DATE, ASCENDING sort\nRMB click for DATE, DESCENDING sort"},
    {1032, "File time\n-----\nLMB click for TIME, ASCENDING sort\nRMB click for TIME, DESCENDING sort"},
    {1034, "File attributes"},
    {1036, "Message Window\n-----\nLMB click for last message\nRMB click for message history   (Ctrl+Alt+M)"},
    {1040, "Swap data\n-----\nLMB click to advance swap data\nLMB double click to toggle Swap window   (Ctrl+F9)"},
    {1042, "Operation in progress\n-----\nLMB click to stop it   (Esc)"},
    {1044, "Operation progress"},
    {3014, kCommand},
    {10028, kFilter},
    {10030, kTree},
    {1244, "Directory history   (Alt+H)"},
    {10032, "Sort order of the window   (Ctrl+F3)"},
    {10034, "View of the window   (Ctrl+F4)"},
    {1242, "Hot directories   (Alt+D)"},
    {32759, kSwapPane},
    {10036, kFilter},
    {10038, kTree},
    {1266, "Directory history   (Alt+H)"},
    {10040, "Sort order of the window   (Ctrl+F3)"},
    {10042, "View of the window   (Ctrl+F4)"},
    {1262, "Hot directories   (Alt+D)"},
    {32771, "Current directory/filter\nLMB to seek cursored file\nRMB to toggle files/directories\nMouse chord to refresh window list"},
    {1221, "Current directory tree(s)\nLMB to seek active directory\nRMB to toggle files/directories\nMouse chord to refresh directory tree"},
    {1201, "Current drives\nRMB to toggle files/directories\nMouse chord to rescan selected drive"},
    {32773, "________ Menu ________\nF10 to enter the menu\nRMB for the popup menu"},
    {1222, "Directory tree buttons\n-----\nLMB to expand\nRMB to collapse"},
    {10024, "Left window drive   (Alt+F1)"},
    {1226, "Tree window filter"},
    {10026, "Right window drive   (Alt+F2)"},
    {1204, "Drive buttons\n-----\nLMB to change drive\nRMB for drive information"},
    {1100, "________ Toolbar Window   (F2) ________\nHide/Restore toggle   (Crtl Shift F2)\nRMB for Toolbar context menu"},
    {0, nullptr},
};
// The count includes the closing entry. One more control makes it 57, and the build stops until
// the number here follows.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 56, "55 entries and the end");

}  // namespace

const BubbleEntry* BubbleTable() { return kTable; }

// An unknown id leaves text untouched, so a caller that doesn't check the result must pass an
// empty string, as the kBubbleShowNow case does.
int BubbleFindText(USHORT id, std::string& text) {
    for (int i = 0; kTable[i].id; ++i)
        if (kTable[i].id == id) {
            text = kTable[i].text;
            return i;
        }
    // 0 can't mean "none" here, as it is the index of entry 1002.
    return -1;
}

}  // namespace tw
