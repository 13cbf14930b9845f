/*
 * Runs find and replace commands from a script against the engine's real search threads. A command
 * stores its texts in the history and its switches in the shared settings, points the search at
 * the current edit window and starts a thread. What the threads report arrives as window messages,
 * which are handled only while the message loop in Pump runs, so a script has to wait before it
 * prints results. The window procedures find the driver's state through one global pointer, which
 * limits the program to one driver at a time. On destruction the threads are ended first, and only
 * then are the windows, tables and records they use taken away.
 */
#include "tests/editor/engine/FindDriver.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <ostream>
#include <stdexcept>
#include <vector>
#include "editor/engine/BusyState.h"
#include "tests/editor/engine/DriverText.h"
#include "editor/engine/EngineContext.h"
#include "tests/editor/engine/EditPane.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/load/FileLoad.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"
#include "editor/records/FindSettings.h"

namespace {

// The window procedures get no driver argument, so they reach the state through this pointer.
// While it is null they pass everything to the default procedure.
FindDriver::State* gState = nullptr;

}  // namespace

struct FindDriver::State {
    MainWindow& main0;
    EditWindow& window0;
    std::ostream& out;
    HAB hab = 0;
    HMQ hmq = 0;
    // Owns the timer that keeps WinGetMsg in Pump from blocking forever when no other message
    // comes.
    HWND waker = 0;
    std::vector<std::unique_ptr<Pane>> panes;
    // Entry 0 stays empty, because main window 0 belongs to the caller.
    std::unique_ptr<MainWindow> mains[kMainWindowSlots];
    // Every window MakeWindow has made, so that the destructor can destroy them.
    std::vector<HWND> created;
    LONG slot = 0, eWnd = 0;        // the window the searches work on
    std::deque<LONG> answers;
    // Search ends the edit windows have handled, and their count when the
    // last search was started.
    int ends = 0, endsAtStart = 0;
    // The engine is given the addresses of these three records, so they have to live until the
    // destructor takes them back with SetFindRecords.
    FindSettings settings;
    HistoryRows findRows = {}, replaceRows = {};

    State(MainWindow& m, EditWindow& w, std::ostream& o) : main0(m), window0(w), out(o) {}

    // Gives null when the current slot has no such edit window; starting a search then throws.
    EditCursor* Cursor() {
        MainWindow* m = MainWindowAt(slot);
        return EditWindowAt(m, eWnd) ? m->EditCursors[eWnd] : nullptr;
    }

    HWND MakeWindow(const char* cls, void* object, ULONG id) {
        HWND h = WinCreateWindow(HWND_DESKTOP, cls, nullptr, WS_VISIBLE, 20, 20, 640, 350, 0, HWND_TOP, id, nullptr,
                                 nullptr);
        // The pointer is set only after creation, so messages sent during WinCreateWindow find
        // null and get default handling in EditProc.
        WinSetWindowPtr(h, QWL_USER, object);
        created.push_back(h);
        return h;
    }

    // Builds a main window on first use and enters it in the global tables. The slot is not
    // checked here, so callers must pass one within the array. The Collector's slot gets no real
    // window.
    MainWindow& Main(LONG s) {
        if (s == 0) return main0;
        if (!mains[s]) {
            mains[s] = std::make_unique<MainWindow>();
            mains[s]->MainWnd = s;
            MainWnds[s] = mains[s].get();
            MainWndAllocated[s] = 1;
            if (s < kCollectorSlot) mains[s]->hWndFrame = mains[s]->hWndClient = MakeWindow("QpDriverMain", nullptr, 900 + s);
        }
        return *mains[s];
    }

