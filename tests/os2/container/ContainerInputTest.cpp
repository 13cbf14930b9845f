// A user at the container: keys and clicks move the cursor, select,
// expand and collapse, and the owner hears of it in CN_ notifications;
// emphasis set by the program is announced the same way.
#include "tests/os2/container/ContainerTestSupport.h"
#include <gtest/gtest.h>

namespace {

using cnrtest::Event;
using cnrtest::Send;
using cnrtest::SendRec;
using cnrtest::TakeEvents;
using cnrtest::TextOf;

// The bits that change together when the cursor moves in a single-selection container. A
// notification's detail holds the changed bits, so the record losing the emphasis and the one
// gaining it report the same value.
constexpr ULONG kCursorAndSelection = CRA_CURSORED | CRA_SELECTED;

class ContainerInput : public ::testing::Test {
protected:
    // Builds alpha with the children a1 and a2, then beta and gamma. Tree makes its records
    // expanded, so alpha starts open. No record has been given the cursor yet, and the first key
    // or click in a test relies on that.
    void SetUp() override {
        pm_.Run([&] {
            alpha_ = t_.Add("alpha");
            t_.Add("a1", alpha_);
            t_.Add("a2", alpha_);
            beta_ = t_.Add("beta");
            gamma_ = t_.Add("gamma");
            WinSetFocus(HWND_DESKTOP, t_.cnr);
        });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        // Throws away what inserting and focusing caused. It must follow the wait, or a late event
        // could end up in the first comparison of a test.
        TakeEvents();
    }
    // Gives the text of the first record with the emphasis asked for, or an empty string when
    // there is none. CMA_FIRST travels in the record parameter and starts the search at the top.
    std::string Emphasised(ULONG mask) {
        return pm_.Run([&] { return TextOf(SendRec(t_.cnr, CM_QUERYRECORDEMPHASIS, reinterpret_cast<PRECORDCORE>(CMA_FIRST), MPFROMSHORT(mask))); });
    }
    // The result is in the container's window coordinates, as ClickWindow expects. The extent
    // chooses the part to hit: CMA_TEXT for the record's text, CMA_TREEICON for the sign that
    // opens and closes a branch.
    POINTL Center(PRECORDCORE r, ULONG extent = CMA_TEXT) {
        RECTL rc = pm_.Run([&] { return t_.RecordRect(r, extent); });
        return POINTL{(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
    }
    // Returns after the input has been worked off, so TakeEvents can be called straight away. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    void Click(PRECORDCORE r, ULONG extent = CMA_TEXT, int button = 1) {
        POINTL p = Center(r, extent);
        os2::pmtest::ClickWindow(t_.cnr, p.x, p.y, button);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }

    // Must stay declared before t_. The tree creates its windows through this thread and destroys
    // them through it again, and members are destroyed in reverse order.
    os2::pmtest::PmThread pm_;
    cnrtest::Tree t_{pm_};
    PRECORDCORE alpha_ = nullptr, beta_ = nullptr, gamma_ = nullptr;
};

// One walk through the tree in which each row needs the cursor and the open or closed state left
// by the row before. A move gives two events, first the record that loses the emphasis and then
// the one that gains it.
TEST_F(ContainerInput, KeysMoveTheCursorExpandAndEnter) {
    struct Step {
        const char* what;
        USHORT vk;  // 0: the character below
        char ch;
        std::vector<Event> events;
        const char* cursor;
    };
    // The first row has a single event because no record had the cursor before. After the minus
    // key, down goes from alpha straight to beta; once plus has opened the branch again, right can
    // reach a1. The TRUE in the last row is fKey: the enter came from the keyboard.
    const Step steps[] = {
        {"the first key puts the cursor on the first record", VK_DOWN, 0, {{CN_EMPHASIS, "alpha", kCursorAndSelection}}, "alpha"},
        {"down into the open branch", VK_DOWN, 0, {{CN_EMPHASIS, "alpha", kCursorAndSelection}, {CN_EMPHASIS, "a1", kCursorAndSelection}}, "a1"},
        {"left goes to the parent", VK_LEFT, 0, {{CN_EMPHASIS, "a1", kCursorAndSelection}, {CN_EMPHASIS, "alpha", kCursorAndSelection}}, "alpha"},
        {"minus collapses", 0, '-', {{CN_COLLAPSETREE, "alpha", 0}}, "alpha"},
        {"down skips the closed branch", VK_DOWN, 0, {{CN_EMPHASIS, "alpha", kCursorAndSelection}, {CN_EMPHASIS, "beta", kCursorAndSelection}}, "beta"},
        {"end", VK_END, 0, {{CN_EMPHASIS, "beta", kCursorAndSelection}, {CN_EMPHASIS, "gamma", kCursorAndSelection}}, "gamma"},
        {"home", VK_HOME, 0, {{CN_EMPHASIS, "gamma", kCursorAndSelection}, {CN_EMPHASIS, "alpha", kCursorAndSelection}}, "alpha"},
        {"plus expands", 0, '+', {{CN_EXPANDTREE, "alpha", 0}}, "alpha"},
        {"right on an open parent goes to its first child", VK_RIGHT, 0, {{CN_EMPHASIS, "alpha", kCursorAndSelection}, {CN_EMPHASIS, "a1", kCursorAndSelection}}, "a1"},
        {"enter", VK_NEWLINE, 0, {{CN_ENTER, "a1", TRUE}}, "a1"},
    };
    for (const auto& s : steps) {
        if (s.vk) os2::pmtest::PressKey(s.vk);
        else os2::pmtest::PressChar(s.ch);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        // Taking the events also empties the list, so a row is compared only with what its own key
        // caused.
        EXPECT_EQ(TakeEvents(), s.events) << s.what;
        EXPECT_EQ(Emphasised(CRA_CURSORED), s.cursor) << s.what;
        EXPECT_EQ(Emphasised(CRA_SELECTED), s.cursor) << s.what << ": single selection follows the cursor";
    }
}

TEST_F(ContainerInput, CollapsingAroundTheCursorBringsItUp) {
    // Asks for alpha's last child, a2, and gives it the cursor and the selection by message, so
    // that the cursor sits inside the branch about to close.
    pm_.Run([&] { Send(t_.cnr, CM_SETRECORDEMPHASIS, SendRec(t_.cnr, CM_QUERYRECORD, alpha_, MPFROM2SHORT(CMA_LASTCHILD, CMA_ITEMORDER)), MPFROM2SHORT(TRUE, kCursorAndSelection)); });
    EXPECT_EQ(Emphasised(CRA_CURSORED), "a2");
    TakeEvents();
    pm_.Run([&] { Send(t_.cnr, CM_COLLAPSETREE, alpha_); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(Emphasised(CRA_CURSORED), "alpha");
    // The order is part of the check: the emphasis leaves a2 for alpha before the collapse is
    // announced.
    std::vector<Event> expected = {{CN_EMPHASIS, "a2", kCursorAndSelection}, {CN_EMPHASIS, "alpha", kCursorAndSelection}, {CN_COLLAPSETREE, "alpha", 0}};
    EXPECT_EQ(TakeEvents(), expected);
}

TEST_F(ContainerInput, ClicksSelectToggleBranchesAndEnter) {
    Click(beta_);
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CN_EMPHASIS, "beta", kCursorAndSelection}}));
    // Clicking the branch sign only toggles the branch. The cursor stays on beta, as the later
    // step from beta to gamma confirms.
    Click(alpha_, CMA_TREEICON);
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CN_COLLAPSETREE, "alpha", 0}}));
    // The closed child is still a record and can be found through its parent; only its rectangle
    // is refused. The message is sent directly because RecordRect drops the answer that matters
    // here.
    EXPECT_FALSE(pm_.Run([&] {
        PRECORDCORE a1 = SendRec(t_.cnr, CM_QUERYRECORD, alpha_, MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER));
        QUERYRECORDRECT q{sizeof(q), a1, FALSE, CMA_TEXT};
        RECTL r;
        return Send(t_.cnr, CM_QUERYRECORDRECT, &r, &q);
    })) << "a closed branch shows no child";
    Click(alpha_, CMA_TREEICON);
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CN_EXPANDTREE, "alpha", 0}}));
    // Two clicks in the double-click time: the second one is the double click.
    POINTL p = Center(gamma_);
    // Sent without the Click helper, which waits for idle after a click and could let the
    // double-click time run out between the two.
    os2::pmtest::ClickWindow(t_.cnr, p.x, p.y);
    os2::pmtest::ClickWindow(t_.cnr, p.x, p.y);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The first click moves the emphasis from beta to gamma and the second adds the enter. Its
    // detail is FALSE, as the mouse and not a key caused it.
    std::vector<Event> expected = {{CN_EMPHASIS, "beta", kCursorAndSelection}, {CN_EMPHASIS, "gamma", kCursorAndSelection}, {CN_ENTER, "gamma", FALSE}};
    EXPECT_EQ(TakeEvents(), expected);
    Click(beta_, CMA_TEXT, 2);
    auto events = TakeEvents();
    // Looks for the menu event among whatever the right click caused, so other notifications do
    // not fail the test.
    EXPECT_NE(std::find(events.begin(), events.end(), Event{CN_CONTEXTMENU, "beta", 0}), events.end());
}

