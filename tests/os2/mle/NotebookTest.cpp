// The notebook: a settings notebook of five pages loaded from templates,
// page turns by message, by clicks on tabs and page buttons and by keys,
// a turn the owner refuses, Tab into and out of a page, deleting pages,
// and the page rectangle.
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using os2::pmtest::PmThread;

LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }

constexpr USHORT kNotebook = 3006;
const ULONG kTemplates[5] = {3100, 3200, 3300, 3400, 3500};
const char* const kTabs[5] = {"Options", "Controls", "More Controls", "Display", "Font/Color"};

struct Seen {
    std::mutex m;
    std::vector<std::string> events;
    std::atomic<ULONG> refuse{0};  // a page id the owner will not turn to
    void Add(std::string e) { std::lock_guard<std::mutex> g(m); events.push_back(std::move(e)); }
    std::vector<std::string> Take() { std::lock_guard<std::mutex> g(m); auto e = events; events.clear(); return e; }
};
Seen& Book() {
    static Seen seen;
    return seen;
}

MRESULT EXPENTRY SettingsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CONTROL && SHORT1FROMMP(mp1) == kNotebook) {
        USHORT code = SHORT2FROMMP(mp1);
        if (code == BKN_PAGESELECTEDPENDING || code == BKN_PAGESELECTED) {
            auto* psn = static_cast<PPAGESELECTNOTIFY>(mp2);
            if (code == BKN_PAGESELECTEDPENDING && psn->ulPageIdNew == Book().refuse) psn->ulPageIdNew = 0;
            Book().Add(std::string(code == BKN_PAGESELECTED ? "selected " : "pending ") + std::to_string(psn->ulPageIdCur) + "->" +
                       std::to_string(psn->ulPageIdNew));
        } else if (code == BKN_PAGEDELETED) {
            Book().Add("deleted " + std::to_string(WinQueryWindowUShort(static_cast<PDELETENOTIFY>(mp2)->hwndPage, QWS_ID)));
        }
        return nullptr;
    }
    if (msg == WM_COMMAND) {
        Book().Add("command " + std::to_string(SHORT1FROMMP(mp1)));
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The notebook dialog with its five pages, as the editor's settings load it.
struct SettingsBook {
    HWND dlg = 0, book = 0;
    HWND pages[5] = {};
    ULONG ids[5] = {};
};

SettingsBook Open() {
    SettingsBook s;
    s.dlg = WinLoadDlg(HWND_DESKTOP, 0, SettingsDlgProc, 0, 3000, nullptr);
    if (!s.dlg) return s;
    s.book = WinWindowFromID(s.dlg, kNotebook);
    Send(s.book, BKM_SETDIMENSIONS, MPFROM2SHORT(80, 24), MPFROMSHORT(BKA_MAJORTAB));
    for (int i = 0; i < 5; ++i) {
        s.pages[i] = WinLoadDlg(s.dlg, 0, WinDefDlgProc, 0, kTemplates[i], nullptr);
        s.ids[i] = ULONG(Send(s.book, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
        Send(s.book, BKM_SETTABTEXT, MPFROMLONG(s.ids[i]), MPFROMP(kTabs[i]));
        Send(s.book, BKM_SETSTATUSLINETEXT, MPFROMLONG(s.ids[i]), MPFROMP("status"));
        Send(s.book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(s.ids[i]), MPFROMHWND(s.pages[i]));
    }
    WinShowWindow(s.dlg, TRUE);
    return s;
}

ULONG Top(HWND book) { return ULONG(Send(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0))); }
USHORT FocusId() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }

TEST(Notebook, FivePagesFromTemplatesTurnByMessage) {
    PmThread pm;
    Book().Take();
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    pm.Run([&] {
        for (int i = 0; i < 5; ++i) ASSERT_NE(s.pages[i], HWND(0)) << kTemplates[i];
        EXPECT_EQ(Send(s.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(0)), 5);
        EXPECT_EQ(Send(s.book, BKM_QUERYPAGECOUNT, MPFROMLONG(s.ids[1]), MPFROMSHORT(BKA_END)), 4);
        EXPECT_EQ(Send(s.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(BKA_END)), 5) << "page 0: from the first";
        EXPECT_EQ(Top(s.book), s.ids[0]);  // the first page inserted is on top
        EXPECT_TRUE(WinIsWindowVisible(s.pages[0]));
        EXPECT_EQ(WinQueryWindow(s.pages[0], QW_PARENT), s.book);
        EXPECT_EQ(ULONG(Send(s.book, BKM_QUERYPAGEID, MPFROMLONG(s.ids[2]), MPFROM2SHORT(BKA_NEXT, 0))), s.ids[3]);
        EXPECT_EQ(ULONG(Send(s.book, BKM_QUERYPAGEID, MPFROMLONG(s.ids[0]), MPFROM2SHORT(BKA_PREV, 0))), 0u);
        EXPECT_EQ(ULONG(Send(s.book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_LAST, BKA_MAJOR))), s.ids[4]);
        EXPECT_EQ(HWND(Send(s.book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(s.ids[2]))), s.pages[2]);
        char tab[32] = {};
        BOOKTEXT bt{tab, sizeof(tab)};
        EXPECT_EQ(Send(s.book, BKM_QUERYTABTEXT, MPFROMLONG(s.ids[4]), MPFROMP(&bt)), 10);
        EXPECT_STREQ(tab, "Font/Color");

        EXPECT_TRUE(Send(s.book, BKM_TURNTOPAGE, MPFROMLONG(s.ids[2])));
        EXPECT_EQ(Top(s.book), s.ids[2]);
        EXPECT_TRUE(WinIsWindowVisible(s.pages[2]));
        EXPECT_FALSE(WinIsWindowVisible(s.pages[0]));
        // The page fills the page rectangle of the notebook.
        RECTL nb;
        WinQueryWindowRect(s.book, &nb);
        Send(s.book, BKM_CALCPAGERECT, MPFROMP(&nb), MPFROMSHORT(TRUE));
        SWP swp{};
        WinQueryWindowPos(s.pages[2], &swp);
        EXPECT_EQ(swp.x, nb.xLeft);
        EXPECT_EQ(swp.cx, nb.xRight - nb.xLeft);
        EXPECT_EQ(swp.cy, nb.yTop - nb.yBottom);
        RECTL back = nb;
        Send(s.book, BKM_CALCPAGERECT, MPFROMP(&back), MPFROMSHORT(FALSE));
        RECTL whole;
        WinQueryWindowRect(s.book, &whole);
        EXPECT_EQ(back.xRight, whole.xRight);
        EXPECT_EQ(back.yTop, whole.yTop);
    });
    std::string a = std::to_string(s.ids[0]), c = std::to_string(s.ids[2]);
    EXPECT_EQ(Book().Take(), (std::vector<std::string>{"pending " + a + "->" + c, "selected " + a + "->" + c}));
    pm.Run([&] { WinDestroyWindow(s.dlg); });
}

