// The standard file dialog on a temporary directory: a name typed or
// picked from the list, multiple selection, name and type filters, cancel,
// moving between directories, and a program's dialog procedure in front.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/DriveTable.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using os2::pmtest::PressKey;
using os2::pmtest::TypeText;
using os2::pmtest::WaitIdle;

// Drives the standard file dialog as a user would, with keys and list messages, and checks the
// FILEDLG record it fills in. The fixture creates a few files in a temporary directory, and Show
// runs the modal dialog from a helper thread so that the test thread stays free to act on it.
// Window queries go through the PM thread, while ProgramDlgProc records in a shared Log what the
// dialog sends it. A test sets up the record, calls Show, acts, and calls Finish before it reads
// the final result.
LONG Send(HWND h, ULONG msg, MPARAM mp1 = MPVOID, MPARAM mp2 = MPVOID) { return LONG(LONGFROMMR(WinSendMsg(h, msg, mp1, mp2))); }

HWND ShownFileDialog() {
    // Starts at the focus window and climbs through the parents, because the focus normally rests
    // on a control inside the dialog. The result is 0 when no visible window with one of the two
    // ids lies on that path.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    for (HWND h = focus; h && h != HWND_DESKTOP; h = WinQueryWindow(h, QW_PARENT))
        if ((WinQueryWindowUShort(h, QWS_ID) == DID_FILE_DIALOG || WinQueryWindowUShort(h, QWS_ID) == 700) && WinIsWindowVisible(h))
            return h;  // the standard dialog or the custom one
    return 0;
}

// What a program's dialog procedure saw.
struct Log {
    // Guards events, which the dialog procedure appends to on the PM thread while the test thread
    // searches it.
    std::mutex m;
    std::vector<std::string> events;
    PFILEDLG userWord = nullptr;
    // How many FDM_VALIDATE messages are still to be refused; ProgramDlgProc counts it down to
    // zero and then lets names through.
    int rejectValidations = 0;
    std::string hiddenName;
    void Add(std::string e) { std::lock_guard<std::mutex> g(m); events.push_back(std::move(e)); }
    bool Has(const std::string& e) {
        std::lock_guard<std::mutex> g(m);
        for (auto& x : events)
            if (x == e) return true;
        return false;
    }
};
// The dialog procedure receives no pointer to the fixture, so both reach the log through this one
// static object. It outlives a single test, which is why SetUp clears the events and the answers
// left by the test before.
Log& TheLog() {
    static Log log;
    return log;
}

