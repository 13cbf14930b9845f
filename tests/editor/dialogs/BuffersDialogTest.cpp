// The buffers dialog over a running editor: its rows, the lists that
// scroll together, the frame that sizes only in width, and its buttons on
// the right buffer, also when two buffers have one name.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include "editor/dialogs/BuffersDialog.h"
#include "editor/windows/CommandSeams.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "editor/windows/EditorBoxes.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/MainWindows.h"

namespace {

using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;
using qptest::DialogSession;

// The tests open the buffers dialog over a session with a chosen number of files, work its lists
// and buttons by messages, and compare the result with the editor's own buffers and edit windows.
// Dialog rows, buffer slots and the main window's hBuffersDlg are the state they share. StartWith
// has to come first, since Open and the checks use the main window in slot 0. Changes made
// directly to editor state go through s.pm.Run, and a wait follows where the outcome may arrive
// later.
class BuffersDialog : public ::testing::Test {
protected:
    void StartWith(int files) {
        std::string args;
        // Every path is followed by a space, which separates the names on the command line. File i
        // is named and filled after its number, so f2.txt holds "file 2".
        for (int i = 0; i < files; ++i) args += s.Write("f" + std::to_string(i) + ".txt", "file " + std::to_string(i) + "\r\n") + " ";
        s.Start(args);
        ASSERT_TRUE(WaitUntil([&] { return s.MainAt(0) && s.MainAt(0)->BufCount == files; }));
    }
    // The hook is reset because a test's lambda refers to that test's local variables, which no
    // longer exist here. The main window may be null when a test has destroyed slot 0, and a
    // dialog is destroyed only if one was left open.
    void TearDown() override {
        FileDialogHook() = nullptr;
        if (MainWindow* m = s.MainAt(0); m && m->hBuffersDlg) s.pm.Run([&] { WinDestroyWindow(m->hBuffersDlg); });
    }
    // With a dialog already open this gives back the same handle, so a test that wants a new
    // dialog must end the old one first.
    HWND Open() {
        HWND dlg = s.pm.Run([&] { return OpenBuffersDialog(s.MainAt(0)); });
        WaitIdle();
        return dlg;
    }
    // Reads the rows as text, top to bottom. The buffer's size goes along with the row index, so a
    // longer text is cut to fit 300 bytes with its terminating zero.
    std::vector<std::string> List(HWND dlg, USHORT id) {
        return s.pm.Run([&] {
            std::vector<std::string> out;
            for (LONG i = 0, n = LONGFROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYITEMCOUNT, MPVOID, MPVOID)); i < n; ++i) {
                char t[300] = {};
                WinSendDlgItemMsg(dlg, id, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof t), MPFROMP(t));
                out.push_back(t);
            }
            return out;
        });
    }
    // Only the list of names is told to select. That the other lists follow is the dialog's work,
    // which the tests check.
    void SelectRow(HWND dlg, LONG row) {
        s.pm.Run([&] { WinSendDlgItemMsg(dlg, kBuffersNames, LM_SELECTITEM, MPFROMSHORT(row), MPFROMSHORT(TRUE)); });
        WaitIdle();
    }
    DialogSession s;
};

TEST_F(BuffersDialog, RowsNameTheWindowsOfEachBuffer) {
    StartWith(3);
    MainWindow* m = s.MainAt(0);
    // The windows are assigned before the dialog opens, so that its rows are built from this
    // state. Window numbers in the rows count from 1: EditWnds[0] and EditWnds[2] on buffer 0 give
    // "1, 3".
    s.pm.Run([&] {
        m->EditWnds[0]->EBuf = 0;
        m->EditWnds[1]->EBuf = 1;
        m->EditWnds[2]->EBuf = 0;  // buffer 0 in windows 1 and 3, buffer 2 nowhere
        s.Buffer(0, 1)->Modified = 1;
        s.Buffer(0, 2)->Locked = 1;
    });
    std::vector<BufferRow> rows = s.pm.Run([&] { return BufferRowsOf(m); });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].windows, "1, 3");
    EXPECT_EQ(rows[1].windows, "2");
    EXPECT_EQ(rows[2].windows, "None");
    // "No " carries a trailing blank that makes it as long as "Yes"; the comparison is exact, so
    // the blank counts.
    EXPECT_EQ(rows[0].modified, "No ");
    EXPECT_EQ(rows[1].modified, "Yes");
    EXPECT_EQ(rows[2].locked, "Yes");
    EXPECT_EQ(rows[1].name, s.Buffer(0, 1)->FileName);
    HWND dlg = Open();
    ASSERT_NE(dlg, HWND(0));
    EXPECT_EQ(m->hBuffersDlg, dlg);
    EXPECT_EQ(Open(), dlg) << "one dialog per main window";
    EXPECT_EQ(List(dlg, kBuffersWindows), (std::vector<std::string>{"1, 3", "2", "None"}));
    EXPECT_EQ(List(dlg, kBuffersModified), (std::vector<std::string>{"No ", "Yes", "No "}));
    EXPECT_EQ(os2::pmtest::WindowText(dlg), "Buffers - " + os2::pmtest::WindowText(m->hWndFrame));
    // EWnd counts from 0 and the dialog from 1, as with the selected number below, where row 2
    // reads "3".
    EXPECT_EQ(s.ItemText(dlg, kBuffersActiveNumber), std::to_string(m->EWnd + 1));
    SelectRow(dlg, 2);
    EXPECT_EQ(s.ItemText(dlg, kBuffersSelectedNumber), "3");
    for (USHORT id : {kBuffersWindows, kBuffersModified, kBuffersLocked})
        EXPECT_EQ(s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)); }), 2)
            << "the row is selected in all four lists";
}