    // Serves the windows' messages until every worker has ended. Once the
    // search has ended and its end was handled, no thread talks to the
    // windows any more; a timer wakes the loop for searches that end
    // without telling.
    void Pump() {
        ULONG timer = WinStartTimer(hab, waker, 1, 10);
        QMSG q;
        // A zero wait only asks whether the workers are done. Blocking here could stall a search
        // whose messages this thread has to serve.
        while (!qp::WaitForWorkers(0)) {
            // The count rises only after an end message was handled, so a search that has stopped
            // but whose message is still queued keeps the loop going.
            if (ends > endsAtStart && !AnySearchRunning(nullptr)) {
                qp::WaitForWorkers(600000);
                break;
            }
            if (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
        }
        WinStopTimer(hab, waker, timer);
        // What the last posts left.
        while (WinPeekMsg(hab, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &q);
    }

    // Maps a scripted answer to the dialog's button id; a number that is not an answer becomes
    // Cancel.
    static USHORT ButtonOf(LONG answer) {
        switch (answer) {
        case qp::kQueryReplace: return qp::kQueryReplaceButton;
        case qp::kQuerySkip: return qp::kQuerySkipButton;
        case qp::kQueryReplaceAll: return qp::kQueryReplaceAllButton;
        default: return qp::kQueryCancelButton;
        }
    }

    static MRESULT EXPENTRY EditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        auto* wnd = static_cast<EditWindow*>(WinQueryWindowPtr(hwnd, QWL_USER));
        State* s = gState;
        if (!wnd || !s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        switch (msg) {
        case qp::kSearchEnded:
            // The engine handles the end before it is counted, since Pump takes a higher count as
            // proof that the handling is done.
            qp::OnSearchEnded(wnd);
            ++s->ends;
            return 0;
        case qp::kReplaceEnded:
            qp::OnReplaceEnded(wnd);
            ++s->ends;
            return 0;
        case qp::kReplaceQuery: {
            // The engine's handler runs first, and then the query window is looked up. With
            // answers 1,3 the first question gets Replace, the second Skip and a third Cancel.
            qp::OnReplaceQuery(wnd, static_cast<const char*>(PVOIDFROMMP(mp1)));
            LONG answer = qp::kQueryCancel;
            if (!s->answers.empty()) {
                answer = s->answers.front();
                s->answers.pop_front();
            }
            s->out << "query: " << answer << "\n";
            // Posted, not sent, so the button press is handled from the queue after this message
            // has returned. Without a query window the answer is still used up and printed.
            if (HWND query = Finds().ReplaceQueryWnd)
                WinPostMsg(query, WM_COMMAND, MPFROMSHORT(ButtonOf(answer)), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return 0;
        }
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }

    static MRESULT EXPENTRY MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        State* s = gState;
        if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        switch (msg) {
        case qp::kFindCollector:
            s->out << "collector: opened\n";
            // Registers the Collector's slot before the reply goes back, so its main window is in
            // the tables by then.
            s->Main(kCollectorSlot);
            return MRFROMLONG(1);
        case qp::kCollectorUpdate: s->out << "collector: fill " << LONGFROMMP(mp1) << "\n"; return 0;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }
};

namespace {

// A word or a "quoted" text, with C escapes.
std::string TextArgument(std::istringstream& in) {
    in >> std::ws;
    // Escapes are decoded after the text is cut out, so a quoted text ends at the next quotation
    // mark even when a backslash precedes it. Only the quoted form can hold spaces or be empty.
    std::string word;
    if (in.peek() == '"') {
        in.get();
        std::getline(in, word, '"');
    } else if (!(in >> word)) {
        throw std::invalid_argument("text expected");
    }
    return Unescape(word);
}

std::vector<std::string> Words(std::istringstream& in) {
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool Has(const std::vector<std::string>& words, const char* word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

// The switches both commands share, as the dialogs leave them.
void SetOptions(FindSettings& s, const std::vector<std::string>& words, bool replace) {
    // Each switch is written whether or not its word is given, so nothing carries over from an
    // earlier command.
    s.CaseSensitive = !Has(words, "nocase");
    s.WholeWords = Has(words, "words");
    s.Direction = Has(words, "back") ? kSearchBackward : kSearchForward;
    // `block` wins over `buffers`, and `buffers` counts only for replace; a find that names it
    // searches the file.
    s.Scope = Has(words, "block") ? kScopeBlock : replace && Has(words, "buffers") ? kScopeAllBuffers : kScopeFile;
    s.Origin = Has(words, "full") ? kOriginFullScope : kOriginCursor;
    s.Confirmed = 1;
    Finds().SelectionFinds = s.WholeWords;
}

std::string HistoryLine(qp::History h) {
    std::string line;
    for (LONG i = 0; i < kHistoryTexts; ++i) {
        // Empty entries are left out, but an entry without a value is shown: "a", an empty one and
        // one without a value print as [0] "a" [2] missing.
        std::optional<std::string> t = qp::HistoryText(h, i);
        if (t && t->empty()) continue;
        line += " [" + std::to_string(i) + "] " + (t ? "\"" + Escape(*t) + "\"" : std::string("missing"));
    }
    return line;
}

}  // namespace

// The order matters: the state pointer is set before a window can get messages, and Presentation
// Manager needs the message queue and the registered classes before the first window is created.
FindDriver::FindDriver(MainWindow& main, EditWindow& window, std::ostream& out)
    : s_(std::make_unique<State>(main, window, out)) {
    gState = s_.get();
    State& s = *s_;
    Finds() = FindState{};  // each script starts without an earlier one's search
    qp::InstallFindRecords(&s.settings, &s.findRows, &s.replaceRows);
    qp::SetSearchDialogModule(NULLHANDLE);
    CreateSearchSemaphore();
    s.hab = WinInitialize(0);
    s.hmq = WinCreateMsgQueue(s.hab, 0);
    // Reserves room in each window for the one pointer that MakeWindow stores at QWL_USER.
    WinRegisterClass(s.hab, "QpDriverEdit", State::EditProc, 0, sizeof(void*));
    WinRegisterClass(s.hab, "QpDriverMain", State::MainProc, 0, sizeof(void*));
    s.waker = s.MakeWindow("QpDriverMain", nullptr, 899);
    window.hWndClient = s.MakeWindow("QpDriverEdit", &window, 1000);
    main.hWndFrame = main.hWndClient = s.MakeWindow("QpDriverMain", nullptr, 900);
}

FindDriver::~FindDriver() {
    State& s = *s_;
    // Searches may still be running. They are asked to stop, the remaining answers are dropped so
    // that further questions are cancelled, and Pump serves the threads until they have ended;
    // only then can the windows go.
    qp::RequestSearchAbort();
    s.answers.clear();
    s.Pump();
    for (HWND h : s.created)
        if (WinIsWindow(s.hab, h)) WinDestroyWindow(h);
    // These two objects outlive the driver, so they must not keep handles of destroyed windows.
    s_->window0.hWndClient = 0;
    s_->main0.hWndFrame = s_->main0.hWndClient = 0;
    for (LONG m = 1; m < kMainWindowSlots; ++m)
        if (s.mains[m]) {
            MainWnds[m] = nullptr;
            MainWndAllocated[m] = 0;
        }
    for (auto& p : s.panes) {
        // Matters for panes in main window 0, which lives on: its flags must not offer windows and
        // buffers that are freed with the panes. The other main windows have just left the tables.
        if (MainWindow* m = MainWindowAt(p->cur.mWnd)) {
            m->EWndAllocated[p->cur.eWnd] = 0;
            m->BufAllocated[p->cur.eBuf] = 0;
        }
    }
    qp::FreePattern();
    qp::FreeHistories();
    SetFindRecords(nullptr, nullptr, nullptr);
    if (s.hmq) WinDestroyMsgQueue(s.hmq);
    if (s.hab) WinTerminate(s.hab);
    gState = nullptr;
}

// The operations keep a pointer to the state, and `time` also a reference to the map, so they must
// not run after the driver is gone and the map must outlive them.
void FindDriver::AddOperations(std::map<std::string, DriverOp>& ops) {
    State* s = s_.get();
    std::ostream& out = s->out;
    auto start = [s, &out](const char* what, BOOL (*starter)()) {
        EditCursor* cur = s->Cursor();
        if (!cur) throw std::invalid_argument("no edit window");
        qp::SetSearchTarget(cur, cur->mWnd, cur->eWnd, cur->eBuf);
        // Taken before the thread starts, so that its end counts as new in Pump. A refused start
        // leaves both counts equal, and Pump then relies on the workers alone.
        s->endsAtStart = s->ends;
        out << what << ": " << (starter() ? "started" : "refused") << "\n";
    };
    // Copies the earlier operation before `replace` is overwritten below; in the other order both
    // names would start a search.
    ops["replacerange"] = ops["replace"];
    ops["find"] = [s, start](std::istringstream& in) {
        const std::string text = TextArgument(in);
        const auto words = Words(in);
        // The starter takes no arguments, so the text reaches the search only through the history.
        qp::AddToHistory(qp::History::Find, text);
        SetOptions(s->settings, words, false);
        s->settings.FindAll = Has(words, "all");
        s->settings.AddToCollector = Has(words, "add");
        s->settings.ClearAndFill = Has(words, "fill");
        Finds().FoundCount = 0;
        start("find", qp::StartFindThread);
    };
    // Repeats the last search with its other options unchanged: kind 1 is a find, any other kind
    // except 0 a replace. A change of direction restarts the count of finds, so two forward steps
    // and one back begin counting anew at the third.
    auto next = [s, start, &out](LONG direction) {
        FindState& f = Finds();
        if (f.LastSearchKind == 0) {
            out << "findnext: no search\n";
            return;
        }
        if (direction != s->settings.Direction) f.FoundCount = 0;
        s->settings.Direction = static_cast<uint8_t>(direction);
        // Without a find text nothing is started and nothing printed.
        if (!qp::HasFindText()) return;
        start(direction == kSearchForward ? "findnext" : "findprev",
              f.LastSearchKind == 1 ? qp::StartFindThread : qp::StartReplaceThread);
    };
    ops["findnext"] = [next](auto&) { next(kSearchForward); };
    ops["findprev"] = [next](auto&) { next(kSearchBackward); };
    ops["replace"] = [s, start](std::istringstream& in) {
        const std::string find = TextArgument(in);
        const std::string with = TextArgument(in);
        auto words = Words(in);
        qp::AddToHistory(qp::History::Find, find);
        qp::AddToHistory(qp::History::Replace, with);
        SetOptions(s->settings, words, true);
        s->settings.ReplaceAll = Has(words, "all");
        s->answers.clear();
        // The word after `answers` is the list: "1,3,4" queues three numbers. The bound skips an
        // `answers` that comes last, with no list behind it.
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] != "answers") continue;
            std::istringstream list(words[i + 1]);
            for (std::string a; std::getline(list, a, ',');) s->answers.push_back(std::stol(a));
        }
        start("replace", qp::StartReplaceThread);
    };
    ops["history"] = [&out](std::istringstream& in) {
        std::string which, what;
        in >> which >> what;
        if (which != "find" && which != "replace") throw std::invalid_argument("history find|replace ...");
        const qp::History h = which == "find" ? qp::History::Find : qp::History::Replace;
        if (what == "print") {
            const FindSettings& o = FindOptions();
            out << "history " << which << ":" << HistoryLine(h) << " current "
                << (h == qp::History::Find ? o.FindEntry : o.ReplaceEntry) << "\n";
        } else if (what == "delete") {
            // Stays -1 when no number follows, and is passed on like that.
            LONG index = -1;
            in >> index;
            out << "history delete: " << qp::DeleteFromHistory(h, index, false) << "\n";
        } else if (what == "clear") {
            out << "history clear: " << qp::DeleteFromHistory(h, 0, true) << "\n";
        } else {
            throw std::invalid_argument("history find|replace print|delete N|clear");
        }
    };
    // Only asks; the threads end later, so `wait` is still needed before results are printed.
    ops["abort"] = [](auto&) { qp::RequestSearchAbort(); };
    ops["window"] = [s](std::istringstream& in) {
        std::string where;
        if (!(in >> where)) throw std::invalid_argument("window [M/]E [FILE]");
        // "1/2" means edit window 2 of main window 1, and a plain "2" means edit window 2 of main
        // window 0.
        LONG m = 0, e = 0;
        size_t slash = where.find('/');
        if (slash != std::string::npos) {
            m = std::stol(where.substr(0, slash));
            e = std::stol(where.substr(slash + 1));
        } else {
            e = std::stol(where);
        }
        if (m < 0 || m >= kEditorSlots || e < 0 || e >= kEditWindowsPerMain) throw std::invalid_argument("no such window");
        std::string name;
        // Takes the rest of the line, so a file name may contain spaces. An empty rest means going
        // back to an existing window.
        std::getline(in >> std::ws, name);
        MainWindow& main = s->Main(m);
        if (name.empty()) {
            if (!EditWindowAt(&main, e)) throw std::invalid_argument("no window " + where);
            s->slot = m;
            s->eWnd = e;
            return;
        }
        if (EditWindowAt(&main, e)) throw std::invalid_argument("window " + where + " exists");
        LONG b = 0;
        while (b < kBuffersPerMain && main.BufAllocated[b]) ++b;
        if (b == kBuffersPerMain) throw std::invalid_argument("no free buffer");
        // Each pane is allocated on its own because its window keeps a pointer to it, which must
        // stay valid when the vector grows.
        s->panes.push_back(std::make_unique<Pane>());
        Pane& p = *s->panes.back();
        p.Enter(main, e, b);
        qp::LoadOptions options;
        options.maxFileSizeMB = 4096;
        if (qp::LoadFile(p.buf.get(), name, options) != qp::LoadOk) {
            // Frees the two slots before the pane goes, so that no entry marked as used refers to
            // a deleted object.
            main.EWndAllocated[e] = main.BufAllocated[b] = 0;
            s->panes.pop_back();
            throw std::invalid_argument("cannot load " + name);
        }
        AllocLineTags(p.buf.get());
        p.buf->Modified = 0;
        // Created only after the load succeeded, so a failed one leaves no window behind. Window 2
        // of main window 1 gets id 1000 + 20 + 2 = 1022.
        p.wnd.hWndClient = s->MakeWindow("QpDriverEdit", &p.wnd, static_cast<ULONG>(1000 + m * 20 + e));
        s->slot = m;
        s->eWnd = e;
    };
    // A copy of the earlier operation, taken first; looking it up later would find the new one and
    // call itself without end.
    auto wait = ops["wait"];
    ops["wait"] = [s, wait](std::istringstream& in) {
        s->Pump();
        if (wait) wait(in);
    };
    ops["time"] = [s, &ops, &out](std::istringstream& in) {
        std::string op;
        in >> op;
        auto it = ops.find(op);
        // `time` may not time itself, which would nest without need; other operations read their
        // arguments from the rest of the same line.
        if (it == ops.end() || op == "time") throw std::invalid_argument("unknown operation " + op);
        auto started = std::chrono::steady_clock::now();
        it->second(in);
        // The measured time runs from the start of the operation until its messages are served and
        // the thread count is back to zero, not just until the thread was started.
        s->Pump();
        while (qp::EditorThreadCount() != 0) qp::WaitForWorkers(10);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        out << "time: " << op << " " << ms << " ms\n";
    };
    auto print = ops["print"];
    ops["print"] = [s, print, &out](std::istringstream& in) {
        if (print) print(in);
        const FindSettings& o = FindOptions();
        FindState& f = Finds();
        out << "search: kind " << f.LastSearchKind << " found " << f.FoundCount << " all " << o.FoundAllCount
            << " running " << AnySearchRunning(nullptr) << " query " << (f.ReplaceQueryWnd ? 1 : 0) << "\n";
        // Covers only windows opened with `window`; the caller's first edit window is not among
        // the panes.
        for (auto& p : s->panes) {
            std::string text(static_cast<size_t>(p->buf->TextLen), '\0');
            CopyTextOut(p->buf.get(), 0, p->buf->TextLen, text.data());
            out << "window " << p->cur.mWnd << "/" << p->cur.eWnd << ": \"" << Escape(text) << "\" cursor "
                << p->cur.CursorOffset << " block " << p->cur.BlockBegin.offset << "-" << p->cur.BlockEnd.offset
                << " marked " << p->cur.MarkedCount << " modified " << p->buf->Modified << "\n";
        }
    };
}
