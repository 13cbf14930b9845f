// A window side for the tests: records every request as a line of text and
// answers message boxes with a preset answer.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include "editor/engine/WindowServices.h"

// Stands in for the window side so that engine code can run without real windows. Many overrides
// just add a line to calls and report success; tests then search that log with Saw and Count and
// reset it with Clear. The clipboard functions work on a string and can be told to fail at a
// chosen step. Posted messages go into a queue, which worker threads may fill while the test's
// thread empties it through Pump. postMutex covers that queue and the live windows but not the
// log, so logged requests must not come from two threads at once.
class RecordingWindowServices : public WindowServices {
public:
    // Each entry is the function's name followed by some of its arguments, such as "RedrawLines 3
    // 7". The clipboard functions, PostWindowMessage, IsWindowAlive and ToolbarButtonPressed leave
    // no entry.
    std::vector<std::string> calls;
    std::vector<std::string> statusTexts;
    std::vector<std::string> boxes;
    std::string clipboard;
    // False makes OpenClipboard fail, just as clipboardFails 1 does.
    bool clipboardOpens = true;
    // Given to every message box until the test changes it; there is no queue.
    LONG boxAnswer = kAnswerYes;
    // Sums single beeps and the counts of beep patterns: one Beep and a pattern of 3 make 4.
    int beeps = 0;
    // The clipboard step that fails: 0 none, 1 open, 2 empty, 3 set, 4 close.
    int clipboardFails = 0;
    // True from a successful open until either close function, so a test can see whether a failing
    // path still closed the clipboard.
    bool clipboardOpen = false;
    bool toolbarPressed = false;
    std::vector<std::string> hints;
    std::vector<USHORT> menuCommands;

    // Posted window messages, taken by Pump on the test's thread.
    struct Posted {
        HWND hwnd;
        ULONG msg, mp1, mp2;
    };
    // Guards posted and liveWindows. It is not recursive, so code that holds it must not call a
    // member that locks it.
    std::mutex postMutex;
    std::condition_variable postCv;
    std::deque<Posted> posted;
    // A handle must be listed here before a post to it succeeds.
    std::vector<HWND> liveWindows;

