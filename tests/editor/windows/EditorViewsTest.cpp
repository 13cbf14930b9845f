// The Collector, the Clipboard view and synchronized scrolling in a running
// editor: the fill thread with a block and marked lines, Find All's marks
// collected, lines added, the busy flag; the view with text, none, huge
// and binary clipboard data; the partner that follows the other windows;
// the views' places kept in "QUILLPAD.INI".
#include <gtest/gtest.h>
#include <cstring>
#include "editor/engine/BusyState.h"
#include "editor/windows/ClipboardView.h"
#include "editor/windows/Collector.h"
#include "editor/windows/CommandSeams.h"
#include "editor/engine/CursorMoves.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/LineMarks.h"
#include "editor/windows/StatusLine.h"
#include "editor/windows/SyncScroll.h"
#include "editor/records/CommandIds.h"
#include "editor/records/FindSettings.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// "l1\r\n" .. "lN\r\n": line k starts at Offset(k) while k < 10.
std::string Lines(int n) {
    // The last line ends in CR LF too, so a buffer loaded from this text counts one more, empty
    // line: Lines(40000) gives 40001 lines.
    std::string s;
    for (int i = 1; i <= n; ++i) s += "l" + std::to_string(i) + "\r\n";
    return s;
}
// A line takes its digits plus three bytes for the letter, CR and LF. Offset(4) is 3 * 4 = 12, and
// Offset(11) is 9 * 4 + 5 = 41.
LONG Offset(LONG line) {
    LONG at = 0;
    for (LONG k = 1; k < line; ++k) at += LONG(std::to_string(k).size()) + 3;
    return at;
}

// Adds the Collector and the Clipboard view to the session. The accessors ask for the slot anew at
// each call, because these windows come and go during a test; a slot without a window reads as
// null.
struct ViewSession : EditorSession {
    MainWindow* m() { return MainAt(0); }
    MainWindow* collector() { return MainAt(kCollectorSlot); }
    MainWindow* view() { return MainAt(kClipboardSlot); }
    // Sets the marks directly, without the editor's command, so the cursor's count and highest
    // marked line must be kept in step here. A line given twice would be counted twice, and
    // LastMarked never goes down.
    void Mark(LONG e, std::initializer_list<LONG> lines) {
        pm.Run([&] {
            EditCursor* cur = Cursor(0, e);
            // `e` is an edit window, not a buffer; the buffer is the one that window's EBuf names.
            EditBuffer* buf = BufferAt(m(), Edit(0, e)->EBuf);
            for (LONG l : lines) {
                SetLineMark(buf, l, true);
                ++cur->MarkedCount;
                cur->LastMarked = std::max(cur->LastMarked, l);
            }
        });
    }
    // A block from the start of line `from` to the start of line `to`.
    void Block(LONG e, LONG from, LONG to) {
        pm.Run([&] {
            EditCursor* cur = Cursor(0, e);
            cur->BlockBegin = BlockPoint{1, from, Offset(from)};
            cur->BlockEnd = BlockPoint{1, to, Offset(to)};
        });
    }
    // Waits for the busy flag to fall, then for the messages still under way. This relies on the
    // flag being set before the call that starts the fill returns; otherwise an early zero would
    // pass for the end.
    bool FillEnded() {
        return WaitUntil([&] { return collector() && collector()->CollectorBusy == 0; }) && WaitIdle();
    }
    std::vector<LONG> Map(LONG b, LONG lines) {
        return pm.Run([&] {
            std::vector<LONG> out;
            for (LONG l = 1; l <= lines; ++l) out.push_back(CollectorSourceLine(BufferAt(collector(), b), l));
            return out;
        });
    }
    // The clipboard's text, put there as another program would.
    void Clip(const std::string& text) {
        // The clipboard must be open before it can be emptied or filled. An empty `text` leaves it
        // without any CF_TEXT data, which is not the same as holding an empty string.
        pm.Run([&] {
            HAB hab = pm.hab();
            ASSERT_TRUE(WinOpenClipbrd(hab));
            WinEmptyClipbrd(hab);
            if (!text.empty()) {
                PVOID mem = nullptr;
                // One byte more than the text, for the closing zero that memcpy takes along. The
                // memory must be giveable, since the clipboard hands it to other processes.
                ASSERT_EQ(DosAllocSharedMem(&mem, nullptr, ULONG(text.size() + 1), PAG_COMMIT | OBJ_GIVEABLE | PAG_READ | PAG_WRITE), 0u);
                std::memcpy(mem, text.c_str(), text.size() + 1);
                // From here the memory belongs to the system, so it is not freed here.
                ASSERT_TRUE(WinSetClipbrdData(hab, CLIPDATA(reinterpret_cast<uintptr_t>(mem)), CF_TEXT, CFI_POINTER));
            }
            WinCloseClipbrd(hab);
        });
    }
    // Gives back what ShowClipboardView returned, but only after the messages have settled, so
    // that the caller can read the view's text and title at once.
    BOOL ShowClipbrd() {
        BOOL shown = pm.Run([&] { return ShowClipboardView(m()); });
        WaitIdle();
        return shown;
    }
};