// Logs the messages of interest and hands them on to WinDefFileDlgProc, which does the real work.
// It returns early only to hide a file, refuse a name or answer an error.
MRESULT EXPENTRY ProgramDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Log& log = TheLog();
    switch (msg) {
    case WM_INITDLG:
        // Read before the default procedure has seen WM_INITDLG, so the pointer must already be in
        // the window word by then.
        log.userWord = static_cast<PFILEDLG>(WinQueryWindowPtr(hwnd, QWL_USER));
        log.Add("init");
        break;
    case FDM_FILTER:
        log.Add(std::string("filter ") + static_cast<const char*>(mp1));
        if (log.hiddenName == static_cast<const char*>(mp1)) return MRFROMLONG(FALSE);
        break;
    case FDM_VALIDATE:
        log.Add(std::string("validate ") + static_cast<const char*>(mp1));
        if (log.rejectValidations > 0) { --log.rejectValidations; return MRFROMLONG(FALSE); }
        break;
    case FDM_ERROR:
        log.Add("error " + std::to_string(LONGFROMMP(mp1)));
        return MRFROMLONG(MBID_OK);  // no message box in a headless test
    default: break;
    }
    return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/filedlg_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        for (const char* f : {"a.txt", "b.txt", "c.doc", "sub/inner.txt"}) {
            // The parent must exist before the stream opens; for "sub/inner.txt" this makes the
            // directory sub, for the others it changes nothing.
            fs::create_directories((root_ / f).parent_path());
            std::ofstream(root_ / f) << f;
        }
        // The dialog works with drive paths and std::filesystem with Linux paths, so the fixture
        // keeps both names of the same directory.
        drivePath_ = os2::DrivePathOf(root_.string());
        ASSERT_FALSE(drivePath_.empty());
        {
            std::lock_guard<std::mutex> g(TheLog().m);
            TheLog().events.clear();
        }
        TheLog().rejectValidations = 0;
        TheLog().hiddenName.clear();
        fd_.cbSize = sizeof(fd_);
        fd_.fl = FDS_OPEN_DIALOG | FDS_CENTER;
        fd_.pfnDlgProc = ProgramDlgProc;
        Start(drivePath_ + "\\*");
    }
    void TearDown() override {
        // A failed assertion can leave a test with the dialog still open. Cancelling it ends the
        // modal run, so the join returns; destroying a thread that is still joinable would end the
        // whole test program.
        if (asker_.joinable()) {
            pm_.Run([] { if (HWND d = ShownFileDialog()) WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); });
            asker_.join();
        }
        // The name list belongs to the caller once the dialog has returned. A test that frees it
        // itself must reset the pointer to null, or it would be freed twice.
        if (fd_.papszFQFilename) WinFreeFileDlgList(fd_.papszFQFilename);
        fs::remove_all(root_);
    }
    // strncpy fills the rest of the copied range with zeros, so nothing of a longer name from an
    // earlier run remains behind a shorter one.
    void Start(const std::string& fullFile) { std::strncpy(fd_.szFullFile, fullFile.c_str(), CCHMAXPATH - 1); }
    // Shows the dialog on the PM thread (a modal run inside a job) and waits until it has the focus.
    HWND Show() {
        // Run returns only when WinFileDlg does. Called directly, it would block the test thread,
        // and nobody could press the keys that close the dialog.
        asker_ = std::thread([&] { ran_ = pm_.Run([&] { return WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd_); }); });
        EXPECT_TRUE(os2::pmtest::WaitUntil([] { return ShownFileDialog() != 0; }));
        EXPECT_TRUE(WaitIdle());
        return ShownFileDialog();
    }
    void Finish() {
        // The join makes ran_ and the results in fd_ complete and readable by the test thread.
        // Call it only after something that closes the dialog, since it waits without a limit.
        asker_.join();
        EXPECT_NE(ran_, HWND(0));
    }
    std::vector<std::string> Items(HWND dlg, USHORT id) {
        // Runs as a job on the PM thread while the modal dialog is up there, so the dialog's own
        // message loop has to serve it.
        return pm_.Run([&] {
            std::vector<std::string> out;
            HWND list = WinWindowFromID(dlg, id);
            for (LONG i = 0, n = Send(list, LM_QUERYITEMCOUNT); i < n; ++i) {
                char buf[CCHMAXPATH];
                // The first parameter packs the item index and the buffer size, the second is the
                // buffer that receives the text.
                Send(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(buf)), buf);
                out.push_back(buf);
            }
            return out;
        });
    }
    LONG IndexOf(HWND dlg, const char* name) {
        // Searches from the top of the list. A negative answer means that no item was found, which
        // Select reports as a failure.
        return pm_.Run([&] { return Send(WinWindowFromID(dlg, DID_FILES_LB), LM_SEARCHSTRING, MPFROM2SHORT(0, LIT_FIRST), const_cast<char*>(name)); });
    }
    void Select(HWND dlg, const char* name) {
        LONG i = IndexOf(dlg, name);
        ASSERT_GE(i, 0) << name;
        pm_.Run([&] { Send(WinWindowFromID(dlg, DID_FILES_LB), LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE)); });
    }
    std::string Entry(HWND dlg) { return pm_.Run([&] { return os2::pmtest::WindowText(WinWindowFromID(dlg, DID_FILENAME_ED)); }); }
    // Replaces the text of the control that has the focus and confirms it with Enter. The 40
    // backspaces start from the end, so an entry of more than 40 characters would keep its
    // beginning in front of the new text.
    void TypeIntoEntry(const std::string& text) {
        PressKey(VK_END);
        for (int i = 0; i < 40; ++i) PressKey(VK_BACKSPACE);
        TypeText(text);
        PressKey(VK_ENTER);
        ASSERT_TRUE(WaitIdle());
    }

    // Members are destroyed in reverse order, so the PM thread declared first outlives the record
    // and the helper thread that use it.
    os2::pmtest::PmThread pm_;
    fs::path root_;
    std::string drivePath_;
    FILEDLG fd_{};
    std::thread asker_;
    HWND ran_ = 0;
};