    // Runs handler for each posted message until done() holds or the time
    // runs out; false at the time-out.
    template <class Handler, class Done>
    bool Pump(Handler handler, Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::unique_lock lock(postMutex);
            if (std::chrono::steady_clock::now() > end) return done();
            // done() may turn true without a post: look again every few ms.
            postCv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !posted.empty(); });
            // The wait ended after its 5 ms with an empty queue: go round and ask done() again.
            if (posted.empty()) continue;
            // Copied before the pop, because front() refers to the element that pop_front
            // destroys.
            Posted p = posted.front();
            posted.pop_front();
            // Released before the handler runs: a handler may post again, and PostWindowMessage
            // takes the same mutex.
            lock.unlock();
            handler(p);
        }
        return true;
    }

    // The match is by prefix, so "PostMenuCommand 1" is also found in "PostMenuCommand 12".
    bool Saw(const std::string& prefix) const {
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // Uses the same prefix match as Saw: "Beep" counts BeepPattern entries too, while "Beep " with
    // the space does not.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Empties the records only. The clipboard and its failure settings, the box answer, the posted
    // messages and the live windows stay as they were.
    void Clear() {
        calls.clear();
        statusTexts.clear();
        boxes.clear();
        hints.clear();
        menuCommands.clear();
        beeps = 0;
    }

    // The comma form logs the call and then returns 1; the other overrides that must report
    // success use it too.
    BOOL RepaintEditWindow(TextView*, LONG, BOOL) override { return Note("RepaintEditWindow"), 1; }
    void RepaintView(TextView*, BOOL) override { Note("RepaintView"); }
    void RedrawLines(EditWindow*, LONG a, LONG b) override { Note("RedrawLines " + N(a) + " " + N(b)); }
    void RedrawAfterLineChange(TextView*, LONG line, LONG, LONG delta) override {
        Note("RedrawAfterLineChange " + N(line) + " " + N(delta));
    }
    void ScrollRows(TextView*, LONG delta, LONG, LONG) override { Note("ScrollRows " + N(delta)); }
    void ScrollColumns(TextView*, LONG delta) override { Note("ScrollColumns " + N(delta)); }
    void SetScrollPositions(EditWindow*) override { Note("SetScrollPositions"); }
    void SetScrollRanges(EditWindow*) override { Note("SetScrollRanges"); }
    BOOL PositionCursor(EditWindow*) override { return Note("PositionCursor"), 1; }
    void ShowEditCursor(EditWindow*, BOOL show) override { Note("ShowEditCursor " + N(show)); }
    BOOL RefreshScrollBarsAndCursor(EditCursor*, LONG) override { return Note("RefreshScrollBarsAndCursor"), 1; }
    void PaintPending(EditWindow*) override { Note("PaintPending"); }
    void SetBlockShown(TextView*, LONG hide) override { Note("SetBlockShown " + N(hide)); }
    void RedrawBlockChange(EditWindow*) override { Note("RedrawBlockChange"); }
    void PlaceEditWindow(EditWindow*, BOOL) override { Note("PlaceEditWindow"); }
    void RefreshToolButtons(MainWindow*) override { Note("RefreshToolButtons"); }
    void StatusMessage(MainWindow*, const std::string& text, LONG, LONG, LONG, LONG) override {
        statusTexts.push_back(text);
        Note("StatusMessage " + text);
    }
    void ClearStatusMessage(MainWindow*, LONG flag) override { Note("ClearStatusMessage " + N(flag)); }
    void UpdateStatusFields(MainWindow*) override { Note("UpdateStatusFields"); }
    void UpdateStatusPosition(MainWindow*) override { Note("UpdateStatusPosition"); }
    BOOL AddLineToCollector(MainWindow*, LONG eWnd, LONG line) override {
        return Note("AddLineToCollector " + N(eWnd) + " " + N(line)), 1;
    }
    void PostFillCollector(MainWindow*, LONG eWnd) override { Note("PostFillCollector " + N(eWnd)); }
    void InvalidateEditWindow(EditWindow*) override { Note("InvalidateEditWindow"); }
    // The log entry holds the title alone; the full "title: text" goes to boxes.
    LONG MessageBox(BoxKind, const std::string& title, const std::string& text) override {
        boxes.push_back(title + ": " + text);
        Note("MessageBox " + title);
        return boxAnswer;
    }
    void BeepPattern(LONG, LONG, LONG, LONG count, LONG) override {
        beeps += count;
        Note("BeepPattern " + N(count));
    }
    BOOL OpenClipboard() override {
        if (!clipboardOpens || clipboardFails == 1) return 0;
        clipboardOpen = true;
        return 1;
    }
    std::string QueryClipboardText() override { return clipboard; }
    // On failure the earlier string stays. If EmptyClipboard ran first, that string is already
    // empty, so a failed set leaves nothing on the clipboard.
    BOOL SetClipboardText(const std::string& text) override {
        if (clipboardFails == 3) return 0;
        clipboard = text;
        return 1;
    }
    void CloseClipboard() override { clipboardOpen = false; }
    BOOL EmptyClipboard() override {
        if (clipboardFails == 2) return 0;
        clipboard.clear();
        return 1;
    }
    // The clipboard counts as closed even when failure is reported. Step 4 can fail only here,
    // since CloseClipboard has no result.
    BOOL CloseClipboardChecked() override {
        clipboardOpen = false;
        return clipboardFails == 4 ? 0 : 1;
    }

    void StatusHint(MainWindow*, const std::string& text, LONG) override {
        hints.push_back(text);
        Note("StatusHint " + text);
    }
    // The one override that also runs the base version, so the base's own handling still takes
    // place in tests.
    void EnableDrawing(TextView* view, BOOL on) override {
        Note("EnableDrawing " + N(on));
        WindowServices::EnableDrawing(view, on);
    }
    BOOL CreateEditCursor(EditWindow*) override { return Note("CreateEditCursor"), 1; }
    void UpdateStatusButtons(MainWindow*) override { Note("UpdateStatusButtons"); }
    void SetStatusButtonHilite(MainWindow*, ULONG button, BOOL on) override {
        Note("SetStatusButtonHilite " + N(static_cast<LONG>(button)) + " " + N(on));
    }
    void DrawToolButton(MainWindow*, LONG item, BOOL) override { Note("DrawToolButton " + N(item)); }
    BOOL ToolbarButtonPressed(MainWindow*) override { return toolbarPressed; }
    void UpdateMenuEnables(MainWindow*) override { Note("UpdateMenuEnables"); }
    void UpdateMenuChecks(MainWindow*) override { Note("UpdateMenuChecks"); }
    void SetMenuItemChecked(MainWindow*, USHORT item, BOOL checked) override {
        Note("SetMenuItemChecked " + N(item) + " " + N(checked));
    }
    void ToggleSyncScroll(MainWindow*) override { Note("ToggleSyncScroll"); }
    // A null name is logged as an empty one, because a std::string cannot be built from a null
    // pointer. The entry keeps its trailing space.
    void SetMainTitle(MainWindow*, const char* name) override { Note(std::string("SetMainTitle ") + (name ? name : "")); }
    void SetEditWindowTitle(EditWindow*, LONG, LONG, LONG, const char* name) override {
        Note(std::string("SetEditWindowTitle ") + (name ? name : ""));
    }
    void SetFrameTitle(MainWindow*, const std::string& title) override { Note("SetFrameTitle " + title); }
    void SwitchModeMenus(MainWindow*, LONG, LONG) override { Note("SwitchModeMenus"); }
    void EnableHorizontalScroll(EditWindow*, BOOL on) override { Note("EnableHorizontalScroll " + N(on)); }
    LONG QuerySaveOnClose(MainWindow*, LONG, LONG) override { return Note("QuerySaveOnClose"), 1; }
    BOOL ShowCollector(MainWindow*) override { return Note("ShowCollector"), 1; }
    BOOL StartCollectorFill(MainWindow*, LONG eWnd) override { return Note("StartCollectorFill " + N(eWnd)), 1; }
    BOOL AddToCollector(MainWindow*, LONG eWnd) override { return Note("AddToCollector " + N(eWnd)), 1; }
    BOOL ShowClipboardView(MainWindow*) override { return Note("ShowClipboardView"), 1; }
    BOOL PostMenuCommand(MainWindow*, USHORT item) override {
        menuCommands.push_back(item);
        Note("PostMenuCommand " + N(item));
        return 1;
    }
    void SendCommand(HWND, USHORT id) override { Note("SendCommand " + N(id)); }
    BOOL PostWindowMessage(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override {
        std::lock_guard lock(postMutex);
        // Checked under the same lock as the push, so the window cannot be marked gone between the
        // two. A post to a window that is not live returns 0 and queues nothing.
        if (!Alive(hwnd)) return 0;
        posted.push_back({hwnd, msg, mp1, mp2});
        postCv.notify_all();
        return 1;
    }
    BOOL IsWindowAlive(HWND hwnd) override {
        std::lock_guard lock(postMutex);
        return Alive(hwnd);
    }
    void Beep(LONG frequency, LONG duration) override {
        ++beeps;
        Note("Beep " + N(frequency) + " " + N(duration));
    }
    // Makes a window handle live (posts to it succeed) or gone.
    void SetWindowAlive(HWND hwnd, bool alive) {
        std::lock_guard lock(postMutex);
        if (alive) {
            liveWindows.push_back(hwnd);
        } else {
            // Removes every copy, so one call is enough for a handle that was made live twice.
            std::erase(liveWindows, hwnd);
            // Messages still waiting for the window go with it, so Pump does not take them from
            // the queue later.
            std::erase_if(posted, [&](const Posted& p) { return p.hwnd == hwnd; });
        }
        postCv.notify_all();
    }

private:
    // Takes no lock itself: callers must already hold postMutex.
    bool Alive(HWND hwnd) const {
        for (HWND h : liveWindows)
            if (h == hwnd) return true;
        return false;
    }
    static std::string N(LONG v) { return std::to_string(v); }
    void Note(const std::string& s) { calls.push_back(s); }
};