TEST(EditorCollector, TheFillCopiesTheBlockOnceThenTheMarkedLinesWithTheirSourceLines) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(12)));
    s.Block(0, 2, 4);   // lines 2 and 3
    s.Mark(0, {3, 6, 8});  // 3 lies inside the block
    ASSERT_TRUE(s.pm.Run([&] { return ShowCollector(s.m()); }));
    ASSERT_TRUE(s.FillEnded());
    ASSERT_NE(s.collector(), nullptr);
    EXPECT_EQ(s.Text(kCollectorSlot, 0), "l2\r\nl3\r\nl6\r\nl8\r\n");
    EXPECT_EQ(s.Map(0, 4), (std::vector<LONG>{2, 3, 6, 8}));
    EXPECT_EQ(StatusText(kCollectorSlot), "Inserted 4 lines.");
    EditBuffer* copy = s.Buffer(kCollectorSlot, 0);
    EXPECT_EQ(copy->ReadOnly, 1);
    EXPECT_STREQ(copy->FileName, s.Buffer(0, 0)->FileName);
    // The block's source lines are marked; the source keeps its marks saved.
    EXPECT_TRUE(IsLineMarked(s.Buffer(0, 0), 2));
    EXPECT_EQ(s.Buffer(0, 0)->MarksSaved, 1);
    // The Collector hangs below its source and overlaps its lower edge.
    const SWP source = os2::pmtest::WindowPos(s.m()->hWndFrame);
    const SWP placed = os2::pmtest::WindowPos(s.collector()->hWndFrame);
    // A source that begins left of the screen gives a negative x; the Collector then starts at 0.
    EXPECT_EQ(placed.x, std::max<LONG>(0, source.x));
    EXPECT_EQ(placed.cx, source.cx);
    // Heights count upward from the bottom of the screen. With a source at y 300, a title bar of
    // 20, a border of 4 and a Collector 200 high, y is 124 and its top edge 324, just over the
    // source's lower edge. A negative result would put it below the screen, so that case is not
    // checked.
    if (source.y + s.collector()->cyTitleBar + s.collector()->cySizeBorder - placed.cy >= 0) {
        EXPECT_EQ(placed.y, source.y + s.collector()->cyTitleBar + s.collector()->cySizeBorder - placed.cy);
    }
}