TEST_F(BuffersDialog, TheListsScrollTogetherAndTheFrameSizesOnlyInWidth) {
    // Twenty rows are meant to overflow the lists; if they all fitted, the page down below would
    // leave the top index at 0.
    StartWith(20);
    HWND dlg = Open();
    ASSERT_NE(dlg, HWND(0));
    for (USHORT id : {kBuffersWindows, kBuffersNames, kBuffersModified})
        EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(WinWindowFromID(dlg, id), FID_VERTSCROLL))) << id;
    HWND lockBar = WinWindowFromID(WinWindowFromID(dlg, kBuffersLocked), FID_VERTSCROLL);
    EXPECT_TRUE(WinIsWindowVisible(lockBar)) << "only the last list shows its scroll bar";
    // Sent straight to the last list, in the form its own scroll bar uses, with the scroll command
    // in the high half of the second parameter.
    s.pm.Run([&] { WinSendDlgItemMsg(dlg, kBuffersLocked, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(0, SB_PAGEDOWN)); });
    ASSERT_TRUE(WaitIdle());
    // How far a page goes depends on the list's height, so the other lists are compared with this
    // list's top index and not with a fixed number.
    LONG top = s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(dlg, kBuffersLocked, LM_QUERYTOPINDEX, MPVOID, MPVOID)); });
    EXPECT_GT(top, 0);
    for (USHORT id : {kBuffersWindows, kBuffersNames, kBuffersModified})
        EXPECT_EQ(s.pm.Run([&] { return LONGFROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYTOPINDEX, MPVOID, MPVOID)); }), top) << id;
    // Top and bottom borders only activate; the track info keeps the
    // template's width as the least and its height as the only height.
    SWP before = os2::pmtest::WindowPos(dlg);
    // The two corners count as well: each includes a horizontal border, so the message must be
    // answered as handled and the size stay as it was.
    for (USHORT tf : {USHORT(TF_TOP), USHORT(TF_BOTTOM), USHORT(TF_TOP | TF_LEFT), USHORT(TF_BOTTOM | TF_RIGHT)})
        EXPECT_TRUE(s.pm.Run([&] { return LONGFROMMR(WinSendMsg(dlg, WM_TRACKFRAME, MPFROMSHORT(tf), MPVOID)) != 0; })) << tf;
    SWP after = os2::pmtest::WindowPos(dlg);
    EXPECT_EQ(after.cx, before.cx);
    EXPECT_EQ(after.cy, before.cy);
    // Starts zeroed, so the limits checked below come from the dialog's answer. Equal least and
    // greatest heights are what fix the height.
    TRACKINFO ti{};
    s.pm.Run([&] { WinSendMsg(dlg, WM_QUERYTRACKINFO, MPFROMSHORT(TF_RIGHT), MPFROMP(&ti)); });
    EXPECT_EQ(ti.ptlMinTrackSize.x, before.cx);
    EXPECT_EQ(ti.ptlMinTrackSize.y, before.cy);
    EXPECT_EQ(ti.ptlMaxTrackSize.y, before.cy);
    // A wider dialog widens the file list and moves the last two lists.
    SWP names = os2::pmtest::WindowPos(WinWindowFromID(dlg, kBuffersNames));
    SWP lock = os2::pmtest::WindowPos(WinWindowFromID(dlg, kBuffersLocked));
    // With SWP_SIZE alone the position arguments are ignored. All 80 extra pixels go to the list
    // of names: a width of 200 would become 280, and the last list, placed relative to the dialog,
    // moves right by the same 80.
    s.pm.Run([&] { WinSetWindowPos(dlg, 0, 0, 0, before.cx + 80, before.cy, SWP_SIZE); });
    WaitIdle();
    EXPECT_EQ(os2::pmtest::WindowPos(WinWindowFromID(dlg, kBuffersNames)).cx, names.cx + 80);
    EXPECT_EQ(os2::pmtest::WindowPos(WinWindowFromID(dlg, kBuffersLocked)).x, lock.x + 80);
}