TEST_F(ContainerInput, FocusIsAnnounced) {
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, t_.owner); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm_.Run([&] { WinSetFocus(HWND_DESKTOP, t_.cnr); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Losing the focus comes before getting it back. Neither code has a record or detail that the
    // owner procedure picks out, so both fields stay empty.
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CN_KILLFOCUS, "", 0}, {CN_SETFOCUS, "", 0}}));
}

TEST_F(ContainerInput, ProgramEmphasisIsAnnouncedOnce) {
    PRECORDCORE recs[] = {alpha_, beta_, gamma_};
    struct Case {
        int rec;
        BOOL on;
        ULONG mask;
        std::vector<Event> events;
    };
    // The rows build on each other. Selecting beta takes the selection from alpha, hence two
    // events; two bits set at once on gamma come as one event with both; removing CRA_SOURCE
    // reports only that bit and leaves CRA_INUSE set.
    const Case cases[] = {
        {0, TRUE, CRA_SELECTED, {{CN_EMPHASIS, "alpha", CRA_SELECTED}}},
        {0, TRUE, CRA_SELECTED, {}},  // no change, no word
        {1, TRUE, CRA_SELECTED, {{CN_EMPHASIS, "alpha", CRA_SELECTED}, {CN_EMPHASIS, "beta", CRA_SELECTED}}},
        {2, TRUE, CRA_INUSE | CRA_SOURCE, {{CN_EMPHASIS, "gamma", CRA_INUSE | CRA_SOURCE}}},
        {2, FALSE, CRA_SOURCE, {{CN_EMPHASIS, "gamma", CRA_SOURCE}}},
        {2, TRUE, CRA_CURSORED, {{CN_EMPHASIS, "gamma", CRA_CURSORED}}},
    };
    for (const auto& k : cases) {
        // Success is expected in the second row too: setting an emphasis that is already there is
        // accepted, it just causes no event.
        EXPECT_TRUE(pm_.Run([&] { return Send(t_.cnr, CM_SETRECORDEMPHASIS, recs[k.rec], MPFROM2SHORT(k.on, k.mask)); }));
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        EXPECT_EQ(TakeEvents(), k.events) << TextOf(recs[k.rec]) << " " << k.mask;
    }
    // The cursor went to gamma by itself while the selection stayed on beta. Set by message, the
    // two can part, unlike when keys move them.
    EXPECT_EQ(Emphasised(CRA_SELECTED), "beta");
    EXPECT_EQ(Emphasised(CRA_INUSE), "gamma");
    EXPECT_EQ(Emphasised(CRA_CURSORED), "gamma");
    EXPECT_EQ(Emphasised(CRA_SOURCE), "");
    // Given a record, the query goes on after it instead of including it. Beta is selected itself,
    // yet the answer is empty.
    EXPECT_EQ(pm_.Run([&] { return TextOf(SendRec(t_.cnr, CM_QUERYRECORDEMPHASIS, beta_, MPFROMSHORT(CRA_SELECTED))); }), "") << "none after beta";
    EXPECT_TRUE(pm_.Run([&] { return Send(t_.cnr, CM_SETRECORDEMPHASIS, nullptr, MPFROM2SHORT(TRUE, CRA_SOURCE)); })) << "the container itself";
    // A record on the stack that was never allocated or inserted by the container; setting its
    // emphasis has to fail.
    MINIRECORDCORE foreign{};
    EXPECT_FALSE(pm_.Run([&] { return Send(t_.cnr, CM_SETRECORDEMPHASIS, &foreign, MPFROM2SHORT(TRUE, CRA_SELECTED)); }));
}