TEST(EditorCollector, AFillMarksTheCollectorBusyAndRefusesASecondOne) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(3000)));
    // Opened while nothing is marked, so that the fill under test is the one started by hand
    // further down.
    ASSERT_TRUE(s.pm.Run([&] { return OpenCollector(s.m(), 0); }));
    WaitIdle();
    std::vector<LONG> lines;
    for (LONG l = 1; l <= 3000; l += 3) lines.push_back(l);
    // Marking, starting and the refusals share one call on the window thread, so no other message
    // is handled between the start and the checks.
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        for (LONG l : lines) SetLineMark(s.Buffer(0, 0), l, true);
        cur->MarkedCount = LONG(lines.size());
        cur->LastMarked = lines.back();
        ASSERT_TRUE(StartCollectorFill(s.m(), 0));
        // Set before the thread runs, so that nothing edits the Collector
        // between the start and the thread's first line.
        EXPECT_EQ(s.collector()->CollectorBusy.load(), 1);
        EXPECT_TRUE(IsWindowBusy(s.Cursor(kCollectorSlot, 0)));
        // While the fill runs, a second fill and a single added line are both refused.
        EXPECT_FALSE(StartCollectorFill(s.m(), 0));
        EXPECT_FALSE(AddLineToCollector(s.m(), 0, 2));
        // Clearing it meanwhile would free the text the fill writes.
        RunCommand(s.m(), cur, kClearCollector, 0, 0);
    });
    ASSERT_TRUE(s.FillEnded());
    EXPECT_EQ(StatusText(kCollectorSlot), "Inserted 1000 lines.");
    // 1000 copied lines and the empty one after the last line end. Anything the refused calls had
    // added or removed would show here.
    EXPECT_EQ(s.Buffer(kCollectorSlot, 0)->Lines, 1001);
    std::vector<LONG> map = s.Map(0, 1000);
    EXPECT_EQ(map.front(), 1);
    EXPECT_EQ(map.back(), 2998);
    EXPECT_FALSE(s.pm.Run([&] { return IsWindowBusy(s.Cursor(kCollectorSlot, 0)); }));
}

TEST(EditorCollector, ClosingTheCollectorDuringAFillEndsTheFillBeforeTheWindowGoes) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(40000)));
    ASSERT_TRUE(s.pm.Run([&] { return OpenCollector(s.m(), 0); }));
    WaitIdle();
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        // So many marks give the fill enough work to be still running when the close arrives.
        for (LONG l = 1; l <= 40000; ++l) SetLineMark(s.Buffer(0, 0), l, true);
        cur->MarkedCount = 40000;
        cur->LastMarked = 40000;
        ASSERT_TRUE(StartCollectorFill(s.m(), 0));
        // Posted and not sent: the close is handled after this call has returned, with the fill
        // already started.
        WinPostMsg(s.collector()->hWndClient, WM_CLOSE, MPVOID, MPVOID);
    });
    ASSERT_TRUE(WaitUntil([&] { return s.collector() == nullptr; }));
    // A window that has gone does not prove that its thread has, so the editor's thread count is
    // awaited as well.
    EXPECT_TRUE(WaitUntil([] { return quillpad::Editor().ThreadCount.load() == 0; })) << "the fill thread ended";
    // The source is untouched and still usable.
    EXPECT_EQ(s.Buffer(0, 0)->Lines, 40001);
    EXPECT_FALSE(s.pm.Run([&] { return IsWindowBusy(s.Cursor(0, 0)); }));
}