TEST(Notebook, OwnerMayRefuseATurn) {
    PmThread pm;
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    Book().Take();
    Book().refuse = s.ids[3];
    pm.Run([&] {
        EXPECT_FALSE(Send(s.book, BKM_TURNTOPAGE, MPFROMLONG(s.ids[3])));
        EXPECT_EQ(Top(s.book), s.ids[0]);
        EXPECT_TRUE(WinIsWindowVisible(s.pages[0]));
        EXPECT_FALSE(Send(s.book, BKM_TURNTOPAGE, MPFROMLONG(999)));
    });
    Book().refuse = 0;
    EXPECT_EQ(Book().Take().size(), 1u);  // only the pending question
    pm.Run([&] { WinDestroyWindow(s.dlg); });
}

TEST(Notebook, ClickOnATabAndOnThePageButtonsTurnsPages) {
    PmThread pm;
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Major tabs of 80 by 24 stack down the right edge, 6 pixels below its top.
    SWP nb = os2::pmtest::WindowPos(s.book);
    os2::pmtest::ClickWindow(s.book, nb.cx - 40, nb.cy - 6 - 4 * 24 - 12);  // the fifth tab
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Top(s.book), s.ids[4]);
        EXPECT_TRUE(WinIsWindowVisible(s.pages[4]));
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.book);
    });
    // The page buttons sit at the bottom right of the page area: back one page.
    os2::pmtest::ClickWindow(s.book, nb.cx - 80 - 6 - 22 - 2 - 11, 2 + 11);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(Top(s.book), s.ids[3]); });
    pm.Run([&] { WinDestroyWindow(s.dlg); });
}

