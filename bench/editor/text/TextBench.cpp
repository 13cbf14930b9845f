// One timed text operation per run, for TextBench.sh to compare and to
// check against its budgets:
//   upper FILE      BlockToUpper of the whole loaded file (and the peak memory)
//   cutpaste MB     cut of an MB block to the clipboard, then its paste
//   column LINES    copy of a LINES-line column block to the clipboard
//   replay CHARS    replay of CHARS typed characters through a message queue
// Each prints name=value pairs: times in ms, memory in KB.
#include <sys/resource.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include "tests/editor/engine/EditorWorld.h"
#include "editor/engine/exec/BlockCommands.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/exec/EditExecutor.h"
#include "editor/startup/EditorSettings.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/exec/Macro.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// ru_maxrss is the high-water mark of the whole process, in KB on Linux. It never falls, so the
// figure Upper prints also covers loading the file and not just the command.
long PeakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The window side of a headless editor: nothing drawn, a clipboard in
// memory, posts to the window system's queues.
class BenchServices final : public QuietWindowServices {
public:
    // Nobody can answer a box here, so the text goes to stderr and the answer is Cancel at once; a
    // run never waits for input.
    LONG MessageBox(BoxKind, const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "box: %s: %s\n", title.c_str(), text.c_str());
        return kAnswerCancel;
    }
    BOOL OpenClipboard() override { return 1; }
    std::string QueryClipboardText() override { return clipboard; }
    // The comma expression stores the text first and then yields 1 as the result. CutPaste relies
    // on the stored copy for its paste, and Column reads its size directly.
    BOOL SetClipboardText(const std::string& text) override { return clipboard = text, 1; }
    BOOL PostWindowMessage(HWND hwnd, ULONG msg, ULONG mp1, ULONG mp2) override {
        return WinPostMsg(hwnd, msg, MPFROMLONG(mp1), MPFROMLONG(mp2));
    }
    BOOL IsWindowAlive(HWND hwnd) override { return WinIsWindow(0, hwnd); }

    std::string clipboard;
};

// Main window 0 with one edit window on buffer 0.
struct World : EditorWorld {
    BenchServices services;