TEST(EditorCollector, AddingAppendsTheMarkedLinesAndASingleLine) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(12)));
    s.Mark(0, {2});
    ASSERT_TRUE(s.pm.Run([&] { return ShowCollector(s.m()); }));
    ASSERT_TRUE(s.FillEnded());
    ASSERT_EQ(s.Text(kCollectorSlot, 0), "l2\r\n");
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, 0);
        std::memset(s.Buffer(0, 0)->LineMarks.get(), 0, size_t(MarkEntries(s.Buffer(0, 0))) * 4);
        cur->MarkedCount = 0;
        cur->LastMarked = 0;
    });
    s.Mark(0, {5, 9});
    EXPECT_TRUE(s.pm.Run([&] { return AddToCollector(s.m(), 0); }));
    WaitIdle();
    // The new lines go behind the old text; the Collector is not filled afresh.
    EXPECT_EQ(s.Text(kCollectorSlot, 0), "l2\r\nl5\r\nl9\r\n");
    EXPECT_EQ(StatusText(kCollectorSlot), "Added 2 line(s).");
    EXPECT_EQ(s.Map(0, 3), (std::vector<LONG>{2, 5, 9}));
    // Marking one more line appends it at once, through its command.
    s.Focus(0, 0);
    s.pm.Run([&] {
        GoToLine(s.Cursor(0, 0), 11, 0);
        RunCommand(s.m(), s.Cursor(0, 0), kMarkLine, 0, 0);
    });
    WaitIdle();
    EXPECT_EQ(s.Text(kCollectorSlot, 0), "l2\r\nl5\r\nl9\r\nl11\r\n");
    EXPECT_EQ(s.Map(0, 4).back(), 11);
    // Without anything marked adding does nothing, and without a Collector
    // nothing is added at all.
    s.pm.Run([&] {
        std::memset(s.Buffer(0, 0)->LineMarks.get(), 0, size_t(MarkEntries(s.Buffer(0, 0))) * 4);
        s.Cursor(0, 0)->MarkedCount = 0;
        s.Cursor(0, 0)->LastMarked = 0;
        // Adding with no mark still returns TRUE; the unchanged text below shows that nothing was
        // appended.
        EXPECT_TRUE(AddToCollector(s.m(), 0));
    });
    EXPECT_EQ(s.Text(kCollectorSlot, 0), "l2\r\nl5\r\nl9\r\nl11\r\n");
}

TEST(EditorCollector, ShowingItAgainMovesTheFocusBetweenSourceAndCollector) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(5)));
    s.Mark(0, {1});
    s.Focus(0, 0);
    // Collector > Show from the menu bar.
    s.pm.Run([&] { WinSendMsg(s.m()->hWndClient, WM_COMMAND, MPFROMSHORT(2302), MPFROM2SHORT(CMDSRC_MENU, 1)); });
    ASSERT_TRUE(s.FillEnded());
    EXPECT_EQ(s.Text(kCollectorSlot, 0), "l1\r\n");
    // The focus goes back to the source first, so that the move to the Collector can be seen.
    s.Focus(0, 0);
    s.pm.Run([&] { ShowCollector(s.m()); });
    WaitIdle();
    EXPECT_EQ(s.pm.Run([] { return WinQueryFocus(HWND_DESKTOP); }), s.Edit(kCollectorSlot, 0)->hWndClient);
    // Given the Collector's own window, the same call moves the focus the other way.
    s.pm.Run([&] { ShowCollector(s.collector()); });
    WaitIdle();
    EXPECT_EQ(s.pm.Run([] { return WinQueryFocus(HWND_DESKTOP); }), s.Edit(0, 0)->hWndClient);
}

TEST(EditorCollector, FindAllCollectsTheLinesOfItsHits) {
    ViewSession s;
    s.Start(s.Write("a.txt", "alpha\r\nbeta one\r\ngamma\r\nbeta two beta\r\ndelta\r\n"));
    s.pm.Run([&] {
        qp::AddToHistory(qp::History::Find, "beta");
        FindSettings& o = FindOptions();
        o.CaseSensitive = 1;
        o.WholeWords = 0;
        o.FindAll = 1;
        o.ClearAndFill = 1;
        o.AddToCollector = 0;
        o.Direction = kSearchForward;
        o.Scope = kScopeFile;
        Finds().LastSearchKind = 1;
    });
    s.Focus(0, 0);
    os2::pmtest::PressKey(VK_DOWN, false, true);  // FindNext
    // The key only sets the search going, so the wait is for the finished text. The null tests
    // come first because the Collector does not exist at the start.
    ASSERT_TRUE(WaitUntil([&] { return s.collector() && s.Buffer(kCollectorSlot, 0) &&
                                       s.Text(kCollectorSlot, 0) == "beta one\r\nbeta two beta\r\n"; }))
        << s.Text(kCollectorSlot, 0);
    ASSERT_TRUE(s.FillEnded());
    EXPECT_EQ(s.Map(0, 2), (std::vector<LONG>{2, 4}));
    EXPECT_EQ(FindOptions().FindAll, 0) << "the switch is cleared after the run";
    // FindAll was switched off by the run itself; ClearAndFill was not, and is put back by hand.
    s.pm.Run([] { FindOptions().ClearAndFill = 0; });
}

