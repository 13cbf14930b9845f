// The test fixture's windows, message recording and box answering.
#include "tests/shared/Blocks.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cstring>

namespace twtest {
namespace {

// Builds the blocks and windows a test works on, records the messages those windows get, and
// answers message boxes while a call under test is running. Two window procedures append to one
// process-wide list guarded by receivedMutex, and tests get copies of it. The constructor makes
// the windows on the pm thread and then puts their handles into WndData; the destructor closes
// leftover boxes before it destroys the windows. During Call(), AnswerUntil waits on the test's
// thread for a box from BoxUp, reads it with ReadBox and answers it with PressAnswer.
std::mutex receivedMutex;
// Allocated on first use and not deleted, so a window procedure can still record while other
// statics are being destroyed at exit. Callers hold receivedMutex.
std::vector<Received>& Store() {
    static auto* store = new std::vector<Received>;
    return *store;
}

void Record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard lock(receivedMutex);
    Store().push_back({hwnd, msg, mp1, mp2});
}

bool Kept(ULONG msg) { return msg == WM_CLOSE || msg == WM_TIMER || msg >= WM_USER; }

MRESULT EXPENTRY RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (Kept(msg)) Record(hwnd, msg, mp1, mp2);
    // Returning here keeps WM_CLOSE from WinDefWindowProc, which would post WM_QUIT and end the
    // window thread's message loop.
    if (msg == WM_CLOSE) return 0;
    if (msg == WM_PAINT) {
        // The begin/end pair validates the update region; without it the window would be sent
        // WM_PAINT again and again.
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PFNWP frameProc = nullptr;  // the frame class's own procedure
MRESULT EXPENTRY RecordingFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The frame's timer messages go on to the frame class unrecorded, unlike those of the recorder
    // windows.
    if (Kept(msg) && msg != WM_TIMER) Record(hwnd, msg, mp1, mp2);
    if (msg == WM_CLOSE) return 0;
    return frameProc(hwnd, msg, mp1, mp2);
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    WinQueryClassName(hwnd, sizeof name, name);
    return name;
}

std::string Strip(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '~') out += c;
    return out;
}

// The visible push buttons of a window, left to right.
std::vector<HWND> ButtonsOf(HWND parent) {
    std::vector<std::pair<LONG, HWND>> found;
    HENUM e = WinBeginEnumWindows(parent);
    while (HWND h = WinGetNextWindow(e)) {
        // "#3" is the name PM reports for the public class WC_BUTTON. Hidden buttons are left out,
        // since a user could not press them.
        if (ClassOf(h) != "#3" || !WinIsWindowVisible(h)) continue;
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        found.push_back({swp.x, h});
    }
    WinEndEnumWindows(e);
    // Pairs compare by x first, which gives the left-to-right order; buttons with the same x fall
    // back to handle order.
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

std::string Text(HWND hwnd) { return os2::pmtest::WindowText(hwnd); }

}  // namespace

const char* const kRecorderClass = "TwTestRecorder";

void RegisterRecorder(HAB hab) { WinRegisterClass(hab, kRecorderClass, RecorderProc, 0, 96); }

// The copy is made under the lock, so a caller can walk it while the windows go on recording.
std::vector<Received> ReceivedMessages() {
    std::lock_guard lock(receivedMutex);
    return Store();
}

void ForgetReceivedMessages() {
    std::lock_guard lock(receivedMutex);
    Store().clear();
}

// Recognizes two kinds of box: a window whose id is kMsgDlg, and a frame whose client has the
// class TwMessageBox. Any other active window, such as the fixture's main frame, gives 0.
HWND BoxUp() {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    if (!active || !WinIsWindowVisible(active)) return 0;
    if (WinQueryWindowUShort(active, QWS_ID) == tw::kMsgDlg) return active;
    HWND client = WinWindowFromID(active, FID_CLIENT);
    return client && ClassOf(client) == "TwMessageBox" ? active : 0;
}

