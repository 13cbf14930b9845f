// The directory panes over real folders: national sizes, dates and times, a
// filter, the menu of the exports present, the messages that move a pane,
// selections by mouse and the tree searches.
#include "tests/host/HostWindows.h"
#include "host/MenuTable.h"
#include "os2/doscalls.h"
#include "os2/prf.h"
#include <algorithm>
#include <sys/time.h>
#include <thread>

using hosttest::HostWindows;
using hosttest::WriteFile;
using namespace host;

namespace {

// Runs the directory panes over a small tree of real files and compares records, status texts,
// shared blocks and dialogs with what lies on disk. SetTime() gives a file a fixed local time, and
// the Panes fixture writes files of known sizes before a test calls Start(); tests that need more
// files or folders make them before Start() too. Windows are then worked through pm.Run, or by
// posted messages and injected input followed by WaitUntil or WaitIdle. A posted message carries
// bare pointers, so the strings and blocks it names have to outlive its handling.
void SetTime(const std::string& path, int year, int month, int day, int hour, int minute) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0, so July 1996 is stored as 96 and 6.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    // With -1 mktime works out itself whether summer time held on that date. A fixed 0 could move
    // 13:05 in July to 14:05 in zones that have it.
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    struct timeval tv[2] = {{when, 0}, {when, 0}};
    utimes(path.c_str(), tv);
}

struct Panes : HostWindows {
    void SetUp() override {
        // The base set-up has to run first, because the files below are written into the tree
        // folder it provides.
        HostWindows::SetUp();
        // The sizes add up to known totals: 1,234,567 + 10 = 1,234,577 for the top folder, where
        // the 5 bytes in Sub do not count.
        WriteFile(tree + "/notes.txt", 1234567);
        WriteFile(tree + "/data.bin", 10);
        WriteFile(tree + "/Sub/inner.txt", 5);
        SetTime(tree + "/notes.txt", 1996, 7, 4, 13, 5);
    }
    // Looks a record up by its bare file name in the given pane's container. The result points at
    // the container's own record and is null when no name matches, so callers check it before
    // reading fields.
    FileRecord* Record(int pane, const std::string& name) {
        return pm.Run([&] { return app->core.GetRecord(Pane(pane).files, name.c_str()); });
    }
};

}  // namespace

TEST_F(Panes, FilesShowWithNationalSizesDatesAndTimes) {
    Start();
    EXPECT_EQ(Pane().folder, DriveFormOf(tree));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"data.bin", "notes.txt"}));  // folders stay in the tree
    FileRecord* rec = Record(0, "notes.txt");
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->szSize, "1,234,567");
    EXPECT_STREQ(rec->szDate, "7/4/1996");
    // 13:05 from the set-up appears on the twelve-hour clock as 1:05 PM.
    EXPECT_STREQ(rec->szTime, "1:05 PM");
    EXPECT_STREQ(rec->szName, (DriveFormOf(tree) + "\\notes.txt").c_str());
    EXPECT_EQ(rec->date.year, 1996);
    EXPECT_EQ(Status(), "2 files - 1,234,577 bytes");
    EXPECT_EQ(Pane().data.ulFiles, 2u);
    EXPECT_EQ(Pane().data.ulBytes, 1234577u);
}

TEST_F(Panes, TheFilterShowsOnlyWhatPasses) {
    HostOptions o;
    // The pattern is in capitals and the file name in small letters, so a match also shows that
    // case is ignored.
    o.filter = "*.TXT";
    Start(o);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"notes.txt"}));
    EXPECT_NE(Status().find("Filter: *.TXT"), std::string::npos) << Status();
    // This filter goes by size: 1,234,567 bytes pass and the 10 bytes of data.bin do not.
    pm.Run([&] { Pane().SetFilter(">100"); });
    EXPECT_EQ(Listed(), (std::vector<std::string>{"notes.txt"}));
    pm.Run([&] { Pane().SetFilter(""); });
    EXPECT_EQ(Listed().size(), 2u);
}

TEST_F(Panes, ABadFilterIsRefusedWithAMessage) {
    HostOptions o;
    // An operator with no value after it cannot be used. The program still starts, with an empty
    // filter and both files listed.
    o.filter = ">=";
    Start(o);
    EXPECT_EQ(Pane().filter, "");
    EXPECT_EQ(Listed().size(), 2u);
    EXPECT_NE(MsgLine().find("compares with nothing"), std::string::npos) << MsgLine();
}