TEST(Notebook, KeysTurnPagesAndTabLeadsThroughThePage) {
    PmThread pm;
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, s.book); });
    os2::pmtest::PressKey(VK_DOWN);  // next major tab
    os2::pmtest::PressKey(VK_PAGEDOWN);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(Top(s.book), s.ids[2]); });
    os2::pmtest::PressKey(VK_TAB);  // into the page: its first item
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), 3308); });
    os2::pmtest::PressKey(VK_TAB);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), 3310); });  // the MLE is a tab stop of the page
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(s.pages[2], 3308)); });
    os2::pmtest::PressKey(VK_PAGEDOWN, false, false, true);  // Alt+PgDn from inside the page
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Top(s.book), s.ids[3]);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.book);  // the page that had the focus is hidden
    });
    os2::pmtest::PressKey(VK_TAB);  // into page 4, whose only item is a check box
    os2::pmtest::PressKey(VK_TAB);  // off its last item: out of the notebook, to Save
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(FocusId(), DID_OK); });
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(s.pages[3], 3402)); });
    os2::pmtest::PressKey(VK_BACKTAB);  // off the first item backwards: the tabs
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.book); });
    pm.Run([&] { WinDestroyWindow(s.dlg); });
}

TEST(Notebook, DeletingTheTopPageShowsTheNextOne) {
    PmThread pm;
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    Book().Take();
    pm.Run([&] {
        Send(s.book, BKM_TURNTOPAGE, MPFROMLONG(s.ids[1]));
        Book().Take();
        EXPECT_TRUE(Send(s.book, BKM_DELETEPAGE, MPFROMLONG(s.ids[1]), MPFROMSHORT(BKA_SINGLE)));
        EXPECT_EQ(Top(s.book), s.ids[2]);
        EXPECT_TRUE(WinIsWindowVisible(s.pages[2]));
        EXPECT_FALSE(WinIsWindowVisible(s.pages[1]));
        EXPECT_EQ(Send(s.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(0)), 4);
        EXPECT_FALSE(Send(s.book, BKM_SETTABTEXT, MPFROMLONG(s.ids[1]), MPFROMP("gone")));
    });
    EXPECT_EQ(Book().Take(), (std::vector<std::string>{"deleted 3200", "selected 0->" + std::to_string(s.ids[2])}));
    pm.Run([&] {
        EXPECT_TRUE(Send(s.book, BKM_DELETEPAGE, MPFROMLONG(0), MPFROMSHORT(BKA_ALL)));
        EXPECT_EQ(Send(s.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(0)), 0);
        EXPECT_EQ(Top(s.book), 0u);
        WinDestroyWindow(s.pages[1]);  // deleted pages stay the program's to destroy
        WinDestroyWindow(s.dlg);
    });
}