TEST_F(BuffersDialog, TwoBuffersOfOneNameAreNeverMixedUp) {
    StartWith(1);
    MainWindow* m = s.MainAt(0);
    // Two untitled buffers of one name.
    s.pm.Run([&] {
        OpenNewFile(m, 0);
        OpenNewFile(m, 0);
    });
    WaitIdle();
    ASSERT_EQ(m->BufCount, 3);
    EXPECT_STREQ(s.Buffer(0, 1)->FileName, s.Buffer(0, 2)->FileName);
    // A new file's Save asks for a name: the row's buffer takes it.
    std::string chosen;
    // Stands in for the file dialog. It holds chosen by reference, so each pass of the loop must
    // set the name before it sends Save.
    FileDialogHook() = [&](const std::string&, const std::string&, std::string* name) {
        *name = chosen;
        return true;
    };
    HWND dlg = Open();
    ASSERT_NE(dlg, HWND(0));
    for (LONG row : {1, 2}) {
        // Maps row 1 to 2 and row 2 to 1, so each pass acts on one of the two new buffers and
        // watches the other.
        const LONG other = 3 - row;
        // A copy of the text, so the later comparison is with the name as it was before Save. In
        // the second pass it is already the name saved in the first.
        const std::string otherName = s.Buffer(0, other)->FileName;
        chosen = s.Drive("saved" + std::to_string(row) + ".txt");
        SelectRow(dlg, row);
        s.Command(dlg, kBuffersSave);
        ASSERT_TRUE(WaitUntil([&] { return std::string(s.Buffer(0, row)->FileName) == chosen; }))
            << "Save writes the row's buffer";
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(os2::LinuxPathOf(chosen)); }));
        EXPECT_EQ(s.Buffer(0, other)->FileName, otherName) << "the other buffer of that name is left alone";
        const BYTE lockedBefore = s.Buffer(0, row)->Locked, otherBefore = s.Buffer(0, other)->Locked;
        // Selected again, so that Lock has this row whatever Save did to the lists.
        SelectRow(dlg, row);
        s.Command(dlg, kBuffersLock);
        EXPECT_TRUE(WaitUntil([&] { return s.Buffer(0, row)->Locked != lockedBefore; }))
            << "Lock acts on the row's buffer, not the active one";
        EXPECT_EQ(s.Buffer(0, other)->Locked, otherBefore);
        // The second Lock undoes the first, so this buffer has its old state again when the other
        // one is tested.
        s.Command(dlg, kBuffersLock);
        EXPECT_TRUE(WaitUntil([&] { return s.Buffer(0, row)->Locked == lockedBefore; }));
    }
    // Close the middle one: the list follows, the other buffer stays.
    const EditBuffer* third = s.Buffer(0, 2);
    SelectRow(dlg, 1);
    s.Command(dlg, kBuffersClose);
    WaitIdle();
    // Slots do not move up when a buffer closes: slot 1 becomes empty and slot 2 keeps the same
    // object. Row 1 of the two remaining rows then stands for buffer 2, so a row number must not
    // be taken for a buffer number.
    EXPECT_EQ(s.Buffer(0, 1), nullptr);
    EXPECT_EQ(s.Buffer(0, 2), third);
    EXPECT_EQ(List(dlg, kBuffersNames).size(), 2u);
}