TEST_F(Panes, GoToFolderMessageMovesThePane) {
    Start();
    static std::string target;  // lives while the posted message is on its way
    target = DriveFormOf(tree + "/Sub");
    WinPostMsg(Pane(1).object, kWmGoToFolder, MPFROMP(&Pane(1).data), MPFROMP(target.c_str()));
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return Pane(1).folder == target; }));
    EXPECT_EQ(Listed(1), (std::vector<std::string>{"inner.txt"}));
    // A stranger's window data and a target that is no folder change nothing.
    DirWndData stranger{};
    // The block stands on this test's stack. That holds because the window takes its posted
    // messages in order, and the wait below ends only after the later one has been answered.
    WinPostMsg(Pane(1).object, kWmGoToFolder, MPFROMP(&stranger), MPFROMP(target.c_str()));
    static std::string file;
    file = DriveFormOf(tree + "/notes.txt");
    WinPostMsg(Pane(1).object, kWmGoToFolder, MPFROMP(&Pane(1).data), MPFROMP(file.c_str()));
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return MsgLine().find("Not a folder") != std::string::npos; }));
    EXPECT_EQ(Pane(1).folder, target);
}

TEST_F(Panes, ShowFileMessageSelectsTheFile) {
    HostOptions o;
    // The pane starts outside the file's folder, so the message has to change the folder as well
    // as select the file.
    o.dir = dir;
    Start(o);
    static std::string target;
    target = tree + "/notes.txt";
    WinPostMsg(app->main.object, kWmShowFile, MPFROMP(target.c_str()), MPVOID);
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return Pane().folder == DriveFormOf(tree); }));
    // The folder name is set before the selection is known to be in place, so the current file is
    // read after a second wait.
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(pm.Run([&] { return Pane().CurrentFile(); }), DriveFormOf(target));
    FileRecord* first = pm.Run([&] { return app->core.GetSelectedRecords(&Pane().data); });
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->pszName, "notes.txt");
    static std::string missing;
    missing = tree + "/no-such-file";
    WinPostMsg(app->main.object, kWmShowFile, MPFROMP(missing.c_str()), MPVOID);
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return MsgLine().find("Not a file") != std::string::npos; }));
}