TEST_F(FileDialog, TypedNameIsChosen) {
    HWND dlg = Show();
    ASSERT_NE(dlg, HWND(0));
    // The file list shows files only; the directory sub does not appear in it.
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    EXPECT_EQ(TheLog().userWord, &fd_) << "QWL_USER holds the record before WM_INITDLG reaches the program";
    TypeIntoEntry("b.txt");
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_OK);
    // lSRC tells where the name came from: FDS_EFSELECTION for the entry field, FDS_LBSELECTION
    // for the list box.
    EXPECT_EQ(fd_.lSRC, FDS_EFSELECTION);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\b.txt");
    EXPECT_EQ(fd_.ulFQFCount, 1u);
    EXPECT_TRUE(TheLog().Has("validate " + drivePath_ + "\\b.txt"));
}

TEST_F(FileDialog, TypedPathsOfEveryFormAreChosen) {
    struct Case { std::string typed, chosen; };
    // The different spellings must all come back as a full drive path. substr(2) drops the drive
    // letter and the colon, so a path such as "X:\dir" becomes "\dir", which is taken from the
    // root of the drive.
    const Case cases[] = {
        {drivePath_ + "\\sub\\inner.txt", drivePath_ + "\\sub\\inner.txt"},    // a full drive path
        {(root_ / "sub" / "inner.txt").string(), drivePath_ + "\\sub\\inner.txt"},  // a Linux path
        {"sub\\..\\a.txt", drivePath_ + "\\a.txt"},                                // relative, with ..
        {drivePath_.substr(2) + "\\c.doc", drivePath_ + "\\c.doc"},                  // from the drive's root
    };
    for (const auto& c : cases) {
        HWND dlg = Show();
        ASSERT_NE(dlg, HWND(0));
        TypeIntoEntry(c.typed);
        Finish();
        EXPECT_EQ(fd_.lReturn, DID_OK) << c.typed;
        EXPECT_EQ(std::string(fd_.szFullFile), c.chosen) << c.typed;
        // The dialog has put the chosen name into szFullFile, so the pattern is restored before
        // the record is used again.
        Start(drivePath_ + "\\*");
    }
}

TEST_F(FileDialog, ListSelectionFillsTheEntryFieldAndIsChosen) {
    HWND dlg = Show();
    Select(dlg, "c.doc");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Entry(dlg), "c.doc");
    PressKey(VK_ENTER);
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_OK);
    EXPECT_EQ(fd_.lSRC, FDS_LBSELECTION);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\c.doc");
}

TEST_F(FileDialog, MultipleSelectionHandsBackEveryName) {
    fd_.fl |= FDS_MULTIPLESEL;
    HWND dlg = Show();
    Select(dlg, "a.txt");
    Select(dlg, "c.doc");
    ASSERT_TRUE(WaitIdle());
    PressKey(VK_ENTER);
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_OK);
    ASSERT_EQ(fd_.ulFQFCount, 2u);
    ASSERT_NE(fd_.papszFQFilename, nullptr);
    // papszFQFilename points to the array of names, hence the one dereference. The array ends with
    // a null pointer: two names at 0 and 1, null at 2. szFullFile repeats the first name.
    PSZ* names = *fd_.papszFQFilename;
    EXPECT_EQ(std::string(names[0]), drivePath_ + "\\a.txt");
    EXPECT_EQ(std::string(names[1]), drivePath_ + "\\c.doc");
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\a.txt");
}