TEST(EditorClipboardView, ShowsTheClipboardTextReadOnlyAndNothingWhenItIsEmpty) {
    ViewSession s;
    s.Start(s.Write("a.txt", "text\r\n"));
    // The text has no line end at its close, and the view must not add one.
    s.Clip("first line\r\nsecond line");
    EXPECT_TRUE(s.ShowClipbrd()) << "a shown clipboard is a success";
    ASSERT_NE(s.view(), nullptr);
    EXPECT_EQ(s.Text(kClipboardSlot, 0), "first line\r\nsecond line");
    EXPECT_EQ(s.Buffer(kClipboardSlot, 0)->ReadOnly, 1);
    EXPECT_EQ(s.Buffer(kClipboardSlot, 0)->Modified, 0);
    EXPECT_STREQ(s.Buffer(kClipboardSlot, 0)->FileName, "Clipbrd");
    EXPECT_TRUE(os2::pmtest::WindowText(s.view()->hWndFrame).starts_with("Clipboard Text"));
    EXPECT_EQ(ClipboardViewNote(), "");
    EXPECT_NE(s.m()->ClipboardText, 0u);
    // Through its menu item, with the clipboard emptied meanwhile.
    s.Clip("");
    // The view is already open, so this call must replace its old text with nothing.
    s.pm.Run([&] { WinSendMsg(s.m()->hWndClient, WM_COMMAND, MPFROMSHORT(2320), MPFROM2SHORT(CMDSRC_MENU, 1)); });
    WaitIdle();
    EXPECT_EQ(s.Text(kClipboardSlot, 0), "");
    EXPECT_EQ(s.m()->ClipboardText, 0u) << "the toolbar's Paste follows it";
    EXPECT_TRUE(os2::pmtest::WindowText(s.view()->hWndFrame).ends_with(" - no text"))
        << os2::pmtest::WindowText(s.view()->hWndFrame);
    // An empty clipboard is told in the title, without a message box.
    EXPECT_TRUE(s.Boxes().empty());
    // Clear Clipboard empties the view too.
    s.Clip("again");
    s.ShowClipbrd();
    EXPECT_EQ(s.Text(kClipboardSlot, 0), "again");
    s.pm.Run([&] { DoWindowCommand(s.m(), kClearClipbrd); });
    WaitIdle();
    EXPECT_EQ(s.Text(kClipboardSlot, 0), "");
}

TEST(EditorClipboardView, TheStartOptionOpensTheViewWithTheClipboardText) {
    ViewSession s;
    // Filled before the start, because the option shows what the clipboard holds while the editor
    // comes up.
    s.Clip("given at the start");
    s.Start("/C");
    ASSERT_NE(s.view(), nullptr);
    EXPECT_EQ(s.Text(kClipboardSlot, 0), "given at the start");
    EXPECT_EQ(s.Buffer(kClipboardSlot, 0)->ReadOnly, 1);
    EXPECT_EQ(s.view()->Starting, 0);
    EXPECT_TRUE(s.pm.Run([&] { return WinIsWindowVisible(s.view()->hWndFrame); }));
}

