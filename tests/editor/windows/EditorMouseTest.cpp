// The mouse in a running editor's edit windows, through the window
// system's input: stream and column selections, the clipboard chord of the
// two buttons, double clicks, Shift+click blocks, margin drags, and text
// dragged between edit windows through the work file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "editor/engine/CursorMoves.h"
#include "editor/windows/EditMouse.h"
#include "tests/editor/windows/EditorSession.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/TextOperations.h"
#include "os2/internal/PmInput.h"
#include "editor/records/StatusWindow.h"

namespace {

using qptest::EditorSession;
using os2::pmtest::WaitIdle;
using os2::pmtest::WaitUntil;

// The column arithmetic is checked on bare numbers, while the tests after it drive a running
// editor. There, At turns a text row and column into a desktop point, Press, Release and DragWith
// inject the pointer and buttons at such points, and the block, text or clipboard is read once the
// input has been served. MouseSession supplies the files and the window layout, and
// SelectFirstWord sets a block directly where a test is about dragging text and not about marking
// it.
TEST(ClickColumn, BoundariesNearestThePointer) {
    struct Case {
        LONG x, expected;
    } cases[] = {
        {-5, -1}, {-4, 0}, {0, 0}, {3, 0}, {4, -1}, {8, -1}, {9, 1}, {11, 1}, {12, 2}, {19, 2}, {20, 3}, {88, 11},
    };
    // Cell width 8 and margin 8, rounded to the nearest boundary by adding half a cell. An x of 12
    // gives (12 - 8 + 4) / 8 = 1, so column 2. 19 gives 15 / 8 = 1, still column 2, and 20 gives
    // 2, so column 3. The margin's own edge at 8 is not yet column 1, but 9 is.
    for (const Case& c : cases) EXPECT_EQ(ClickColumn(c.x, 8, 8), c.expected) << "x " << c.x;
    // Half of a one-pixel cell is 0, so nothing is rounded: 100 cells in is column 101.
    EXPECT_EQ(ClickColumn(100, 1, 0), 101) << "narrow cells";
}

std::string Lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line" + std::to_string(i) + " word" + std::to_string(i) + " tail\r\n";
    return s;
}

// Desktop point of text column `column` (1-based) on screen row `row` (0 the top).
POINTL At(EditorSession& s, LONG slot, LONG e, LONG row, LONG column) {
    return s.pm.Run([&] {
        EditWindow* w = s.Edit(slot, e);
        TextView* v = s.MainAt(slot)->TextViews[e];
        // The extra 1 puts the point inside the cell. With margin 8 and width 8, column 1 would
        // otherwise be x 8, which ClickColumn does not take as a column. Window coordinates grow
        // upwards, so rows are subtracted from the height, and half a cell more gives the middle
        // of the row.
        POINTL p{LeftMarginSetting() + (column - 1) * v->CellCx + 1, w->ClientCy - row * v->CellCy - v->CellCy / 2};
        // The injected input takes desktop coordinates, not those of the client.
        WinMapWindowPoints(w->hWndClient, HWND_DESKTOP, &p, 1);
        return p;
    });
}

void Press(int button, POINTL p) {
    // The button event carries no position and happens where the pointer is, so the move has to
    // come first.
    os2::pm::InjectMouseMove(p.x, p.y);
    os2::pm::InjectMouseButton(button, true);
}
void Release(int button, POINTL p) {
    os2::pm::InjectMouseMove(p.x, p.y);
    os2::pm::InjectMouseButton(button, false);
}
void DragWith(int button, POINTL from, POINTL to) {
    Press(button, from);
    // A stop halfway, so that the window sees the pointer travel with the button down before it
    // reaches the end.
    os2::pm::InjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    os2::pm::InjectMouseMove(to.x, to.y);
    Release(button, to);
    // After this the drag has been served, and callers may read the block or the text at once.
    WaitIdle();
}