TEST_F(Panes, TheMenuHoldsOnlyItemsWhoseExportsResolve) {
    Start();
    // Walks the pull-downs of the menu bar and puts the menu id before each text, as in
    // "2000:~Edit", so equal texts in two menus stay apart.
    auto items = pm.Run([&] {
        std::vector<std::string> out;
        HWND bar = app->main.menu;
        SHORT pulls = SHORT(SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < pulls; ++i) {
            // MM_QUERYITEM wants an item id, not a position, so each position is turned into its
            // id first.
            USHORT id = SHORT1FROMMR(WinSendMsg(bar, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
            MENUITEM mi{};
            WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
            for (const std::string& text : os2::pmtest::MenuTexts(mi.hwndSubMenu)) out.push_back(std::to_string(id) + ":" + text);
        }
        return out;
    });
    // The editor, the connections monitor, file information and printing
    // are built beside the program.
    EXPECT_EQ(items, (std::vector<std::string>{"2000:~Edit", "2000:~View", "2000:File ~information...", "2000:E~As...", "2000:~Print...", "2000:Filte~r...", "2000:~Size",
                                                "2000:E~xit", "2100:FTP ~Connections...", "2200:Help ~index",
                                                "2200:~About..."}));
    // Checks the table both ways: an entry that is available must be in the menu, and one that is
    // not must be absent.
    for (size_t i = 0; i < kMenuEntryCount; ++i) {
        const MenuEntry& e = kMenuEntries[i];
        bool shown = std::find(items.begin(), items.end(), std::to_string(e.menu) + ":" + e.text) != items.end();
        EXPECT_EQ(shown, MenuEntryAvailable(e)) << e.text;
    }
}

TEST_F(Panes, ThreeFilesSelectedByMouseChainThroughTheirRecords) {
    for (const char* n : {"k1.txt", "k2.txt", "k3.txt"}) WriteFile(tree + "/" + n, 3);
    Start();
    // Asks the container where a record's text is drawn, in the container's own coordinates, so
    // that a click can be aimed at the name itself.
    auto rectOf = [&](const char* name) {
        return pm.Run([&] {
            QUERYRECORDRECT q{sizeof q, reinterpret_cast<PRECORDCORE>(app->core.GetRecord(Pane().files, name)), FALSE, CMA_TEXT};
            RECTL r{};
            WinSendMsg(Pane().files, CM_QUERYRECORDRECT, MPFROMP(&r), MPFROMP(&q));
            return r;
        });
    };
    RECTL first = rectOf("k1.txt"), third = rectOf("k3.txt");
    // The point lies 5 pixels inside the text and half way up: a row from 100 to 116 is clicked at
    // 108.
    os2::pmtest::ClickWindow(Pane().files, first.xLeft + 5, (first.yBottom + first.yTop) / 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, true);
    // The plain click marks k1.txt, and the click with Shift extends the selection to k3.txt,
    // which takes in k2.txt between them.
    os2::pmtest::ClickWindow(Pane().files, third.xLeft + 5, (third.yBottom + third.yTop) / 2);
    ASSERT_TRUE(os2::pmtest::WaitIdle());  // the click is read while Shift is down
    os2::pm::InjectKey(VK_SHIFT, 0, 0x2a, false);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    std::vector<std::string> chain = pm.Run([&] {
        std::vector<std::string> names;
        // GetSelectedRecords gives the first selected record; the others follow through
        // preccNextRecord until a null link ends the chain.
        for (FileRecord* r = app->core.GetSelectedRecords(&Pane().data); r;
             r = reinterpret_cast<FileRecord*>(r->core.preccNextRecord))
            names.push_back(r->pszName);
        return names;
    });
    EXPECT_EQ(chain, (std::vector<std::string>{"k1.txt", "k2.txt", "k3.txt"}));
    EXPECT_EQ(Pane().selection.cRecords, 3u);
    // The block holds a reference and not a pointer, so TwBlockPtr has to turn it back before it
    // can be compared with a record.
    EXPECT_EQ(app->core.TwBlockPtr(Pane().data.refFirstSel), Record(0, "k1.txt"));
    EXPECT_EQ(Pane().selection.refFirst, Pane().data.refFirstSel);
}

TEST_F(Panes, NothingSelectedGivesNoRecordAndACountOfZero) {
    Start();
    pm.Run([&] {
        // Whatever the start left selected is unmarked first, since the case needs an empty
        // selection.
        for (FileRecord* r = app->core.GetSelectedRecords(&Pane().data); r;
             r = reinterpret_cast<FileRecord*>(r->core.preccNextRecord))
            WinSendMsg(Pane().files, CM_SETRECORDEMPHASIS, MPFROMP(r), MPFROM2SHORT(FALSE, CRA_SELECTED));
    });
    EXPECT_EQ(pm.Run([&] { return app->core.GetSelectedRecords(&Pane().data); }), nullptr);
    EXPECT_EQ(Pane().selection.cRecords, 0u);
}

TEST_F(Panes, TreeAndFileSearches) {
    Start();
    std::string root = DriveFormOf(tree);
    pm.Run([&] {
        CoreModule& core = app->core;
        TreeRecord* rec = core.SearchTree(Pane().tree, root.c_str());
        // An ASSERT inside a lambda leaves that lambda alone, but this one holds the whole test
        // body after Start(), so nothing below runs on a null record.
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(std::string(rec->szPath), root);
        std::string lower = root;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(core.SearchTree(Pane().tree, lower.c_str()), rec);  // any case
        EXPECT_EQ(core.SearchTree(Pane().tree, "C:"), nullptr);        // two characters
        EXPECT_EQ(core.SearchTree(Pane().tree, "NOSLASH"), nullptr);   // no backslash
        TreeRecord* drive = core.SearchTree(Pane().tree, "C:\\");
        ASSERT_NE(drive, nullptr);
        // A drive's record is a root of the tree and so has no parent.
        EXPECT_EQ(drive->parent, nullptr);
        // The part after the last backslash is what counts, in any case: C:\DIR is not the pane's
        // folder, yet notes.txt is found.
        EXPECT_STREQ(core.GetFileRecord(Pane().files, "C:\\DIR\\NOTES.TXT")->pszName, "notes.txt");
        EXPECT_STREQ(core.GetFileRecord(Pane().files, "NOTES.TXT")->pszName, "notes.txt");
        // Nothing follows the last backslash, so there is no name to look for.
        EXPECT_EQ(core.GetFileRecord(Pane().files, "C:\\DIR\\"), nullptr);
        EXPECT_EQ(core.GetRecord(Pane().files, ""), nullptr);
        EXPECT_EQ(core.GetRecord(Pane().files, "notes"), nullptr);  // a prefix is not the name
    });
}

TEST_F(Panes, SearchTreeGivesUpWhenTheSearchMutexStaysBusy) {
    Start();
    HMTX mutex = app->blocks.app->hmtxTreeSearch;
    std::atomic<bool> held{false}, release{false};
    // The mutex needs an owner on another thread, because a thread that already owns a mutex
    // semaphore may request it again without waiting.
    std::thread holder([&] {
        DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
        // Set after the request has returned, so a true value tells the test that the mutex is
        // really held.
        held = true;
        while (!release) DosSleep(5);
        DosReleaseMutexSem(mutex);
    });
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return held.load(); }));
    std::string root = DriveFormOf(tree);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pm.Run([&] { return app->core.SearchTree(Pane().tree, root.c_str()); }), nullptr);
    // A search that gave up at once would fail here; it has to wait at least 4.9 seconds before it
    // returns null.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
    // The holder loops until this is set, so it must come before join(), which would otherwise
    // never return.
    release = true;
    holder.join();
    // After the join the mutex is free, and the same search finds its record, so the null above
    // came from the wait and not from the path.
    EXPECT_NE(pm.Run([&] { return app->core.SearchTree(Pane().tree, root.c_str()); }), nullptr);  // released
}