    // The settings are replaced by the built-in defaults, so a figure does not depend on the
    // user's own configuration.
    World() : EditorWorld(40, 120) {
        SetWindowServices(&services);
        quillpad::EditorSettings() = quillpad::DefaultSettings(false);
        ApplyEditorSettings();
        ResetBufferText(&buffer);
        ResetEditCursor(&cursor);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while services still exists.
    ~World() { SetWindowServices(nullptr); }
    void Fill(const std::string& text) {
        FillBufferText(&buffer, text.data(), static_cast<LONG>(text.size()));
        // The cursor is reset after the text is replaced, because its old line and offset belonged
        // to the previous text.
        ResetEditCursor(&cursor);
        AllocLineTags(&buffer);
    }
};

// Only the command is timed: loading, line tags and marking are done before the clock starts. A
// file that cannot be loaded gives 1 through the comma expression.
int Upper(const char* file) {
    World w;
    qp::LoadOptions options;
    options.maxFileSizeMB = 2000;
    if (qp::LoadFile(&w.buffer, file, options) != qp::LoadOk) return std::fprintf(stderr, "cannot load %s\n", file), 1;
    AllocLineTags(&w.buffer);
    MarkWholeText(&w.cursor);
    auto start = Clock::now();
    DoTextCommand(&w.cursor, kBlockToUpper);
    double ms = Ms(start);
    std::printf("upper_ms=%.1f peak_kb=%ld text_kb=%ld\n", ms, PeakKb(), static_cast<long>(w.buffer.TextLen / 1024));
    return 0;
}

// Appends whole lines until the size is reached, so the text can run over by part of a line. A
// line has 49 bytes, so the excess is at most 48, which the 64 spare bytes take without a
// reallocation.
std::string Lines(long bytes) {
    std::string text;
    text.reserve(static_cast<size_t>(bytes) + 64);
    while (static_cast<long>(text.size()) < bytes) text += "a line of text that is long enough to be a line\r\n";
    return text;
}

int CutPaste(long megabytes) {
    World w;
    std::string text = Lines(megabytes * 2 * 1024 * 1024);
    w.Fill(text);
    // This is a quarter of the text, which is twice the block's size. With 10 MB the text is about
    // 20 MB and the block runs from about 5 MB to about 15 MB, leaving text on both sides of the
    // cut.
    LONG half = w.buffer.TextLen / 4;
    LONG block = static_cast<LONG>(megabytes * 1024 * 1024);
    GoToOffset(&w.cursor, half, 0, 1);
    // CursorLine is read after GoToOffset has moved the cursor, so each end of the block gets the
    // line of its own offset.
    w.cursor.BlockBegin = {1, w.cursor.CursorLine, half};
    GoToOffset(&w.cursor, half + block, 0, 1);
    w.cursor.BlockEnd = {1, w.cursor.CursorLine, half + block};
    auto start = Clock::now();
    if (!CutBlock(&w.cursor, kToClipboard)) return 1;
    double cut = Ms(start);
    GoToOffset(&w.cursor, 0, 0, 1);
    // The clock restarts after the move to the start of the text, so the paste time leaves that
    // move out. The cut must come first, since it fills the clipboard that is pasted.
    start = Clock::now();
    if (!PasteBlock(&w.cursor)) return 1;
    double paste = Ms(start);
    std::printf("cut_ms=%.1f paste_ms=%.1f block_kb=%ld\n", cut, paste, static_cast<long>(block / 1024));
    return 0;
}

int Column(long lines) {
    World w;
    std::string text;
    for (long i = 0; i < lines; ++i) text += "0123456789 column " + std::to_string(i) + " of the text\r\n";
    w.Fill(text);
    OptionsOf(&w.cursor).ColumnBlocking = 1;
    w.cursor.BlockBegin = {12, 1, 11};
    GoToLine(&w.cursor, static_cast<LONG>(lines), 0);
    w.cursor.CursorColumn = 30;
    // Only the column was set by hand; this call brings CursorOffset in line with it before
    // BlockEnd takes the offset.
    ColumnToOffset(&w.cursor, kSnapColumn);
    w.cursor.BlockEnd = {30, static_cast<LONG>(lines), w.cursor.CursorOffset};
    GoToOffset(&w.cursor, 0, 0, 1);
    auto start = Clock::now();
    if (!CopyBlockTo(&w.cursor, kToClipboard)) return 1;
    double ms = Ms(start);
    std::printf("column_ms=%.1f lines=%ld clipboard_kb=%ld\n", ms, lines, static_cast<long>(w.services.clipboard.size() / 1024));
    return 0;
}

// The window procedure gets no pointer to the World, so it finds the cursor here. Replay sets it
// before creating the window.
EditCursor* gCursor = nullptr;

MRESULT EXPENTRY Client(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == kMacroStepMessage) return RunMacroStep(gCursor, LONGFROMMP(mp1)), MRESULT(0);
    if (msg == kMacroEndMessage) return EndMacroReplay(gCursor), MRESULT(0);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Records the typed characters as a macro, empties the buffer and times the replay. The World is
// created, used and destroyed on the PM thread through pm.Run, while this thread only waits and
// measures.
int Replay(long chars) {
    os2::pmtest::PmThread pm;
    std::unique_ptr<World> w;
    pm.Run([&] {
        w = std::make_unique<World>();
        gCursor = &w->cursor;
        WinRegisterClass(pm.hab(), "BenchClient", Client, 0, 0);
        w->window.hWndClient = WinCreateWindow(HWND_OBJECT, "BenchClient", nullptr, 0, 0, 0, 0, 0, 0, HWND_TOP, 0,
                                               nullptr, nullptr);
        // The same command starts the recording here and ends it after the loop, so the two calls
        // must stay paired around the typing.
        DoEditCommand(&w->cursor, kRecordMacro, 0, 0, 0);
        for (long i = 0; i < chars; ++i) {
            LONG c = 'a' + i % 26;
            DoEditCommand(&w->cursor, kTypedChar, 0, c, c);
        }
        DoEditCommand(&w->cursor, kRecordMacro, 0, 0, 0);
        // Recording also typed into the buffer. Emptying it makes the final length count the
        // replayed characters alone.
        w->Fill("");
    });
    auto start = Clock::now();
    // Run returns when the command has started the replay, not when the replay is over; the steps
    // then arrive at Client as messages. The loop below polls every 200 microseconds, so that much
    // can be added to the time.
    pm.Run([&] { DoEditCommand(&w->cursor, kPlayMacro, 0, 0, 0); });
    while (MacroReplayRunning()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    double ms = Ms(start);
    LONG length = 0;
    pm.Run([&] {
        length = w->buffer.TextLen;
        // The window goes before the World, on the thread that created it, so no later message can
        // reach Client with a cursor that no longer exists.
        WinDestroyWindow(w->window.hWndClient);
        w.reset();
    });
    std::printf("replay_ms=%.1f chars=%ld typed=%ld\n", ms, chars, static_cast<long>(length));
    // A replay that lost or doubled characters makes the run fail, even though its time has been
    // printed.
    return length == chars ? 0 : 1;
}

}  // namespace

// Without a second argument the sizes are 10 MB, 100000 lines and 10000 characters, but upper has
// no default file and falls through to the usage text. Exit code 1 means an operation failed, 2 a
// wrong call.
int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    const char* arg = argc > 2 ? argv[2] : nullptr;
    if (mode == "upper" && arg) return Upper(arg);
    if (mode == "cutpaste") return CutPaste(arg ? std::atol(arg) : 10);
    if (mode == "column") return Column(arg ? std::atol(arg) : 100000);
    if (mode == "replay") return Replay(arg ? std::atol(arg) : 10000);
    std::fprintf(stderr, "usage: quillpad_text_bench upper FILE | cutpaste MB | column LINES | replay CHARS\n");
    return 2;
}