struct MouseSession : EditorSession {
    explicit MouseSession(int files = 1) {
        std::string args;
        // Thirty lines per file, with a space between the names on the command line.
        for (int i = 0; i < files; ++i) args += Write("f" + std::to_string(i) + ".txt", Lines(30)) + " ";
        Start(args);
        if (files == 2) {
            // Side by side in the main client.
            pm.Run([&] {
                MainWindow* m = MainAt(0);
                // Elements 2 and 3 of ClientRect are used as width and height, 0 and 1 as the
                // origin.
                const LONG half = m->ClientRect[2] / 2;
                for (LONG e = 0; e < 2; ++e)
                    WinSetWindowPos(Edit(0, e)->hWndFrame, HWND_TOP, m->ClientRect[0] + e * half, m->ClientRect[1], half,
                                    m->ClientRect[3], SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
            });
            WaitIdle();
        }
        // The layout raised window 1 last, so the focus is set on window 0 after it.
        Focus(0, 0);
    }
};

TEST(EditorMouse, AButton1DragMakesAStreamBlockAndAClickRemovesIt) {
    MouseSession s;
    EditCursor* cur = s.Cursor(0, 0);
    DragWith(1, At(s, 0, 0, 0, 3), At(s, 0, 0, 2, 5));
    ASSERT_TRUE(HasBlock(cur));
    EXPECT_EQ(OptionsOf(s.Edit(0, 0)).ColumnBlocking, 0);
    EXPECT_EQ(cur->BlockBegin.line, 1);
    EXPECT_EQ(cur->BlockBegin.column, 3);
    EXPECT_EQ(cur->BlockEnd.line, 3);
    EXPECT_EQ(cur->BlockEnd.column, 5);
    EXPECT_EQ(cur->BlockBegin.offset, 2);
    os2::pmtest::Click(At(s, 0, 0, 5, 2).x, At(s, 0, 0, 5, 2).y);
    WaitIdle();
    EXPECT_FALSE(HasBlock(cur));
    EXPECT_EQ(cur->CursorLine, 6);
}

TEST(EditorMouse, AButton2DragMakesAColumnBlock) {
    MouseSession s;
    EditCursor* cur = s.Cursor(0, 0);
    DragWith(2, At(s, 0, 0, 1, 2), At(s, 0, 0, 3, 6));
    ASSERT_TRUE(HasBlock(cur));
    // The button itself turns column blocking on. The same drag with button 1 leaves it off.
    EXPECT_EQ(OptionsOf(s.Edit(0, 0)).ColumnBlocking, 1);
    EXPECT_EQ(cur->BlockBegin.column, 2);
    EXPECT_EQ(cur->BlockEnd.column, 6);
    EXPECT_EQ(cur->BlockEnd.line, 4);
}

TEST(EditorMouse, Button2DuringAButton1SelectionCopiesItToTheClipboard) {
    MouseSession s;
    EditCursor* cur = s.Cursor(0, 0);
    // Emptied first, so the text found later can only come from this selection.
    s.pm.Run([] {
        if (WinOpenClipbrd(0)) {
            WinEmptyClipbrd(0);
            WinCloseClipbrd(0);
        }
    });
    Press(1, At(s, 0, 0, 0, 1));
    os2::pm::InjectMouseMove(At(s, 0, 0, 0, 4).x, At(s, 0, 0, 0, 4).y);
    // Column 6 lies just behind "line1", so five characters are selected when button 2 goes down.
    // DragWith cannot be used, because button 1 must stay down throughout the other button's
    // click.
    os2::pm::InjectMouseMove(At(s, 0, 0, 0, 6).x, At(s, 0, 0, 0, 6).y);
    os2::pm::InjectMouseButton(2, true);
    os2::pm::InjectMouseButton(2, false);
    os2::pm::InjectMouseButton(1, false);
    WaitIdle();
    std::string text;
    s.pm.Run([&] { GetClipboardText(&text); });
    EXPECT_EQ(text, "line1");
    EXPECT_FALSE(HasBlock(cur));
}

TEST(EditorMouse, DoubleClicksByTheKeysHeld) {
    MouseSession s;
    EditCursor* cur = s.Cursor(0, 0);
    // Column 8 is inside "word1", which fills columns 7 to 11. The block's end offset 11 is one
    // past its last character.
    POINTL word = At(s, 0, 0, 0, 8);
    os2::pmtest::Click(word.x, word.y);
    os2::pmtest::Click(word.x, word.y);
    WaitIdle();
    ASSERT_TRUE(HasBlock(cur));
    EXPECT_EQ(cur->BlockBegin.offset, 6);
    EXPECT_EQ(cur->BlockEnd.offset, 11) << "the word under the pointer";
    // Shift: the line is cut to the clipboard. (Without a block: a block
    // would be cut instead.)
    POINTL line2 = At(s, 0, 0, 1, 2);
    s.pm.Run([&] { ClearBlock(cur); });
    // Shift stays down over both clicks, otherwise the second one would count as a plain click.
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, true);
    os2::pmtest::Click(line2.x, line2.y);
    os2::pmtest::Click(line2.x, line2.y);
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, false);
    WaitIdle();
    EXPECT_EQ(s.Text(0, 0).find("line2 "), std::string::npos);
    std::string text;
    s.pm.Run([&] { GetClipboardText(&text); });
    EXPECT_EQ(text.rfind("line2 word2", 0), 0u) << text;
}

