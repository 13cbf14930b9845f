#include "tests/ftpmon/support/ConnViewKit.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/pmcontainer.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace cvtest {

namespace {

constexpr ULONG kReadTree = WM_USER + 0x700;  // answered by ReadTreeProc on the window's thread
constexpr ULONG kIdContainer = 1063;

struct TreeDump {
    std::string text;
    std::vector<HPOINTER> icons;
};

PRECORDCORE Query(HWND cnr, PRECORDCORE from, USHORT cmd) {
    auto r = reinterpret_cast<PRECORDCORE>(WinSendMsg(cnr, CM_QUERYRECORD, from, MPFROM2SHORT(cmd, CMA_ITEMORDER)));
    return r == reinterpret_cast<PRECORDCORE>(intptr_t(-1)) ? nullptr : r;
}

void Dump(HWND cnr, PRECORDCORE first, int level, TreeDump& out) {
    for (PRECORDCORE r = first; r; r = Query(cnr, r, CMA_NEXT)) {
        std::string text = r->pszIcon ? r->pszIcon : "(no text)";
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, " | ");
        out.text += std::string(size_t(level) * 2, ' ') + text + "\n";
        out.icons.push_back(r->hptrIcon);
        Dump(cnr, Query(cnr, r, CMA_FIRSTCHILD), level + 1, out);
    }
}

// Runs on the window's own thread: CONNVIEW hands the client's unanswered
// messages to the procedure in window word 0.
MRESULT EXPENTRY ReadTreeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != kReadTree) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND cnr = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), kIdContainer);
    auto* out = static_cast<TreeDump*>(mp1);
    if (cnr) Dump(cnr, Query(cnr, nullptr, CMA_FIRST), 0, *out);
    return MRFROMLONG(TRUE);
}

TreeDump ReadTree(HWND frame) {
    TreeDump dump;
    HWND client = WinWindowFromID(frame, FID_CLIENT);
    if (!client) return dump;
    if (WinQueryWindowPtr(client, 0) != reinterpret_cast<PVOID>(ReadTreeProc))
        WinSetWindowPtr(client, 0, reinterpret_cast<PVOID>(ReadTreeProc));
    WinSendMsg(client, kReadTree, &dump, MPVOID);
    return dump;
}

std::string TitleOf(HWND frame) {
    char text[256] = {};
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof text, text);
    return text;
}

}  // namespace

PrivateRuntime::PrivateRuntime() {
    std::string templ = (std::filesystem::temp_directory_path() / "connview-XXXXXX").string();
    dir = mkdtemp(templ.data());
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    setenv("TW_RUNTIME_DIR", (dir + "/run").c_str(), 1);
}

PrivateRuntime::~PrivateRuntime() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

MonitorBlocks::MonitorBlocks(const std::string& dir)
    : ini(std::make_unique<IniData>()), app(std::make_unique<AppData>()), wnd(std::make_unique<WndData>()),
      flag(std::make_unique<FlagData>()) {
    *ini = {};
    *app = {};
    *wnd = {};
    *flag = {};
    ini->cb = sizeof(IniData);
    ini->ulCheckValue = kTwIniCheckValue;
    app->cb = sizeof(AppData);
    wnd->cb = sizeof(WndData);
    flag->cb = sizeof(FlagData);
    std::snprintf(app->szProgramPath, sizeof app->szProgramPath, "%s/tarnhost", dir.c_str());
}

MonitorBlocks::~MonitorBlocks() {
    // The packed field, read without a packed member's address, atomically
    // where it is aligned (as the module counts it).
    ULONG* count = reinterpret_cast<ULONG*>(reinterpret_cast<char*>(app.get()) + offsetof(AppData, ulThreadCnt));
    const bool aligned = reinterpret_cast<uintptr_t>(count) % std::atomic_ref<ULONG>::required_alignment == 0;
    os2::pmtest::WaitUntil([&] { return (aligned ? std::atomic_ref<ULONG>(*count).load() : *count) == 0; },
                           std::chrono::seconds(20));
}

std::string MonitorBlocks::LogPath() const {
    std::string program = app->szProgramPath;
    return program.substr(0, program.rfind('/') + 1) + "tw_error.log";
}

SWPREC MonitorBlocks::SavedPosition() const {
    SWPREC swp;
    std::memcpy(&swp, reinterpret_cast<const char*>(ini.get()) + offsetof(IniData, swpFtpConnections), sizeof swp);
    return swp;
}

void MonitorBlocks::SetSavedPosition(const SWPREC& swp) {
    std::memcpy(reinterpret_cast<char*>(ini.get()) + offsetof(IniData, swpFtpConnections), &swp, sizeof swp);
}

bool ConnViewModule::Load() {
    char failed[256] = {};
    APIRET rc = DosLoadModule(failed, sizeof failed, "CONNVIEW", &hmod);
    EXPECT_EQ(rc, NO_ERROR) << "CONNVIEW: " << failed;
    if (rc != NO_ERROR) return false;
    PFN a = nullptr, b = nullptr;
    EXPECT_EQ(DosQueryProcAddr(hmod, 0, "SetFTPGlobalVars", &a), NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(hmod, 0, "FTPConnections", &b), NO_ERROR);
    setGlobalVars = reinterpret_cast<decltype(setGlobalVars)>(a);
    ftpConnections = reinterpret_cast<decltype(ftpConnections)>(b);
    return a && b;
}

ConnViewModule::~ConnViewModule() {
    if (hmod) DosFreeModule(hmod);
}

std::string TreeText(HWND frame) { return ReadTree(frame).text; }
std::vector<HPOINTER> TreeIcons(HWND frame) { return ReadTree(frame).icons; }

bool WaitForTree(os2::pmtest::PmThread& pm, HWND frame, const std::string& expected, std::string* last,
                 std::chrono::milliseconds within) {
    std::string seen;
    bool ok = os2::pmtest::WaitUntil([&] { return (seen = pm.Run([&] { return TreeText(frame); })) == expected; },
                                     within);
    if (last) *last = seen;
    return ok;
}

bool WaitForTreePart(os2::pmtest::PmThread& pm, HWND frame, const std::string& piece, std::string* last,
                     std::chrono::milliseconds within) {
    std::string seen;
    bool ok = os2::pmtest::WaitUntil(
        [&] { return (seen = pm.Run([&] { return TreeText(frame); })).find(piece) != std::string::npos; }, within);
    if (last) *last = seen;
    return ok;
}

std::string ActiveTitle() {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    return active ? TitleOf(active) : "";
}

int FramesTitled(const std::string& title) {
    int n = 0;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (HWND w = WinGetNextWindow(e))
        if (WinIsWindowVisible(w) && TitleOf(w) == title) ++n;
    WinEndEnumWindows(e);
    return n;
}

bool AnswerBox(const std::string& caption, bool cancel, std::chrono::milliseconds within) {
    if (!os2::pmtest::WaitUntil([&] { return ActiveTitle() == caption; }, within)) return false;
    os2::pmtest::PressKey(cancel ? VK_ESC : VK_ENTER);
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace cvtest