TEST_F(Panes, SelectingADeepFolderScrollsItIntoTheTree) {
    // Sixty folders, f100 to f159, make the tree longer than its view, and three digits in each
    // name keep the order by name the same as by number.
    for (int i = 0; i < 60; ++i) std::filesystem::create_directories(tree + "/f" + std::to_string(100 + i));
    std::filesystem::create_directories(tree + "/f159/deep");
    HostOptions o;
    // The start folder lies under the last of the sixty, so the tree has to open that branch as
    // well as scroll to it.
    o.dir = tree + "/f159/deep";
    Start(o);
    auto [rec, view] = pm.Run([&] {
        TreeRecord* r = app->core.SearchTree(Pane().tree, DriveFormOf(tree + "/f159/deep").c_str());
        QUERYRECORDRECT q{sizeof q, reinterpret_cast<PRECORDCORE>(r), FALSE, CMA_TEXT};
        RECTL rr{}, vv{};
        WinSendMsg(Pane().tree, CM_QUERYRECORDRECT, MPFROMP(&rr), MPFROMP(&q));
        // CMA_WINDOW asks for the view in window coordinates, the same as the record's rectangle,
        // so the two can be compared directly.
        WinSendMsg(Pane().tree, CM_QUERYVIEWPORTRECT, MPFROMP(&vv), MPFROM2SHORT(CMA_WINDOW, FALSE));
        return std::pair{rr, vv};
    });
    // It was far below the view; now the whole row shows (two rows below the
    // top, or as near as the end of the tree lets it come).
    EXPECT_GE(rec.yBottom, view.yBottom);
    // The row's own height is the unit, and y grows upwards. With rows 16 high and the view's top
    // at 400, the row's top may be at most 368.
    EXPECT_LE(rec.yTop, view.yTop - 2 * (rec.yTop - rec.yBottom));
}