TEST(Notebook, EnterEscAndMnemonicsOnAPageReachTheNotebooksDialog) {
    PmThread pm;
    SettingsBook s = pm.Run(Open);
    ASSERT_NE(s.dlg, HWND(0));
    pm.Run([&] { WinSetFocus(HWND_DESKTOP, WinWindowFromID(s.pages[0], 3104)); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    Book().Take();
    os2::pmtest::PressKey(VK_NEWLINE);  // the page has no default button: Save is pressed
    os2::pmtest::PressKey(VK_ESC);      // cancels the dialog, not the page
    os2::pmtest::PressChar('u');        // "~Undo" of the notebook's dialog
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto events = Book().Take();
    EXPECT_EQ(events, (std::vector<std::string>{"command 1", "command 2", "command 3004"}));
    pm.Run([&] {
        EXPECT_TRUE(WinIsWindowVisible(s.pages[0]));  // no key dismissed the page itself
        WinDestroyWindow(s.dlg);
    });
}

TEST(Notebook, MinorTabsBelongToTheSectionOfTheirMajorTab) {
    PmThread pm;
    struct Book { HWND book; ULONG major1, minorA, minorB, major2; HWND pageB; };
    Book b = pm.Run([] {
        Book r{};
        r.book = WinCreateWindow(HWND_DESKTOP, WC_NOTEBOOK, "", WS_VISIBLE, 10, 10, 400, 300, 0, HWND_TOP, 9, nullptr, nullptr);
        Send(r.book, BKM_SETDIMENSIONS, MPFROM2SHORT(60, 20), MPFROMSHORT(BKA_MINORTAB));
        auto add = [&](USHORT style, const char* tab) {
            ULONG id = ULONG(Send(r.book, BKM_INSERTPAGE, MPFROMLONG(0), MPFROM2SHORT(style | BKA_AUTOPAGESIZE, BKA_LAST)));
            Send(r.book, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tab));
            return id;
        };
        r.major1 = add(BKA_MAJOR, "One");
        r.minorA = add(BKA_MINOR, "a");
        r.minorB = add(BKA_MINOR, "b");
        r.major2 = add(BKA_MAJOR, "Two");
        r.pageB = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "page b", SS_TEXT, 0, 0, 50, 50, 0, HWND_TOP, 77, nullptr, nullptr);
        Send(r.book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(r.minorB), MPFROMHWND(r.pageB));
        return r;
    });
    pm.Run([&] {
        EXPECT_EQ(Send(b.book, BKM_QUERYPAGECOUNT, MPFROMLONG(b.minorA), MPFROMSHORT(BKA_MINOR)), 2);
        EXPECT_EQ(Send(b.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(BKA_MAJOR)), 2);
        EXPECT_EQ(ULONG(Send(b.book, BKM_QUERYPAGEID, MPFROMLONG(b.major1), MPFROM2SHORT(BKA_NEXT, BKA_MAJOR))), b.major2);
        EXPECT_EQ(Send(b.book, BKM_QUERYPAGESTYLE, MPFROMLONG(b.minorA)) & BKA_MINOR, BKA_MINOR);
        EXPECT_FALSE(WinIsWindowVisible(b.pageB));
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Minor tabs of 60 by 20 run along the top of the page area, 6 pixels in from its left.
    os2::pmtest::ClickWindow(b.book, 6 + 60 + 30, 300 - 10);  // the second minor tab, "b"
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        EXPECT_EQ(Top(b.book), b.minorB);
        EXPECT_TRUE(WinIsWindowVisible(b.pageB));
        // Taking the section of the major tab takes its minor pages with it.
        EXPECT_TRUE(Send(b.book, BKM_DELETEPAGE, MPFROMLONG(b.minorA), MPFROMSHORT(BKA_TAB)));
        EXPECT_EQ(Send(b.book, BKM_QUERYPAGECOUNT, MPFROMLONG(0), MPFROMSHORT(0)), 1);
        EXPECT_EQ(Top(b.book), b.major2);
        WinDestroyWindow(b.book);  // and the page windows with it, its children still
    });
}

}  // namespace