TEST(EditorMouse, AShiftClickBeginsABlockThatTheNextClickEnds) {
    MouseSession s;
    EditCursor* cur = s.Cursor(0, 0);
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, true);
    os2::pmtest::Click(At(s, 0, 0, 1, 1).x, At(s, 0, 0, 1, 1).y);
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, false);
    WaitIdle();
    // Between the two clicks the window remembers that a block has been begun. The second click,
    // made without Shift, ends the block and clears the mark.
    EXPECT_EQ(s.Edit(0, 0)->ColumnMark, 1);
    os2::pmtest::Click(At(s, 0, 0, 3, 4).x, At(s, 0, 0, 3, 4).y);
    WaitIdle();
    ASSERT_TRUE(HasBlock(cur));
    EXPECT_EQ(cur->BlockBegin.line, 2);
    EXPECT_EQ(cur->BlockEnd.line, 4);
    EXPECT_EQ(s.Edit(0, 0)->ColumnMark, 0);
}

TEST(EditorMouse, TheMarginIsDraggedWithButton2AndNeverBelowColumn11) {
    MouseSession s;
    s.pm.Run([&] { s.Buffer(0, 0)->WrapColumn = 20; });
    // The same button that marks a column block elsewhere. Because the press falls on the margin's
    // column, the margin moves instead, in the buffer and in the window's options alike.
    DragWith(2, At(s, 0, 0, 4, 20), At(s, 0, 0, 4, 30));
    EXPECT_EQ(s.Buffer(0, 0)->WrapColumn, 30);
    EXPECT_EQ(OptionsOf(s.Edit(0, 0)).RightMargin, 30);
    // The pointer goes to column 3, but the margin must stop at 11 or above.
    DragWith(2, At(s, 0, 0, 4, 30), At(s, 0, 0, 4, 3));
    EXPECT_GE(s.Buffer(0, 0)->WrapColumn, 11);
    EXPECT_FALSE(HasBlock(s.Cursor(0, 0)));
}