TEST_F(Panes, TheFileMenuDialogsOpenOnTheCurrentFileAndTheViewerFollowsTheCursor) {
    Start();
    // The menu commands below work on the pane's current file, so one is selected before they are
    // issued.
    ASSERT_TRUE(pm.Run([&] { return Pane().SelectFile("notes.txt"); }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] { app->Command(kCmdEAs); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND viewer = app->blocks.wnd->hwndEAViewer;
    ASSERT_NE(viewer, 0u);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(viewer, FID_TITLEBAR)), "EA View - " + DriveFormOf(tree + "/notes.txt"));
    // No command is sent to the viewer this time; moving the selection alone has to change the
    // file in its title.
    ASSERT_TRUE(pm.Run([&] { return Pane().SelectFile("data.bin"); }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(viewer, FID_TITLEBAR)), "EA View - " + DriveFormOf(tree + "/data.bin"));
    pm.Run([&] { app->Command(kCmdFileInfo); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND info = app->blocks.wnd->hwndFileInfo;
    ASSERT_NE(info, 0u);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(info, 27004)), DriveFormOf(tree + "/data.bin"));
    // Both cancels are sent and not posted, so the handles can be checked for zero as soon as the
    // call returns.
    pm.Run([&] {
        WinSendMsg(info, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
        WinSendMsg(viewer, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
    });
    EXPECT_EQ(app->blocks.wnd->hwndFileInfo, 0u);
    EXPECT_EQ(app->blocks.wnd->hwndEAViewer, 0u);
}

namespace {

// The editor's File information and EAs menu items open TARNCORE's dialogs
// on the buffer's file; the file manager's own File information then takes
// the place of the editor's dialog.
TEST_F(Panes, FileInformationAndEAsOpenFromAnEditWindow) {
    Start();
    const std::string file = tree + "/notes.txt";
    // The editor's thread ends with the test: the other tests of the
    // process wait for an idle desktop.
    struct EditorEnd {
        HostWindows& t;
        // A destructor does this because a failed ASSERT returns from the test early, and the
        // editor must be stopped on that path too.
        ~EditorEnd() { t.pm.Run([&] { t.app->editor.Stop(); }); }
    } end{*this};
    ASSERT_TRUE(pm.Run([&] { return app->editor.Start(app->blocks) && app->editor.OpenFiles({file}); }));
    TWData* tw = app->blocks.tw.get();
    WndData* wnd = app->blocks.wnd.get();
    // The editor's autosave keeps its thread busy: no waiting for idle here.
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return tw->hwndMainFrames[0] != 0 && tw->hwndEditClients[0] != 0; }));
    HWND client = WinWindowFromID(tw->hwndMainFrames[0], FID_CLIENT);
    // The command is posted to the client of the first edit window as if picked from its menu, so
    // the test has to wait for the result to show up in the slot.
    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(1312), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] { return tw->hwndFileInfo[0] != 0; }));
    HWND info = wnd->hwndFileInfo;
    // The one dialog is recorded twice, in the edit window's slot and in the field shared with the
    // file manager.
    ASSERT_EQ(tw->hwndFileInfo[0], info);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(info, 27004)), DriveFormOf(file));
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(info, 27054)), "Save Changes");
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(info, 27054)));
    // The link counts from one: slot 0 is stored as 1, which leaves 0 to mean that no edit window
    // is tied to the dialog, as checked further down.
    EXPECT_EQ(tw->FileInfoLink, 1u);

    WinPostMsg(client, WM_COMMAND, MPFROMSHORT(1319), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    // The handle alone is not enough, since the title may be filled in after it is set. The &&
    // keeps the title from being asked for while there is no viewer.
    ASSERT_TRUE(os2::pmtest::WaitUntil([&] {
        return wnd->hwndEAViewer != 0 &&
               os2::pmtest::WindowText(WinWindowFromID(wnd->hwndEAViewer, FID_TITLEBAR)) == "EA View - " + DriveFormOf(file);
    }));

    ASSERT_TRUE(pm.Run([&] { return Pane().SelectFile("data.bin"); }));
    pm.Run([&] { app->Command(kCmdFileInfo); });
    // The handle is read again because the file manager's dialog has replaced the editor's, and
    // info no longer stands for the current one.
    HWND own = wnd->hwndFileInfo;
    ASSERT_NE(own, 0u);
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(own, 27004)), DriveFormOf(tree + "/data.bin"));
    // The button's text tells the two dialogs apart: "Save Changes" belongs to the editor's and
    // "Save Info" to the file manager's.
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(own, 27054)), "Save Info");
    EXPECT_EQ(tw->FileInfoLink, 0u);
    EXPECT_EQ(tw->hwndFileInfo[0], 0u) << "the edit window's slot went with its dialog";
    pm.Run([&] { WinSendMsg(own, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
}

}  // namespace

namespace {

// A folder typed into the file information dialog's path and entered
// becomes the pane's folder, selected in its tree, whether the tree had
// read its branch or not; the dialog names the file system the folder
// lies on.
TEST_F(Panes, EnterInTheFileInformationPathSelectsTheFolderInTheTree) {
    std::filesystem::create_directories(tree + "/Sub/deeper/deepest");
    // mkdtemp writes the folder's final name over the six X characters, so this has to be a
    // writable array and not a pointer to a literal.
    char shmTemplate[] = "/dev/shm/tarnhost-fs-XXXXXX";
    ASSERT_NE(mkdtemp(shmTemplate), nullptr);
    const std::string shm = shmTemplate;
    Start();
    ASSERT_TRUE(pm.Run([&] { return app->OpenFileInfo(tree + "/notes.txt"); }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND info = app->blocks.wnd->hwndFileInfo;
    ASSERT_NE(info, 0u);
    // Puts the path and the focus in place through pm.Run, then presses the key from outside it,
    // so that Enter arrives as ordinary input at the focused field.
    auto enter = [&](const std::string& path) {
        pm.Run([&] {
            WinSetDlgItemText(info, 27004, path.c_str());
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(info, 27004));
        });
        os2::pmtest::PressKey(VK_NEWLINE);
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    };
    auto selectedInTree = [&] {
        return pm.Run([&] {
            auto* rec = static_cast<TreeRecord*>(PVOIDFROMMR(
                WinSendMsg(Pane().tree, CM_QUERYRECORDEMPHASIS, MPFROMLONG(CMA_FIRST), MPFROMSHORT(CRA_SELECTED))));
            // The query answers null when nothing is selected and -1 on an error. Both become an
            // empty string, which matches no folder.
            return rec && rec != reinterpret_cast<TreeRecord*>(-1) ? std::string(rec->szPath) : std::string();
        });
    };
    // The cases go from a direct child to a folder two levels below it, and then to one outside
    // the tree. The shared memory folder comes last because the file system name is read after the
    // loop.
    for (const std::string& folder : {tree + "/Sub", tree + "/Sub/deeper/deepest", shm}) {
        const std::string shown = DriveFormOf(folder);
        enter(shown);
        EXPECT_EQ(Pane().folder, shown);
        EXPECT_EQ(selectedInTree(), shown);
        EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(info, 27004)), shown);
    }
    EXPECT_EQ(os2::pmtest::WindowText(WinWindowFromID(info, 27052)), "TMPFS");
    pm.Run([&] { WinSendMsg(info, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
    // This folder lies outside the fixture's own folders, so the test removes it itself.
    std::filesystem::remove_all(shm);
}

}  // namespace

namespace {

// Properties asks the desktop's file manager for its properties window
// (a stand-in gdbus first on PATH answers here); where the desktop has
// none, the pane shows the file selected in its folder and says why.
TEST_F(Panes, PropertiesShowsTheFileInThePaneWhereTheDesktopHasNoWindowForIt) {
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    // Writes a script that adds a line to the calls file on each run and ends with the given exit
    // code. Calling it again replaces the script but keeps the lines counted so far.
    auto fakeBus = [&](int exitCode) {
        std::ofstream(bin + "/gdbus") << "#!/bin/sh\necho called >> \"" << bin << "/calls\"\nexit " << exitCode << "\n";
        std::filesystem::permissions(bin + "/gdbus", std::filesystem::perms::owner_all);
    };
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder goes in front of the old path, so this gdbus is found before an installed one.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    fakeBus(1);
    Start();
    const std::string file = tree + "/Sub/inner.txt";
    ASSERT_TRUE(pm.Run([&] { return app->OpenFileInfo(file); }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    HWND info = app->blocks.wnd->hwndFileInfo;
    ASSERT_NE(info, 0u);
    // Sends the dialog the command of its Properties button, then waits, because the answer may
    // still move the pane afterwards.
    auto press = [&] {
        pm.Run([&] { WinSendMsg(info, WM_COMMAND, MPFROMSHORT(27058), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); });
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    };
    press();
    EXPECT_EQ(Pane().folder, DriveFormOf(tree + "/Sub"));
    EXPECT_EQ(pm.Run([&] { return Pane().CurrentFile(); }), DriveFormOf(file));
    EXPECT_NE(MsgLine().find("no properties window"), std::string::npos) << MsgLine();

    fakeBus(0);  // the desktop took the request: the pane stays where it is
    // The first press left the pane in Sub. Moving it back to the top folder makes a second,
    // unwanted jump visible.
    ASSERT_TRUE(pm.Run([&] { std::string error;
        return Pane().GoTo(DriveFormOf(tree), &error); }));
    press();
    EXPECT_EQ(Pane().folder, DriveFormOf(tree));
    std::ifstream calls(bin + "/calls");
    std::string line;
    int n = 0;
    while (std::getline(calls, line)) ++n;
    // Two presses must leave two lines. The second line proves that the desktop was asked again,
    // so the pane stayed put because of the answer.
    EXPECT_EQ(n, 2);
    // The environment belongs to the whole process, so the old path is put back for the tests that
    // run after this one.
    setenv("PATH", oldPath.c_str(), 1);
    pm.Run([&] { WinSendMsg(info, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
}

}  // namespace