TEST_F(ContainerInput, HelpMenusAndDragsNameTheirRecord) {
    // Puts the cursor on beta and leaves alpha for the mouse positions, so the expected name tells
    // which of the two the container used.
    pm_.Run([&] { Send(t_.cnr, CM_SETRECORDEMPHASIS, beta_, MPFROM2SHORT(TRUE, CRA_CURSORED)); });
    TakeEvents();
    POINTL alpha = Center(alpha_);
    struct Case { ULONG msg; MPARAM mp1, mp2; Event event; };
    // For WM_CONTEXTMENU the first short of the second parameter tells keyboard from mouse. TRUE
    // uses the cursored record and ignores the position; FALSE uses the point, and 390, 5 lies in
    // the lower right corner of the 400 by 300 container, away from the short texts.
    const Case cases[] = {
        {WM_HELP, MPVOID, MPVOID, {CN_HELP, "beta", 0}},
        {WM_CONTEXTMENU, MPVOID, MPFROM2SHORT(TRUE, 0), {CN_CONTEXTMENU, "beta", 0}},  // from the keyboard: the cursor
        {WM_CONTEXTMENU, MPFROM2SHORT(alpha.x, alpha.y), MPFROM2SHORT(FALSE, 0), {CN_CONTEXTMENU, "alpha", 0}},
        {WM_CONTEXTMENU, MPFROM2SHORT(390, 5), MPFROM2SHORT(FALSE, 0), {CN_CONTEXTMENU, "", 0}},  // over no record
        {WM_BEGINDRAG, MPFROM2SHORT(alpha.x, alpha.y), MPVOID, {CN_INITDRAG, "alpha", 0}},
        {DM_DRAGOVER, MPVOID, MPVOID, {CN_DRAGOVER, "", 0}},
    };
    for (const auto& k : cases) {
        pm_.Run([&] { WinSendMsg(t_.cnr, k.msg, k.mp1, k.mp2); });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
        EXPECT_EQ(TakeEvents(), std::vector<Event>{k.event}) << k.msg;
    }
}