TEST(EditorMouse, ARightClickOnTheTitleBarShowsTheActiveBufferPopupAndInTheTextTheEditPopup) {
    MouseSession s(2);
    MainWindow* m = s.MainAt(0);
    // The middle of the title bar of edit window 1, the one without the focus.
    const POINTL onTitle = s.pm.Run([&] {
        HWND title = WinWindowFromID(s.Edit(0, 1)->hWndFrame, FID_TITLEBAR);
        RECTL r{};
        WinQueryWindowRect(title, &r);
        POINTL p{r.xRight / 2, r.yTop / 2};
        WinMapWindowPoints(title, HWND_DESKTOP, &p, 1);
        return p;
    });
    os2::pmtest::Click(onTitle.x, onTitle.y, 2);
    ASSERT_TRUE(WaitUntil([&] { return s.pm.Run([&] { return m->hPopupOpen && m->hPopupOpen == m->StatusWnd->hPopup; }); }));
    // Closes the popup, so that the click in the text is not taken by an open menu.
    s.pm.Run([&] { WinSendMsg(m->hPopupOpen, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID); });
    WaitIdle();
    // In the text the same click is the edit window's own popup.
    const POINTL inText = At(s, 0, 1, 3, 3);
    os2::pmtest::Click(inText.x, inText.y, 2);
    // The record still names the first popup until the click is served.
    EXPECT_TRUE(WaitUntil([&] {
        return s.pm.Run([&] { return m->hPopupOpen != 0 && m->hPopupOpen != m->StatusWnd->hPopup; });
    })) << "the edit window's popup opens";
    s.pm.Run([&] { WinSendMsg(m->hPopupOpen, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID); });
}

// Selects "line1" in edit window e (stream block of line 1, columns 1-5).
void SelectFirstWord(EditorSession& s, LONG e) {
    s.pm.Run([&] {
        EditCursor* cur = s.Cursor(0, e);
        OptionsOf(s.Edit(0, e)).ColumnBlocking = 0;
        // The values are column, line and offset. The end is one past the last character: column
        // 6, offset 5 for the five characters of "line1".
        cur->BlockBegin = BlockPoint{1, 1, 0};
        cur->BlockEnd = BlockPoint{6, 1, 5};
    });
}

TEST(EditorMouse, TextDraggedToAnotherWindowIsCopiedAndAMoveInsideTheWindowMovesIt) {
    MouseSession s(2);
    SelectFirstWord(s, 0);
    const std::string before0 = s.Text(0, 0), before1 = s.Text(0, 1);
    // Pressed at column 3, inside the block, so button 2 drags the text instead of marking
    // columns. Dropped in front of the third line, it gives "line1line3".
    DragWith(2, At(s, 0, 0, 0, 3), At(s, 0, 1, 2, 1));
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 1) != before1; }));
    EXPECT_EQ(s.Text(0, 0), before0) << "a copy keeps the source";
    EXPECT_NE(s.Text(0, 1).find("line1line3"), std::string::npos);
    // The drag's message must be gone from the status line as well.
    EXPECT_EQ(os2::pmtest::WindowText(s.MainAt(0)->hWndStatus).find("Drag"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(DragWorkFolder() + "/QP_DRAG.TXT")) << "the work file goes";

    // Inside its own window the plain drag moves the text.
    SelectFirstWord(s, 0);
    DragWith(2, At(s, 0, 0, 0, 3), At(s, 0, 0, 1, 1));
    ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 0) != before0; }));
    const std::string moved = s.Text(0, 0);
    EXPECT_EQ(moved.rfind(" word1 tail\r\nline1line2", 0), 0u) << moved;
}

