// The help of the file information dialog (27000), the EA viewer (12000)
// and the Add EA dialog (12050): every item that can take the focus has a
// panel of its own in the file manager's help library, and F1 or a Help
// button shows it there, also when the dialog's owner has a help instance
// of its own.
#include "tests/shared/Blocks.h"
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/info/FileInfo.h"
#include "os2/internal/HelpLibrary.h"
#include "os2/pmdlg.h"
#include "os2/pmhelp.h"
#include "tarncore/tarncore.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

using namespace os2::pmtest;

namespace {

// Checks the help library against the dialogs in two ways. The first test reads the library file
// directly and looks up a panel for each focusable item of the three dialog templates. The
// HelpKeys tests open real dialogs, press F1 or send a Help command, and ask the help instance
// which panel it shows. Two instances exist there: the manager's, kept in the window block, and
// another tied to the owner frame, so a request that went to the wrong one can be told apart.
// Window calls are handed to the caller object of the test blocks.
std::string ProgramDir() {
    char exe[PATH_MAX];
    // readlink writes no ending zero, so the path is built from the returned length; a failure,
    // -1, becomes an empty path.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, size_t(n > 0 ? n : 0));
    return path.substr(0, path.find_last_of('/'));
}

os2::help::HelpLibrary ManagerLibrary() {
    // A file that cannot be opened gives no bytes and no error here; the parse below is the one
    // check on the result.
    std::ifstream in(ProgramDir() + "/TARNHOST.HLP", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    os2::help::HelpLibrary lib;
    std::string error;
    EXPECT_TRUE(os2::help::ParseHelpLibrary(bytes.data(), bytes.size(), &lib, &error)) << error;
    return lib;
}

// The ids of a template's items that can take the focus (not its texts
// and frames).
std::set<USHORT> FocusItems(HWND dlg) {
    std::set<USHORT> ids;
    // Walks the direct children from the top in z-order. Items are judged by class and id alone,
    // not by whether they are visible, enabled or tab stops.
    for (HWND c = WinQueryWindow(dlg, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT)) {
        char cls[32] = {};
        WinQueryClassName(c, sizeof cls, cls);
        std::string name = cls;
        if (name == "#5" || name == "#4" || name == "#8") continue;  // statics, frames and scroll bars
        USHORT id = WinQueryWindowUShort(c, QWS_ID);
        if (id >= 0x8000) continue;  // the frame's own controls
        ids.insert(id);
    }
    return ids;
}

// Creates a help instance for one library file, with help table 600 taken from the program's own
// resources, as the module handle stays 0. The caller owns the instance and has to destroy it.
HWND Instance(const std::string& library) {
    HELPINIT init{};
    init.cb = sizeof init;
    init.phtHelpTable = HELPTABLE_FROM_RESOURCE(600);
    init.pszHelpLibraryName = const_cast<PSZ>(library.c_str());
    return WinCreateHelpInstance(WinQueryAnchorBlock(HWND_DESKTOP), &init);
}

// The resource id of the panel now in the viewport; the tests count on 0 from an instance that has
// shown nothing.
LONG Shown(HWND instance) {
    return LONGFROMMR(WinSendMsg(instance, HM_QUERY, MPFROM2SHORT(HMQW_RES_VIEWPORT, 0), MPVOID));
}

TEST(HelpPanels, EveryItemOfTheThreeDialogsHasAPanel) {
    twtest::TestBlocks b;
    ASSERT_EQ(b.Init(), 1u);
    os2::help::HelpLibrary lib = ManagerLibrary();
    for (ULONG id : {27000ul, 12000ul, 12050ul}) {
        // Loaded with the default dialog procedure, so the items are those of the template and no
        // viewer code or file is involved.
        HWND dlg = b.caller.Run([&] { return WinLoadDlg(HWND_DESKTOP, b.frame, WinDefDlgProc, b.hmodCore, id, nullptr); });
        ASSERT_NE(dlg, 0u) << id;
        std::set<USHORT> items = b.caller.Run([&] { return FocusItems(dlg); });
        // Without this, a dialog whose items were all filtered out would pass with nothing
        // checked.
        EXPECT_GT(items.size(), 8u) << id;
        // The dialog's own id needs a panel as well as its items.
        items.insert(USHORT(id));
        for (USHORT item : items) {
            const os2::help::HelpPanel* panel = lib.Find(item);
            ASSERT_NE(panel, nullptr) << "dialog " << id << ", item " << item;
            // A panel with hardly any text would be found but help nobody.
            EXPECT_GT(os2::help::PlainText(*panel).size(), 20u) << item;
        }
        b.caller.Run([&] { WinDestroyWindow(dlg); });
    }
}

struct HelpKeys : ::testing::Test {
    twtest::TestBlocks b;
    std::string file;
    HWND other = 0;
    void SetUp() override {
        // Init comes first: the directory, frame and window block used below belong to b.
        ASSERT_EQ(b.Init(), 1u);
        file = b.dir + "/notes.txt";
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fputs("text\n", f);
        std::fclose(f);
        std::string manager = ProgramDir() + "/TARNHOST.HLP", own = ProgramDir() + "/FIOTHER.HLP";
        b.wnd->hwndHelp = b.caller.Run([&] { return Instance(manager); });
        // The owner's own help, as an editor window has: it is not asked.
        other = b.caller.Run([&] {
            HWND h = Instance(own);
            // This ties the instance to the dialogs' owner, where the usual search along the owner
            // chain would find it.
            WinAssociateHelpInstance(h, b.frame);
            return h;
        });
        ASSERT_TRUE(b.wnd->hwndHelp && other);
    }
    // The frame lets go of its instance before that is destroyed, and hwndHelp is cleared so that
    // the block keeps no dead handle when b goes away after this.
    void TearDown() override {
        b.caller.Run([&] {
            WinAssociateHelpInstance(0, b.frame);
            WinDestroyHelpInstance(other);
            WinDestroyHelpInstance(b.wnd->hwndHelp);
        });
        b.wnd->hwndHelp = 0;
    }
    // Passes the test file's name as the create parameter. The dialog runs without a modal loop,
    // so it is shown and activated here to receive keys, and the queue is left to settle before
    // the test goes on.
    HWND Load(PFNWP proc, ULONG id) {
        HWND dlg = b.Call([&] {
            HWND d = WinLoadDlg(HWND_DESKTOP, b.frame, proc, b.hmodCore, id, const_cast<char*>(file.c_str()));
            WinSetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE | SWP_SHOW);
            return d;
        });
        EXPECT_TRUE(WaitIdle());
        return dlg;
    }
    // Sends the command a Cancel button would send, so the dialog closes through its own
    // procedure.
    void Close(HWND dlg) {
        b.Call([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(HelpKeys, F1InTheEAListShowsItsPanelOfTheFileManagersHelp) {
    HWND dlg = Load(EAViewerDlgProc, tw::ea::kDlgEAViewer);
    ASSERT_NE(dlg, 0u);
    b.caller.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, tw::ea::kItemEAList)); });
    PressKey(VK_F1);
    // The panel appears some time after the key, so the test polls for it.
    EXPECT_TRUE(WaitUntil([&] { return Shown(b.wnd->hwndHelp) == tw::ea::kItemEAList; }));
    // Asked after the manager's panel is up, when a request that went to the owner's instance
    // would show as well.
    EXPECT_EQ(Shown(other), 0);
    Close(dlg);
}

TEST_F(HelpKeys, TheFileInformationHelpButtonShowsTheDialogsPanel) {
    HWND dlg = Load(FileInfoDlg, tw::info::kDlgFileInfo);
    ASSERT_NE(dlg, 0u);
    b.Call([&] { WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(tw::info::kItemHelp), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
    // The id expected here is that of the Help button itself.
    EXPECT_TRUE(WaitUntil([&] { return Shown(b.wnd->hwndHelp) == tw::info::kItemHelp; }));
    b.caller.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, tw::info::kItemTitle)); });
    PressKey(VK_F1);
    // Waits for the title field's id, so the panel left by the button cannot satisfy it.
    EXPECT_TRUE(WaitUntil([&] { return Shown(b.wnd->hwndHelp) == tw::info::kItemTitle; }));
    Close(dlg);
}

}  // namespace