SeenBox ReadBox(HWND box) {
    SeenBox seen;
    seen.title = Text(WinWindowFromID(box, FID_TITLEBAR));
    seen.dialog = WinQueryWindowUShort(box, QWS_ID) == tw::kMsgDlg;
    // The dialog owns its buttons directly, while a plain box keeps its text and buttons in its
    // client window.
    HWND holder = seen.dialog ? box : WinWindowFromID(box, FID_CLIENT);
    if (seen.dialog) {
        seen.line1 = Text(WinWindowFromID(box, tw::kItemLine1));
        seen.line2 = Text(WinWindowFromID(box, tw::kItemLine2));
        seen.line3 = Text(WinWindowFromID(box, tw::kItemLine3));
        seen.hint = Text(WinWindowFromID(box, tw::kItemHint));
        seen.text = seen.line1 + "\n" + seen.line2 + "\n" + seen.line3;
        // Without a state pointer in the window words the icon stays 0.
        if (auto* state = static_cast<tw::MsgBoxState*>(WinQueryWindowPtr(box, QWL_USER))) seen.icon = state->icon;
    } else {
        seen.text = Text(holder);
    }
    for (HWND b : ButtonsOf(holder)) {
        seen.buttons.push_back(Text(b));
        if (WinQueryWindowULong(b, QWL_STYLE) & BS_DEFAULT) seen.defaultButton = Text(b);
    }
    return seen;
}

// Button texts are compared with "~" removed on both sides, so "Size" and "~Size" both match a
// button labelled "~Size". The click goes to the middle of the button: one of 70 by 20 is hit at
// 35, 10.
void PressAnswer(HWND box, const std::string& answer) {
    if (answer.empty()) return os2::pmtest::PressKey(VK_ENTER);
    if (answer == "Esc") return os2::pmtest::PressKey(VK_ESC);
    HWND holder = WinQueryWindowUShort(box, QWS_ID) == tw::kMsgDlg ? box : WinWindowFromID(box, FID_CLIENT);
    for (HWND b : ButtonsOf(holder))
        if (Strip(Text(b)) == Strip(answer)) {
            SWP swp{};
            WinQueryWindowPos(b, &swp);
            return os2::pmtest::ClickWindow(b, swp.cx / 2, swp.cy / 2);
        }
    ADD_FAILURE() << "no button " << answer;
    // The test has failed by now, but Esc is still pressed so that the call waiting on the box can
    // return.
    os2::pmtest::PressKey(VK_ESC);
}