// TMPDIR pointed at a folder of the test's own while it lives.
struct PrivateTmp {
    PrivateTmp() {
        // An array and not a literal, because mkdtemp writes the folder's name into it.
        char tmpl[] = "/tmp/qp_dragtmp_XXXXXX";
        dir = mkdtemp(tmpl);
        // Copied before setenv, which may invalidate the pointer. The flag tells an unset variable
        // from an empty one, so the destructor can restore either.
        if (const char* old = std::getenv("TMPDIR")) saved = old, hadOld = true;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    ~PrivateTmp() {
        if (hadOld) setenv("TMPDIR", saved.c_str(), 1);
        else unsetenv("TMPDIR");
        std::filesystem::remove_all(dir);
    }
    std::string dir, saved;
    bool hadOld = false;
};

TEST(EditorMouse, AnotherEditorsWorkFileIsNeitherReadNorRemovedAndOursGoesAtTheEnd) {
    // Declared before the session, so it is destroyed after it and the folder lives as long as the
    // editor.
    PrivateTmp tmp;
    const std::string user = tmp.dir + "/quillpad-" + std::to_string(getuid());
    std::filesystem::create_directory(user);
    // The mode is set explicitly because a new folder's depends on the umask, and one that others
    // can write is refused.
    chmod(user.c_str(), 0700);
    // Another editor of this user has a drag of its own under way.
    const std::string other = user + "/QP_DRAG.TXT";
    // The temporary stream closes at the end of this statement, so the contents are on disk before
    // the editor starts.
    std::ofstream(other) << "someone else's";
    {
        // The inner block ends the editor before the checks that follow it, which look at what is
        // left on disk.
        MouseSession s(2);
        SelectFirstWord(s, 0);
        const std::string before1 = s.Text(0, 1);
        DragWith(2, At(s, 0, 0, 0, 3), At(s, 0, 1, 2, 1));
        ASSERT_TRUE(WaitUntil([&] { return s.Text(0, 1) != before1; }));
        EXPECT_NE(s.Text(0, 1).find("line1line3"), std::string::npos) << s.Text(0, 1);
        EXPECT_EQ(s.Text(0, 1).find("someone"), std::string::npos);
        // The process id keeps the work files of two editors of the same user apart. The editor
        // runs inside the test's own process, so getpid names its folder.
        EXPECT_EQ(DragWorkFolder(), user + "/" + std::to_string(getpid()));
    }
    std::ifstream in(other);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
    EXPECT_FALSE(std::filesystem::exists(user + "/" + std::to_string(getpid()))) << "the editor's end removes its folder";
}

TEST(EditorMouse, ADropIntoAReadOnlyBufferInsertsNothingAndTheSourceStays) {
    MouseSession s(2);
    s.pm.Run([&] { s.Buffer(0, 1)->ReadOnly = 1; });
    SelectFirstWord(s, 0);
    const std::string before0 = s.Text(0, 0), before1 = s.Text(0, 1);
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, true);  // asks for a move
    DragWith(2, At(s, 0, 0, 0, 3), At(s, 0, 1, 2, 1));
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, false);
    // A refused drop changes nothing that could be waited for, so both texts are compared once the
    // input has been served.
    WaitIdle();
    EXPECT_EQ(s.Text(0, 1), before1);
    // A move deletes its source only after a successful insertion, otherwise the text would be
    // lost from both windows.
    EXPECT_EQ(s.Text(0, 0), before0) << "a refused drop keeps the source";
    ASSERT_TRUE(HasBlock(s.Cursor(0, 0)));
}

TEST(EditorMouse, TheWorkFolderIsTheUsersOwnAndAPlantedLinkIsNotFollowed) {
    char tmpl[] = "/tmp/qp_dragtmp_XXXXXX";
    const std::string tmp = mkdtemp(tmpl);
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv replaces the value. Afterwards the pointer only tells whether the
    // variable was set.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    const std::string victim = tmp + "/victim";
    // Someone else's folder under the expected name: a link to elsewhere.
    std::filesystem::create_directory(victim);
    std::filesystem::create_directory_symlink(victim, tmp + "/quillpad-" + std::to_string(getuid()));
    EXPECT_EQ(DragWorkFolder(), "") << "a link is not our folder";
    // Removes the link itself. The folder it points to stays for the check at the end.
    std::filesystem::remove(tmp + "/quillpad-" + std::to_string(getuid()));
    // A folder others may write is refused too.
    std::filesystem::create_directory(tmp + "/quillpad-" + std::to_string(getuid()));
    // Set with chmod because the umask would take the write bits away from a newly created folder.
    chmod((tmp + "/quillpad-" + std::to_string(getuid())).c_str(), 0777);
    EXPECT_EQ(DragWorkFolder(), "");
    std::filesystem::remove(tmp + "/quillpad-" + std::to_string(getuid()));
    // With nothing in the way the folder is made by the call itself.
    const std::string made = DragWorkFolder();
    ASSERT_FALSE(made.empty());
    struct stat st {};
    // lstat does not follow a link, so the mode read belongs to the entry under that very name.
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Nothing may have been created through the link while it stood there.
    EXPECT_TRUE(std::filesystem::is_empty(victim));
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    std::filesystem::remove_all(tmp);
}

}  // namespace