// An open dialog takes a name that does not exist yet (a Save As runs one),
// with or without multiple selection; a typed name wins over the list.
TEST_F(FileDialog, OpenModeTakesATypedNewName) {
    for (ULONG extra : {ULONG(0), ULONG(FDS_MULTIPLESEL)}) {
        fd_.fl = FDS_OPEN_DIALOG | FDS_CENTER | extra;
        HWND dlg = Show();
        ASSERT_NE(dlg, HWND(0));
        // Selecting an item puts a competing name in place, so the result shows that the text
        // typed afterwards wins.
        Select(dlg, "a.txt");
        ASSERT_TRUE(WaitIdle());
        TypeIntoEntry("brand new.txt");
        Finish();
        EXPECT_EQ(fd_.lReturn, DID_OK) << extra;
        EXPECT_EQ(fd_.lSRC, FDS_EFSELECTION) << extra;
        EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\brand new.txt") << extra;
        EXPECT_EQ(fd_.ulFQFCount, 1u) << extra;
        EXPECT_FALSE(fs::exists(root_ / "brand new.txt")) << "choosing a name writes nothing";
        // The list is released inside the loop because the next round reuses the record; the null
        // keeps TearDown from freeing it again.
        if (fd_.papszFQFilename) {
            EXPECT_EQ(std::string((*fd_.papszFQFilename)[0]), drivePath_ + "\\brand new.txt");
            WinFreeFileDlgList(fd_.papszFQFilename);
            fd_.papszFQFilename = nullptr;
        }
        Start(drivePath_ + "\\*");
    }
}

TEST_F(FileDialog, PatternsFilterTheFileList) {
    Start(drivePath_ + "\\*.txt");
    HWND dlg = Show();
    // The last part of szFullFile goes into the entry field, and as a pattern it also filters the
    // list.
    EXPECT_EQ(Entry(dlg), "*.txt");
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt"}));
    TypeIntoEntry("*.doc");
    EXPECT_EQ(ShownFileDialog(), dlg) << "a pattern refilters and keeps the dialog";
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"c.doc"}));
    // Changing the name alone does not alter a list that is already filled. The pattern typed next
    // makes the dialog filter again and ask the program about each candidate.
    TheLog().hiddenName = "b.txt";
    TypeIntoEntry("*");
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "c.doc"})) << "FDM_FILTER answered FALSE hides a file";
    PressKey(VK_ESC);
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_CANCEL);
}

TEST_F(FileDialog, CancelLeavesTheNameAlone) {
    Start(drivePath_ + "\\a.txt");
    HWND dlg = Show();
    EXPECT_EQ(Entry(dlg), "a.txt");
    PressKey(VK_ESC);
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_CANCEL);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\a.txt");
    EXPECT_EQ(fd_.ulFQFCount, 0u);
    // Cancelling skips validation altogether, so the program is not asked about a name that was
    // merely preset.
    EXPECT_FALSE(TheLog().Has("validate " + drivePath_ + "\\a.txt"));
}

TEST_F(FileDialog, DirectoriesAreEnteredByNameAndList) {
    HWND dlg = Show();
    TypeIntoEntry("sub");
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"inner.txt"}));
    TypeIntoEntry("..");
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    auto dirs = Items(dlg, DID_DIRECTORY_LB);
    ASSERT_FALSE(dirs.empty());
    // The first three characters are the drive's root, such as "X:\". The entries below it are
    // indented with blanks, which the next check strips before comparing.
    EXPECT_EQ(dirs.front(), drivePath_.substr(0, 3));
    EXPECT_EQ(dirs.back().substr(dirs.back().find_first_not_of(' ')), "sub");
    pm_.Run([&] {
        HWND list = WinWindowFromID(dlg, DID_DIRECTORY_LB);
        // Indexes count from zero, so count - 1 is the last entry, sub. The LN_ENTER notification
        // sent after it stands for a double click, which enters the directory.
        Send(list, LM_SELECTITEM, MPFROMSHORT(Send(list, LM_QUERYITEMCOUNT) - 1), MPFROMSHORT(TRUE));
        WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(DID_DIRECTORY_LB, LN_ENTER), MPFROMHWND(list));
    });
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"inner.txt"}));
    // The directory part does not exist, so the dialog reports FDM_ERROR. ProgramDlgProc answers
    // it, so no message box appears to take the focus from the dialog.
    TypeIntoEntry("missing\\x.txt");
    EXPECT_TRUE(TheLog().Has("error " + std::to_string(FDS_ERR_INVALID_PATHFILE)));
    EXPECT_EQ(ShownFileDialog(), dlg) << "a name in a missing directory keeps the dialog";
    TypeIntoEntry("inner.txt");
    Finish();
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\sub\\inner.txt");
}