TestBlocks::TestBlocks() {
    *ini = {}; *app = {}; *size = {}; *wnd = {}; *flag = {}; *tw = {}; *bbl = {}; *pane = {};
    ini->cb = sizeof(IniData);
    app->cb = sizeof(AppData);
    wnd->cb = sizeof(WndData);
    flag->cb = sizeof(FlagData);
    bbl->cb = sizeof(BblData);
    ini->ulCheckValue = kTwIniCheckValue;
    tw::CopyText(app->szLogDir, dir.c_str());
    tw::CopyText(app->szVersion, "Version 2.10.05");
    char failed[260] = {};
    DosLoadModule(failed, sizeof failed, "TARNCORE", &hmodCore);
    // The list outlives each fixture, so messages left from an earlier test are dropped before new
    // windows can add theirs.
    ForgetReceivedMessages();
    // PM ties a window to the message queue of the thread that creates it, so all of these are
    // made on the pm thread, whose loop then serves them.
    pm.Run([this] {
        HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        RegisterRecorder(hab);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kRecorderClass, "Main", 0, 0, 1, &client);
        frameProc = WinSubclassWindow(frame, RecordingFrameProc);
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 1024, 768, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        infoBar = WinCreateWindow(client, kRecorderClass, "", WS_VISIBLE, 0, 0, 900, 24, client, HWND_TOP, 1, nullptr,
                                  nullptr);
        msgLine = WinCreateWindow(infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 2, 2, 600, 20,
                                  infoBar, HWND_TOP, 1036, nullptr, nullptr);
        sizeItem = WinCreateWindow(infoBar, WC_BUTTON, "~Size", WS_VISIBLE | BS_PUSHBUTTON, 610, 2, 70, 20, infoBar,
                                   HWND_TOP, 1010, nullptr, nullptr);
        threadCount = WinCreateWindow(infoBar, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 690, 2, 100, 20, infoBar, HWND_TOP,
                                      1042, nullptr, nullptr);
        threadBar = WinCreateWindow(client, WC_STATIC, "", SS_TEXT, 1000, 0, 5, 3, client, HWND_TOP, 2, nullptr, nullptr);
        // A child of HWND_OBJECT is never shown and does not belong to the main frame, so the
        // destructor has to destroy it separately.
        dirWindow = WinCreateWindow(HWND_OBJECT, kRecorderClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        // The window word holds a ULONG reference instead of a pointer. It fits in the 96 extra
        // bytes RegisterRecorder reserves for each window.
        WinSetWindowULong(dirWindow, 0, TwBlockRef(pane.get()));
    });
    wnd->hwndFrame = frame;
    wnd->hwndClient = client;
    wnd->hwndInfoBar = infoBar;
    wnd->hwndMsgLine = msgLine;
    wnd->hwndActiveDir = dirWindow;
    wnd->hwndThreadBar = threadBar;
    app->hab = pm.hab();
    tw::DateTime t{13, 5, 7, 42, 24, 12, 2026};
    tw::SetFixedClockForTesting(&t);
}

TestBlocks::~TestBlocks() {
    // A box left up by a failed test would hold the caller thread.
    for (int i = 0; i < 5 && BoxUp(); ++i) {
        os2::pmtest::PressKey(VK_ESC);
        os2::pmtest::WaitIdle();
    }
    pm.Run([this] {
        // Destroying the frame also destroys its client and the bars and items below it.
        WinDestroyWindow(frame);
        WinDestroyWindow(dirWindow);
    });
    tw::SetFixedClockForTesting(nullptr);
    tw::ResetGlobalsForTesting();
    // TwBlockRef returns the existing reference for a known pointer, so this releases the one
    // stored in dirWindow. It must happen while pane is still alive.
    TwBlockUnref(TwBlockRef(pane.get()));
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::vector<Received> TestBlocks::MessagesOf(HWND hwnd) const {
    std::vector<Received> out;
    for (const Received& r : ReceivedMessages())
        if (r.hwnd == hwnd) out.push_back(r);
    return out;
}

// Loops until the call sets done. Each round waits up to 30 seconds for a box other than the last
// one answered, so a box that is slow to close is not read and answered twice. When the answers
// run out, the empty string makes PressAnswer press Enter.
void TestBlocks::AnswerUntil(std::atomic<bool>& done) {
    HWND last = 0;
    for (;;) {
        HWND box = 0;
        bool seen = os2::pmtest::WaitUntil([&] { return done.load() || ((box = BoxUp()) != 0 && box != last); },
                                           std::chrono::seconds(30));
        if (done.load()) return;
        if (!seen) {
            ADD_FAILURE() << "a call neither ended nor showed a box";
            // Whatever holds the call: Esc for a box, then give up waiting.
            os2::pmtest::PressKey(VK_ESC);
            os2::pmtest::WaitUntil([&] { return done.load(); }, std::chrono::seconds(10));
            return;
        }
        // A box is whole before it is shown and activated; its thread, in the
        // box's loop, answers the reads.
        boxes.push_back(ReadBox(box));
        std::string answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        PressAnswer(box, answer);
        os2::pmtest::WaitUntil([&] { return done.load() || !WinIsWindow(0, box) || !WinIsWindowVisible(box); },
                               std::chrono::seconds(30));
        last = box;
    }
}

}  // namespace twtest