TEST_F(ContainerInput, DragOverNamesTheRecordUnderTheDropPoint) {
    POINTL p = Center(gamma_);
    PDRAGINFO info = pm_.Run([&] {
        PDRAGINFO d = DrgAllocDraginfo(1);
        // The drop point is given in desktop coordinates, so a copy of the window point is mapped.
        // The message has to map it back to find gamma.
        POINTL desk = p;
        WinMapWindowPoints(t_.cnr, HWND_DESKTOP, &desk, 1);
        d->xDrop = SHORT(desk.x);
        d->yDrop = SHORT(desk.y);
        WinSendMsg(t_.cnr, DM_DRAGOVER, d, MPFROM2SHORT(desk.x, desk.y));
        WinSendMsg(t_.cnr, DM_DROP, d, MPVOID);
        return d;
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    auto events = TakeEvents();
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{CN_DRAGOVER, "gamma", 0}));
    // Only the code is compared, since the owner procedure stores no record for CN_DROP.
    EXPECT_EQ(events[1].code, CN_DROP);
    // Freed only now, after both messages have been handled and their events read.
    pm_.Run([&] { DrgFreeDraginfo(info); });
}

TEST(ContainerScrolling, ScrollBarsAndKeysMoveTheView) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_TEXT);
    PRECORDCORE last = nullptr;
    pm.Run([&] {
        for (int i = 0; i < 100; ++i) last = t.Add("line " + std::to_string(i));
        WinSetFocus(HWND_DESKTOP, t.cnr);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Reads the top edge of the view in workspace coordinates. These grow upwards, so scrolling
    // down makes the value smaller and start - top() comes out positive.
    auto top = [&] {
        return pm.Run([&] {
            RECTL r{};
            Send(t.cnr, CM_QUERYVIEWPORTRECT, &r, MPFROM2SHORT(CMA_WORKSPACE, FALSE));
            return r.yTop;
        });
    };
    LONG start = top();
    TakeEvents();
    pm.Run([&] { WinSendMsg(t.cnr, WM_VSCROLL, MPFROMSHORT(0x7ff0), MPFROM2SHORT(0, SB_LINEDOWN)); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    LONG line = start - top();
    EXPECT_GT(line, 0) << "a line further down";
    // The notification must carry the same number of pixels as the view really moved.
    EXPECT_EQ(TakeEvents(), (std::vector<Event>{{CN_SCROLL, "", ULONG(line)}}));
    // The negative distance asks to go up much further than the one line scrolled down. The view
    // has to stop at its starting position.
    pm.Run([&] { WinSendMsg(t.cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(ULONG(-1000))); });
    EXPECT_EQ(top(), start) << "not above the first record";
    os2::pmtest::PressKey(VK_END);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL r = pm.Run([&] { return t.RecordRect(last); }), view{};
    // Window coordinates this time, because the record's rectangle is given in them and the two
    // bottoms are compared.
    pm.Run([&] { Send(t.cnr, CM_QUERYVIEWPORTRECT, &view, MPFROM2SHORT(CMA_WINDOW, FALSE)); });
    EXPECT_GE(r.yBottom, view.yBottom) << "End shows the last record";
    EXPECT_EQ(pm.Run([&] { return TextOf(SendRec(t.cnr, CM_QUERYRECORDEMPHASIS, reinterpret_cast<PRECORDCORE>(CMA_FIRST), MPFROMSHORT(CRA_CURSORED))); }), "line 99");
    // CMA_PARTIAL also accepts a record that is cut by the edge of the view, so a first line
    // showing only in part is still found.
    QUERYRECFROMRECT q{sizeof(q), view, CMA_PARTIAL | CMA_ITEMORDER};
    PRECORDCORE firstShown = pm.Run([&] { return SendRec(t.cnr, CM_QUERYRECORDFROMRECT, reinterpret_cast<PRECORDCORE>(CMA_FIRST), &q); });
    EXPECT_NE(TextOf(firstShown), "line 0") << "the first records scrolled away";
    // TextOf turns a null record into an empty string, which would pass the check above; this one
    // makes sure a record was found.
    EXPECT_NE(TextOf(firstShown), "");
}

TEST(ContainerMultipleSelection, ClicksAndSpaceToggle) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_MULTIPLESEL, CV_TEXT);
    PRECORDCORE a = nullptr, b = nullptr;
    pm.Run([&] {
        // Single clicks only: no two clicks here make a double click.
        WinSetSysValue(HWND_DESKTOP, SV_DBLCLKTIME, 0);
        a = t.Add("a");
        b = t.Add("b");
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // Joins the texts of the selected records by passing the last one found back in until null
    // comes. The order is that of the records, not of the clicks.
    auto selected = [&] {
        return pm.Run([&] {
            std::string out;
            for (PRECORDCORE r = SendRec(t.cnr, CM_QUERYRECORDEMPHASIS, reinterpret_cast<PRECORDCORE>(CMA_FIRST), MPFROMSHORT(CRA_SELECTED)); r;
                 r = SendRec(t.cnr, CM_QUERYRECORDEMPHASIS, r, MPFROMSHORT(CRA_SELECTED)))
                out += TextOf(r);
            return out;
        });
    };
    auto click = [&](PRECORDCORE r) {
        RECTL rc = pm.Run([&] { return t.RecordRect(r); });
        os2::pmtest::ClickWindow(t.cnr, (rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    };
    click(a);
    EXPECT_EQ(selected(), "a");
    click(b);
    EXPECT_EQ(selected(), "ab") << "a click adds";
    click(a);
    EXPECT_EQ(selected(), "b") << "and takes away";
    // The last click was on a, which took its selection away but left the cursor there. Space
    // therefore selects a again, and the result reads "ab".
    os2::pmtest::PressChar(' ');
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(selected(), "ab") << "space toggles the cursored record";
}

}  // namespace
