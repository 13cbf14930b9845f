// The demo dialog on the headless desktop: it loads with its controls
// filled, a double click on a tree record reaches its procedure, and a
// click on a notebook tab turns to that page.
#include "DemoDialog.h"
#include "PmTestKit.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

TEST(DialogsDemo, RunsHeadlessAndHearsTheTree) {
    os2::pmtest::PmThread pm;
    HWND dlg = pm.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, demo::DemoDlgProc, NULLHANDLE, demo::kDemoDialog, nullptr); });
    ASSERT_NE(dlg, HWND(0));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND tree = pm.Run([&] { return WinWindowFromID(dlg, demo::kTree); });
    RECTL r = pm.Run([&] {
        QUERYRECORDRECT q{sizeof(q), demo::FindTreeRecord(dlg, "Connecting..."), FALSE, CMA_TEXT};
        RECTL out{};
        EXPECT_TRUE(WinSendMsg(tree, CM_QUERYRECORDRECT, &out, &q));
        return out;
    });
    LONG x = (r.xLeft + r.xRight) / 2, y = (r.yBottom + r.yTop) / 2;
    os2::pmtest::ClickWindow(tree, x, y);
    os2::pmtest::ClickWindow(tree, x, y);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto log = demo::DemoLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "enter: Connecting..."), log.end());
    pm.Run([&] { WinDestroyWindow(dlg); });
}

TEST(DialogsDemo, ClickOnANotebookTabTurnsToItsPage) {
    os2::pmtest::PmThread pm;
    HWND dlg = pm.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, demo::DemoDlgProc, NULLHANDLE, demo::kDemoDialog, nullptr); });
    ASSERT_NE(dlg, HWND(0));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND book = pm.Run([&] { return WinWindowFromID(dlg, demo::kNotebook); });
    POINTL tab{};
    ASSERT_TRUE(pm.Run([&] { return demo::NotebookTabPoint(dlg, "Colours", &tab); }));
    os2::pmtest::ClickWindow(book, tab.x, tab.y);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto log = demo::DemoLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "page: Colours"), log.end());
    pm.Run([&] {
        MRESULT top = WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_TOP, 0));
        HWND page = HWND(LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, top, MPVOID)));
        HWND cells = WinWindowFromID(page, 1201);
        EXPECT_TRUE(WinIsWindowVisible(cells));
        WinDestroyWindow(dlg);
    });
}

}  // namespace