TEST(EditorClipboardView, HugeTextIsCutToTheLimitWithABoxAndBinaryDataIsNamed) {
    ViewSession s;
    // Set before the start. A limit of one megabyte keeps the test's text small.
    s.Prefs([](quillpad::SettingsRecord& r) { r.MaxFileSize = 1; });
    s.Start(s.Write("a.txt", "text\r\n"));
    const ULONG limit = ClipboardViewLimit();
    ASSERT_EQ(limit, 1024u * 1024u);
    std::string huge(limit + 4096, 'x');
    // A line end at 80, 161, 242 and so on: lines of 80 letters and one LF, 81 bytes each. The
    // text is 4096 bytes over the limit.
    for (size_t i = 80; i < huge.size(); i += 81) huge[i] = '\n';
    s.Clip(huge);
    // The answer for the box has to be ready before the box appears.
    s.answer = MBID_CANCEL;
    EXPECT_TRUE(s.ShowClipbrd());
    EXPECT_EQ(s.Text(kClipboardSlot, 0), huge.substr(0, limit));
    ASSERT_TRUE(s.SawBox("Clipboard error"));
    EXPECT_TRUE(os2::pmtest::WindowText(s.view()->hWndFrame).ends_with(" - first 1048576 bytes"))
        << os2::pmtest::WindowText(s.view()->hWndFrame);
    EXPECT_NE(s.Boxes().back().text.find("first 1048576 bytes"), std::string::npos) << s.Boxes().back().text;
    // The clipboard itself keeps all of it.
    EXPECT_EQ(s.pm.Run([&] {
        WinOpenClipbrd(s.pm.hab());
        // The data may be read only while the clipboard is open. The length is counted up to the
        // closing zero.
        size_t n = std::strlen(reinterpret_cast<const char*>(WinQueryClipbrdData(s.pm.hab(), CF_TEXT)));
        WinCloseClipbrd(s.pm.hab());
        return n;
    }), huge.size());

    // Control bytes but no zero byte, so as zero-ended text it keeps its ten bytes.
    const std::string binary = std::string("BM\x01\x02\x7f\x1b") + "tail";
    s.Clip(binary);
    s.ShowClipbrd();
    EXPECT_EQ(s.Text(kClipboardSlot, 0), binary);
    EXPECT_TRUE(os2::pmtest::WindowText(s.view()->hWndFrame).ends_with(" - binary data"))
        << os2::pmtest::WindowText(s.view()->hWndFrame);
}

// Three files of 300 lines in one main window, long enough that the scrolling below does not meet
// their end.
struct SyncSession : ViewSession {
    SyncSession() {
        std::string args;
        for (int i = 0; i < 3; ++i) args += Write("f" + std::to_string(i) + ".txt", Lines(300)) + " ";
        Start(args);
    }
    LONG Top(LONG e) { return pm.Run([&] { return Cursor(0, e)->TopLine; }); }
    void Scroll(LONG e, USHORT command, SHORT slider = 0) {
        // Sent as a scroll bar sends it: the slider's line in the low half of the second
        // parameter, the command in the high half. The slider counts for SB_SLIDERTRACK; the other
        // commands here leave it 0.
        pm.Run([&] { WinSendMsg(Edit(0, e)->hWndClient, WM_VSCROLL, MPFROMSHORT(0), MPFROM2SHORT(slider, command)); });
        WaitIdle();
    }
    // The switch acts on the current edit window, so the focus goes there first and EWnd is
    // checked before the call.
    std::string Toggle(LONG e) {
        Focus(0, e);
        return pm.Run([&] {
            EXPECT_EQ(m()->EWnd, e);
            return ToggleSyncScroll(m());
        });
    }
};