TEST_F(FileDialog, ProgramProcedureMayRefuseAName) {
    // The first Enter uses up the one refusal, taking the counter from 1 to 0. The name stays in
    // the entry field, so a second Enter alone is enough to have it accepted.
    TheLog().rejectValidations = 1;
    HWND dlg = Show();
    EXPECT_TRUE(TheLog().Has("init"));
    EXPECT_TRUE(TheLog().Has("filter a.txt"));
    TypeIntoEntry("new.txt");
    EXPECT_EQ(ShownFileDialog(), dlg) << "FDM_VALIDATE answered FALSE keeps the dialog";
    PressKey(VK_ENTER);
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\new.txt") << "an open dialog takes a name that does not exist yet";
}

TEST_F(FileDialog, StartsAboveARemovedDirectory) {
    // Neither gone nor deeper exists, so the dialog climbs to the nearest directory that does, the
    // one with the three files.
    Start(drivePath_ + "\\gone\\deeper\\x.txt");
    HWND dlg = Show();
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    PressKey(VK_ESC);
    Finish();
}

TEST_F(FileDialog, SaveAsKeepsTheFileListDisabledUnlessAsked) {
    fd_.fl = FDS_SAVEAS_DIALOG | FDS_CENTER;
    // Without a program procedure nothing is logged, and the title and the disabled list come from
    // the standard dialog alone.
    fd_.pfnDlgProc = nullptr;
    HWND dlg = Show();
    EXPECT_FALSE(pm_.Run([&] { return WinIsWindowEnabled(WinWindowFromID(dlg, DID_FILES_LB)); }));
    EXPECT_EQ(pm_.Run([&] { return os2::pmtest::WindowText(WinWindowFromID(dlg, FID_TITLEBAR)); }), "Save As");
    TypeIntoEntry("saved.txt");
    Finish();
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\saved.txt");
}

// Writes a .TYPE EA (EAT_MVMT of EAT_ASCII values) to a file; false when it cannot.
bool SetTypes(const std::string& drivePath, const std::vector<std::string>& types) {
    // Words are stored low byte first: the outer type, a zero word, the number of values, then a
    // type and a length before each text. One "Plain Text" gives 6 + 4 + 10 = 20 bytes. The count
    // and the lengths are written as single bytes, so each must stay below 256.
    std::vector<unsigned char> value = {0xDF, 0xFF, 0, 0, BYTE(types.size()), 0};
    for (const auto& t : types) {
        value.insert(value.end(), {0xFD, 0xFF, BYTE(t.size()), 0});
        value.insert(value.end(), t.begin(), t.end());
    }
    // The buffer is used as an FEA2LIST, whose ULONG fields need the alignment. Starting from
    // zeros also leaves the offset to a next entry at 0, which marks this one as the last.
    alignas(4) unsigned char buf[512] = {};
    auto* list = reinterpret_cast<FEA2LIST*>(buf);
    FEA2& e = list->list[0];
    // The length leaves out the terminating zero, yet the zero is stored: 6 bytes are copied and
    // the value begins at szName + 6.
    e.cbName = 5;
    e.cbValue = USHORT(value.size());
    std::memcpy(e.szName, ".TYPE", 6);
    std::memcpy(e.szName + 6, value.data(), value.size());
    list->cbList = ULONG(offsetof(FEA2LIST, list) + offsetof(FEA2, szName) + 6 + value.size());
    EAOP2 op{nullptr, list, 0};
    return DosSetPathInfo(drivePath.c_str(), FIL_QUERYEASIZE, &op, sizeof(op), 0) == NO_ERROR;
}

