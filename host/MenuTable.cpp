// The program's menu table and the action bar made from it.
#include "host/MenuTable.h"
#include "os2/pmhelp.h"
#include "host/CoreModule.h"
#include "host/HostApp.h"
#include "host/HostIds.h"
#include <vector>

using namespace host;

namespace {

void Filter(HostApp& app) { app.OpenFilter(); }
void Size(HostApp& app) { app.StartSizeCount(); }
// Posted rather than sent, so the menu command has returned before the frame handles the close.
void Exit(HostApp& app) { WinPostMsg(app.main.frame, WM_CLOSE, MPVOID, MPVOID); }
void HelpIndex(HostApp& app) {
    if (app.help) WinSendMsg(app.help, HM_HELP_INDEX, MPVOID, MPVOID);
}
void About(HostApp& app) { app.OpenAbout(); }
void Edit(HostApp& app) { app.EditOrViewCurrent(false); }
void View(HostApp& app) { app.EditOrViewCurrent(true); }
void FileInfo(HostApp& app) { app.OpenFileInfo(app.CurrentObject()); }
void EAs(HostApp& app) { app.OpenEAViewer(app.CurrentObject()); }
void Print(HostApp& app) { app.PrintSelection(); }
void FtpConnections(HostApp& app) {
    if (app.connections) app.connections->Open();
}

// Holds the ids BuildMenuBar has put into the bar. MenuEntryOf answers only for these, so a
// command whose export did not resolve finds no entry although the table has a line for it.
std::vector<USHORT>& Inserted() {
    static std::vector<USHORT> ids;  // main thread only
    return ids;
}

}  // namespace

const MenuPullDown kMenuPullDowns[] = {{kMenuFile, "~File"}, {kMenuTools, "~Tools"}, {kMenuHelp, "~Help"}};
const size_t kMenuPullDownCount = sizeof kMenuPullDowns / sizeof kMenuPullDowns[0];

// The editor's items ("~Edit", "~View") come with the editor's start, the
// dialogs' items with the file information, EA and print dialogs, and the
// connections window with CONNVIEW: their actions are added with them.
const MenuEntry kMenuEntries[] = {
    {kMenuFile, kCmdEdit, "~Edit", "QUILLPAD", 0, "StartEditor", Edit},
    {kMenuFile, kCmdView, "~View", "QUILLPAD", 0, "StartEditor", View},
    {kMenuFile, kCmdFileInfo, "File ~information...", "TARNCORE", 22, nullptr, FileInfo},
    {kMenuFile, kCmdEAs, "E~As...", "TARNCORE", 26, nullptr, EAs},
    {kMenuFile, kCmdPrint, "~Print...", "TARNCORE", 47, nullptr, Print},
    {kMenuFile, kCmdFilter, "Filte~r...", nullptr, 0, nullptr, Filter},
    {kMenuFile, kCmdSize, "~Size", nullptr, 0, nullptr, Size},
    {kMenuFile, kCmdExit, "E~xit", nullptr, 0, nullptr, Exit},
    {kMenuTools, kCmdFtpConnections, "FTP ~Connections...", "CONNVIEW", 0, "FTPConnections", FtpConnections},
    {kMenuHelp, kCmdHelpIndex, "Help ~index", nullptr, 0, nullptr, HelpIndex},
    {kMenuHelp, kCmdAbout, "~About...", nullptr, 0, nullptr, About},
};
const size_t kMenuEntryCount = sizeof kMenuEntries / sizeof kMenuEntries[0];

// The action is tested first, so an entry without one never causes its module to be looked up.
bool MenuEntryAvailable(const MenuEntry& entry) {
    if (!entry.action) return false;
    return !entry.module || ResolveExport(entry.module, entry.ordinal, entry.name) != nullptr;
}

// Scans the whole entry table once per pull-down, so the items keep the table's order within their
// pull-down wherever their lines stand.
HWND BuildMenuBar(HWND frame) {
    HWND bar = WinCreateWindow(frame, WC_MENU, nullptr, WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame, HWND_TOP, FID_MENU,
                               nullptr, nullptr);
    if (!bar) return 0;
    // Without this, a second call would leave ids of the earlier bar in the list, and MenuEntryOf
    // would still answer for them.
    Inserted().clear();
    for (const MenuPullDown& pull : kMenuPullDowns) {
        HWND sub = 0;
        for (size_t i = 0; i < kMenuEntryCount; ++i) {
            const MenuEntry& e = kMenuEntries[i];
            if (e.menu != pull.id || !MenuEntryAvailable(e)) continue;
            // The pull-down's window is made only at its first available item, so sub still being
            // 0 after the loop marks an empty pull-down.
            if (!sub) sub = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, bar, HWND_TOP, pull.id, nullptr, nullptr);
            MENUITEM item{MIT_END, MIS_TEXT, 0, e.id, 0, 0};
            WinSendMsg(sub, MM_INSERTITEM, MPFROMP(&item), MPFROMP(e.text));
            Inserted().push_back(e.id);
        }
        if (!sub) continue;  // a pull-down with nothing in it stays out
        // The item and the submenu window share pull.id. MIS_SUBMENU together with the handle in
        // sub makes the title open the menu filled above.
        MENUITEM item{MIT_END, MIS_SUBMENU | MIS_TEXT, 0, pull.id, sub, 0};
        WinSendMsg(bar, MM_INSERTITEM, MPFROMP(&item), MPFROMP(pull.text));
    }
    // The bar was created with no size. This message makes the frame lay out its controls again
    // and give the bar its place; without it the menu would not appear.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    return bar;
}

// Needs the id both in the inserted list and in the table. The result points into the constant
// table, so it stays valid after the bar is rebuilt.
const MenuEntry* MenuEntryOf(USHORT id) {
    for (USHORT in : Inserted())
        if (in == id)
            for (size_t i = 0; i < kMenuEntryCount; ++i)
                if (kMenuEntries[i].id == id) return &kMenuEntries[i];
    return nullptr;
}