TEST(EditorSyncScroll, ThePartnerFollowsTheOtherWindowsAndNotTheOtherWayRound) {
    SyncSession s;
    ASSERT_EQ(s.m()->EWndCount, 3);
    EXPECT_EQ(s.Toggle(2), "Syncronized scrolling of buffer 3 enabled.");
    EXPECT_EQ(s.m()->SyncEWnd, 2);
    EXPECT_NE(os2::pmtest::WindowText(s.Edit(0, 2)->hWndFrame).find("3S"), std::string::npos)
        << os2::pmtest::WindowText(s.Edit(0, 2)->hWndFrame);
    s.Scroll(0, SB_LINEDOWN);
    EXPECT_EQ(s.Top(0), 2);
    EXPECT_EQ(s.Top(2), 2) << "the partner scrolls once with window 1";
    EXPECT_EQ(s.Top(1), 1);
    s.Scroll(1, SB_PAGEDOWN);
    // The partner adds the distance window 1 moved, its page of Rows lines, to its own place at 2.
    EXPECT_EQ(s.Top(2), 2 + s.MainAt(0)->TextViews[1]->Rows);
    s.Scroll(0, SB_SLIDERTRACK, 40);
    EXPECT_EQ(s.Top(0), 40);
    // A dragged slider puts the partner on the same line and does not add the distance. Window 0
    // went from 2 to 40; added to the partner's 2 + Rows, those 38 lines would give 40 + Rows.
    EXPECT_EQ(s.Top(2), 40);
    // The partner's own scrolling stays its own.
    s.Scroll(2, SB_LINEDOWN);
    EXPECT_EQ(s.Top(2), 41);
    EXPECT_EQ(s.Top(0), 40);
    // A scroll by a text command reaches the partner too, by the same lines.
    s.Focus(0, 1);
    const LONG before = s.Top(2), own = s.Top(1);
    s.pm.Run([&] { RunCommand(s.m(), s.Cursor(0, 1), kScrollDown, 0, 0); });
    WaitIdle();
    // Without a real move both differences would be 0 and the comparison would prove nothing.
    ASSERT_NE(s.Top(1), own);
    EXPECT_EQ(s.Top(2) - before, s.Top(1) - own);
}

TEST(EditorSyncScroll, TheMarkMovesToTheCurrentWindowAndGoesOffOnThePartner) {
    SyncSession s;
    s.Toggle(2);
    // Window indexes start at 0 and the texts count from 1, so window 0 is buffer 1. There is one
    // partner at a time: switching here takes the mark from window 2.
    EXPECT_EQ(s.Toggle(0), "Syncronized scrolling of buffer 1 enabled.");
    EXPECT_EQ(s.m()->SyncEWnd, 0);
    EXPECT_EQ(s.Edit(0, 2)->SyncScroll, 0);
    EXPECT_EQ(StatusText(0), "Syncronized scrolling of buffer 1 enabled.");
    EXPECT_EQ(s.Toggle(0), "Syncronized scrolling of buffer 1 disabled.");
    EXPECT_EQ(s.m()->SyncScroll, 0);
    EXPECT_EQ(s.m()->SyncEWnd, -1);
    // With no partner left, a scroll in window 1 must leave window 0 on its first line.
    s.Scroll(1, SB_LINEDOWN);
    EXPECT_EQ(s.Top(0), 1);
    // Through its key (Alt+S): on again for the current window; off again
    // through its menu item.
    s.Focus(0, 1);
    os2::pmtest::PressChar('s', false, false, true);
    WaitIdle();
    EXPECT_EQ(s.m()->SyncEWnd, 1);
    s.pm.Run([&] { WinSendMsg(s.m()->hWndClient, WM_COMMAND, MPFROMSHORT(2130), MPFROM2SHORT(CMDSRC_MENU, 1)); });
    WaitIdle();
    EXPECT_EQ(s.m()->SyncEWnd, -1);
}