TEST_F(FileDialog, TypeFiltersUseTheTypeAttribute) {
    // c.doc gets two types and so must appear under either filter, while b.txt has none. File
    // systems without extended attributes skip the test.
    if (!SetTypes(drivePath_ + "\\a.txt", {"Plain Text"}) || !SetTypes(drivePath_ + "\\c.doc", {"Document", "Plain Text"}))
        GTEST_SKIP() << "extended attributes cannot be written in " << root_;
    // The list of types ends with a null pointer. pszIType selects the filter that is active when
    // the dialog opens.
    static PSZ types[] = {const_cast<PSZ>("Plain Text"), const_cast<PSZ>("Document"), nullptr};
    fd_.papszITypeList = reinterpret_cast<PAPSZ>(types);
    fd_.pszIType = const_cast<PSZ>("Plain Text");
    HWND dlg = Show();
    EXPECT_EQ(Items(dlg, DID_FILTER_CB), (std::vector<std::string>{"<All Files>", "Plain Text", "Document"}));
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "c.doc"}));
    EXPECT_TRUE(TheLog().Has("filter a.txt"));
    // Index 2 is "Document", as "<All Files>" takes index 0 ahead of the program's own types.
    pm_.Run([&] { Send(WinWindowFromID(dlg, DID_FILTER_CB), LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"c.doc"}));
    pm_.Run([&] { Send(WinWindowFromID(dlg, DID_FILTER_CB), LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE)); });
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    PressKey(VK_ESC);
    Finish();
}

TEST_F(FileDialog, UnionShowsFilesOfTheTypeOrThePattern) {
    if (!SetTypes(drivePath_ + "\\c.doc", {"Document"})) GTEST_SKIP() << "extended attributes cannot be written in " << root_;
    fd_.fl |= FDS_FILTERUNION;
    fd_.pszIType = const_cast<PSZ>("Document");
    // The pattern matches only b.txt and the type only c.doc. With the union both are shown, and
    // a.txt, which meets neither condition, stays out.
    Start(drivePath_ + "\\b*");
    HWND dlg = Show();
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"b.txt", "c.doc"}));
    PressKey(VK_ESC);
    Finish();
}

TEST_F(FileDialog, CustomTemplateRunsWithTheSameBehaviour) {
    fd_.fl |= FDS_CUSTOM;
    // Id 700 is also the second id that ShownFileDialog looks for; without that, Show would never
    // find this dialog. Control 777 and the title prove that the custom template was loaded.
    fd_.usDlgId = 700;
    fd_.hMod = NULLHANDLE;
    HWND dlg = Show();
    ASSERT_NE(dlg, HWND(0));
    EXPECT_NE(pm_.Run([&] { return WinWindowFromID(dlg, 777); }), HWND(0));
    EXPECT_EQ(pm_.Run([&] { return os2::pmtest::WindowText(WinWindowFromID(dlg, FID_TITLEBAR)); }), "Pick one");
    EXPECT_EQ(Items(dlg, DID_FILES_LB), (std::vector<std::string>{"a.txt", "b.txt", "c.doc"}));
    TypeIntoEntry("a.txt");
    Finish();
    EXPECT_EQ(fd_.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd_.szFullFile), drivePath_ + "\\a.txt");
}

TEST(FileDialogCall, RefusesABadRecord) {
    os2::pmtest::PmThread pm;
    FILEDLG fd{};
    // A size that is not that of a FILEDLG is refused before a dialog appears: lReturn stays 0 and
    // lSRC carries the reason.
    fd.cbSize = 12;
    EXPECT_EQ(pm.Run([&] { return WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd); }), HWND(0));
    EXPECT_EQ(fd.lReturn, 0);
    EXPECT_EQ(fd.lSRC, FDS_ERR_INVALID_VERSION);
    fd.cbSize = sizeof(fd);
    fd.fl = FDS_CUSTOM;
    fd.usDlgId = 4321;  // no such template
    EXPECT_EQ(pm.Run([&] { return WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd); }), HWND(0));
    EXPECT_EQ(fd.lSRC, FDS_ERR_DIALOG_LOAD_ERROR);
    EXPECT_FALSE(WinFreeFileDlgList(nullptr));
}

}  // namespace