TEST_F(BuffersDialog, ABufferClosedWhileListedIsLeftAloneAndSetActiveShowsTheRow) {
    StartWith(3);
    MainWindow* m = s.MainAt(0);
    HWND dlg = Open();
    // The write times of all three files, read before and after Save; equal lists show that none
    // was written in between, not even the closed buffer's own file.
    auto stamps = [&] {
        std::vector<std::filesystem::file_time_type> t;
        for (int i = 0; i < 3; ++i) t.push_back(std::filesystem::last_write_time(s.dir + "/f" + std::to_string(i) + ".txt"));
        return t;
    };
    const auto before = stamps();
    SelectRow(dlg, 2);
    s.pm.Run([&] { CloseBuffer(m, -1, 2); });  // behind the dialog's back
    s.Command(dlg, kBuffersSave);
    WaitIdle();
    EXPECT_EQ(stamps(), before) << "no buffer of another row is written";
    EXPECT_EQ(List(dlg, kBuffersNames).size(), 2u) << "the list shows what is there now";
    SelectRow(dlg, 0);
    // The notification a list box gives for Enter or a double click, sent directly to the dialog;
    // row 0 must then put buffer 0 into the active edit window.
    s.pm.Run([&] { WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(kBuffersNames, LN_ENTER), MPVOID); });
    WaitIdle();
    EXPECT_EQ(m->hBuffersDlg, HWND(0)) << "the dialog ends and the main window forgets it";
    EXPECT_FALSE(WinIsWindow(0, dlg));
    EXPECT_EQ(s.Edit(0, m->EWnd)->EBuf, 0);
}

TEST_F(BuffersDialog, CtrlSOpensItOverItsMainWindow) {
    StartWith(2);
    MainWindow* m = s.MainAt(0);
    // Keys go to the window with the focus, so an edit window must have it before Ctrl+S is
    // pressed.
    s.pm.Run([&] { WinSetFocus(HWND_DESKTOP, s.Edit(0, m->EWnd)->hWndClient); });
    WaitIdle();
    os2::pmtest::PressChar('s', false, /*ctrl=*/true);
    // Waits for the handle and for visibility, since a window can exist before it is shown.
    ASSERT_TRUE(WaitUntil([&] { return m->hBuffersDlg != 0 && WinIsWindowVisible(m->hBuffersDlg); })) << "BufferOptions";
    EXPECT_EQ(List(m->hBuffersDlg, kBuffersNames).size(), 2u);
}

TEST_F(BuffersDialog, ItGoesWithItsMainWindow) {
    StartWith(2);
    HWND dlg = Open();
    ASSERT_NE(dlg, HWND(0));
    // The main window must not be used after this, so the test keeps just the dialog's handle.
    s.pm.Run([] { DestroyMainSlot(0); });
    WaitIdle();
    EXPECT_FALSE(WinIsWindow(0, dlg)) << "no list of buffers that are gone";
}

TEST_F(BuffersDialog, ASavedPlaceIsUsedOnlyWhenItFits) {
    StartWith(1);
    struct Case {
        LONG x, y, cx, cy;
        // True when the saved width is taken over; false when the dialog is to be centred instead.
        bool used;
    };
    const Case cases[] = {
        {30, 40, 700, 300, true},     // fits: place and width taken, height the template's
        {30, 40, 100, 300, false},    // width 100 or less: centred
        {30, 40, 700, 100, false},
        {30, 40, 99999, 300, false},  // larger than the screen
        {-9000, 9000, 700, 300, true},  // off the screen: pulled back onto it
    };
    for (const Case& c : cases) {
        // A reference to the live settings, filled before Open reads them. It is cleared in each
        // pass because the Cancel of the pass before has stored a place there.
        quillpad::PositionRecord& pos = quillpad::Ini().saveLockPos;
        pos = {};
        pos.x = c.x;
        pos.y = c.y;
        pos.cx = c.cx;
        pos.cy = c.cy;
        HWND dlg = Open();
        ASSERT_NE(dlg, HWND(0));
        SWP p = os2::pmtest::WindowPos(dlg);
        const LONG cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // These bounds hold for every case, also for the saved x of -9000, which must not reach
        // the window unchanged.
        EXPECT_GE(p.x, 0) << c.x;
        EXPECT_LE(p.x + p.cx, cxScreen) << c.x;
        EXPECT_GE(p.y, 0) << c.y;
        EXPECT_LE(p.y + p.cy, cyScreen) << c.y;
        if (c.used) {
            EXPECT_EQ(p.cx, c.cx) << c.cx;
        } else {
            // One pixel is allowed for halving odd sizes: 701 wide on a 1024 screen starts at 161,
            // and 161 + 350 = 511 against 512.
            EXPECT_NEAR(p.x + p.cx / 2, cxScreen / 2, 1) << c.cx;
        }
        EXPECT_TRUE(WinIsWindowVisible(dlg));
        // Ending the dialog makes the next pass open a new one that reads the next case's place.
        s.Command(dlg, DID_CANCEL);
        WaitIdle();
        EXPECT_EQ(s.MainAt(0)->hBuffersDlg, HWND(0));
        // Compared with the position read while the dialog was open, since its window is gone by
        // now.
        EXPECT_EQ(quillpad::Ini().saveLockPos.cx, p.cx) << "Cancel saves the place";
    }
}

}  // namespace