TEST(EditorViewPositions, TheViewsPlacesAreKeptInTheSettingsFile) {
    ViewSession s;
    s.Start(s.Write("a.txt", Lines(4)));
    s.Mark(0, {1});
    ASSERT_TRUE(s.pm.Run([&] { return ShowCollector(s.m()); }));
    ASSERT_TRUE(s.FillEnded());
    s.Clip("x");
    s.ShowClipbrd();
    s.pm.Run([&] {
        WinSetWindowPos(s.collector()->hWndFrame, HWND_TOP, 31, 42, 500, 200, SWP_MOVE | SWP_SIZE);
        WinSetWindowPos(s.view()->hWndFrame, HWND_TOP, 53, 64, 400, 180, SWP_MOVE | SWP_SIZE);
    });
    WaitIdle();
    // Moving the Collector does not touch the stored place; it is still 0 until SaveCollectorPos
    // copies it.
    EXPECT_EQ(s.m()->CollectorPos.x, 0) << "kept in the main window that asked";
    s.pm.Run([&] {
        SaveCollectorPos(s.m());
        SaveClipbrdPos(s.m());
        EXPECT_EQ(s.m()->CollectorPos.x, 31);
        EXPECT_EQ(s.m()->ClipboardPos.y, 64);
        WinPostMsg(s.m()->hWndFrame, WM_CLOSE, MPVOID, MPVOID);
    });
    // The settings file is read only after the main window has gone, since closing comes before
    // the kept places can be expected in it.
    ASSERT_TRUE(WaitUntil([] { return MainObject() == nullptr; }));
    quillpad::IniSettings ini;
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(s.dir);
    ASSERT_TRUE(quillpad::ReadIniSettings(ctx, ini));
    EXPECT_EQ(ini.collectorPos.x, 31);
    EXPECT_EQ(ini.collectorPos.y, 42);
    EXPECT_EQ(ini.collectorPos.cx, 500);
    EXPECT_EQ(ini.clipbrdPos.x, 53);
    EXPECT_EQ(ini.clipbrdPos.cy, 180);
}

// A settings file with the Collector's kept place and its switches.
void KeptCollector(EditorSession& s, quillpad::PositionRecord at) {
    // Must run before the session starts, so that the editor finds the file when it comes up.
    quillpad::IniSettings ini;
    quillpad::InitIniSettings(ini, false);
    ini.settings.AutoSave = 0;
    ini.settings.SaveCollectorPos = 1;
    ini.settings.SaveCollectorSize = 1;
    ini.collectorPos = at;
    quillpad::IniContext ctx;
    ctx.iniDir = os2::DrivePathOf(s.dir);
    ASSERT_TRUE(quillpad::WriteIniSettings(ctx, ini));
}

TEST(EditorViewPositions, TheKeptCollectorPlaceIsUsedAndItsSizeOnlyWhenItFitsTheScreen) {
    {
        // The inner scope ends the first session before the second one starts with another
        // settings file.
        ViewSession s;
        // The record runs height, width, y, x: 150, 420, 33, 44. The window is expected 152 high,
        // two more than kept.
        KeptCollector(s, quillpad::PositionRecord{0x1003, 150, 420, 33, 44, 0, 0, 0, 0});
        s.Start(s.Write("a.txt", Lines(4)));
        ASSERT_TRUE(s.pm.Run([&] { return OpenCollector(s.m(), 0); }));
        WaitIdle();
        const SWP at = os2::pmtest::WindowPos(s.collector()->hWndFrame);
        EXPECT_EQ(at.x, 44);
        EXPECT_EQ(at.y, 33);
        EXPECT_EQ(at.cx, 420);
        EXPECT_EQ(at.cy, 152);
    }
    ViewSession s;
    // Only the width differs from the case above. It falls back to the source's width, while the
    // kept x of 44 is still used.
    KeptCollector(s, quillpad::PositionRecord{0x1003, 150, 100000, 33, 44, 0, 0, 0, 0});
    s.Start(s.Write("a.txt", Lines(4)));
    ASSERT_TRUE(s.pm.Run([&] { return OpenCollector(s.m(), 0); }));
    WaitIdle();
    const SWP at = os2::pmtest::WindowPos(s.collector()->hWndFrame);
    const SWP source = os2::pmtest::WindowPos(s.m()->hWndFrame);
    EXPECT_EQ(at.cx, source.cx) << "a kept width beyond the screen is not used";
    EXPECT_EQ(at.x, 44);
}

}  // namespace
