// A headless window system with main windows and edit windows whose
// clients are real windows on a PM thread: their procedures route the
// search threads' messages to the engine's entries as the editor's windows
// do, and can answer the replace query from a script. The window side
// records what the threads show, under a lock, since the threads and the
// PM thread both report.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "tests/editor/engine/EditPane.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/find/FindHistory.h"
#include "editor/engine/LineMarks.h"
#include "editor/engine/Memory.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/SearchMessages.h"
#include "editor/engine/find/SearchPattern.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "editor/records/FindSettings.h"

// Records hints, messages, beeps and boxes from any thread.
class LockedServices final : public QuietWindowServices {
public:
    std::vector<std::string> Hints() { return Take(hints_); }
    std::vector<std::string> Messages() { return Take(messages_); }
    std::vector<std::string> Beeps() { return Take(beeps_); }
    std::vector<std::string> Boxes() { return Take(boxes_); }

    void StatusMessage(MainWindow* main, const std::string& text, LONG, LONG, LONG, LONG) override {
        Add(messages_, std::to_string(main ? main->MainWnd : -1) + ": " + text);
    }
    LONG MessageBox(BoxKind, const std::string& title, const std::string& text) override {
        Add(boxes_, title + ": " + text);
        return kAnswerCancel;
    }
    void StatusHint(MainWindow*, const std::string& text, LONG) override { Add(hints_, text); }
    void Beep(LONG frequency, LONG duration) override {
        Add(beeps_, std::to_string(frequency) + "/" + std::to_string(duration));
    }

private:
    std::vector<std::string> Take(std::vector<std::string>& v) {
        std::lock_guard lock(m_);
        std::vector<std::string> out;
        out.swap(v);
        return out;
    }
    void Add(std::vector<std::string>& v, const std::string& s) {
        std::lock_guard lock(m_);
        v.push_back(s);
    }
    std::mutex m_;
    std::vector<std::string> hints_, messages_, beeps_, boxes_;
};

class SearchWorld {
public:
    os2::pmtest::PmThread pm;
    LockedServices services;
    FindSettings settings;
    HistoryRows findRows = {}, replaceRows = {};
    std::unique_ptr<MainWindow> mains[kMainWindowSlots];
    std::vector<std::unique_ptr<Pane>> panes;

    // What the windows received.
    std::atomic<int> ended{0}, replaceEnded{0}, queries{0}, collectorAsks{0}, collectorUpdates{0};
    // Runs on the PM thread after each query was shown (before a scripted
    // answer is given).
    std::function<void(Pane&)> onQuery;
    // The Collector opens when the main window is asked (kFindCollector);
    // the main window answers that it opens it.
    bool collectorOpens = true;
    bool collectorAnswers = true;

    SearchWorld() {
        Settings() = EngineSettings{};
        Finds() = FindState{};
        for (LONG i = 0; i < kEditOptionsCount; ++i) EditOptionsAt(i) = EditOptions{};
        qp::InstallFindRecords(&settings, &findRows, &replaceRows);
        qp::SetSearchDialogModule(NULLHANDLE);
        SetWindowServices(&services);
        CreateSearchSemaphore();
        pm.Run([] {
            WinRegisterClass(0, "QpFindEdit", EditProc, 0, sizeof(void*));
            WinRegisterClass(0, "QpFindMain", MainProc, 0, sizeof(void*));
        });
        World() = this;
    }
    ~SearchWorld() {
        qp::RequestSearchAbort();
        qp::WaitForWorkers(60000);
        pm.Run([&] {
            for (auto& p : panes)
                if (p->wnd.hWndClient && WinIsWindow(0, p->wnd.hWndClient)) WinDestroyWindow(p->wnd.hWndClient);
            for (auto& m : mains)
                if (m && m->hWndFrame) WinDestroyWindow(m->hWndFrame);
        });
        World() = nullptr;
        for (LONG s = 0; s < kMainWindowSlots; ++s) {
            MainWnds[s] = nullptr;
            MainWndAllocated[s] = 0;
        }
        qp::FailAllocationAfter(-1);
        qp::FreePattern();
        qp::FreeHistories();
        SetFindRecords(nullptr, nullptr, nullptr);
        SetWindowServices(nullptr);
        Finds() = FindState{};
        FoundTextLength = 0;
        ReleaseSearch();
    }

    MainWindow& Main(LONG slot) {
        if (!mains[slot]) {
            mains[slot] = std::make_unique<MainWindow>();
            MainWindow* m = mains[slot].get();
            m->MainWnd = slot;
            MainWnds[slot] = m;
            MainWndAllocated[slot] = 1;
            if (slot < kCollectorSlot) {
                m->hWndFrame = pm.Run([&] {
                    HWND h = WinCreateWindow(HWND_DESKTOP, "QpFindMain", nullptr, 0, 0, 0, 10, 10, 0, HWND_TOP,
                                             static_cast<ULONG>(200 + slot), nullptr, nullptr);
                    WinSetWindowPtr(h, QWL_USER, m);
                    return h;
                });
                m->hWndClient = m->hWndFrame;
            }
        }
        return *mains[slot];
    }

    // An edit window eWnd of main window slot showing buffer eBuf with the
    // text, its client a visible window of 640 x 350 at (x, y).
    Pane& AddPane(LONG slot, LONG eWnd, LONG eBuf, const std::string& text, const char* name = "C:\\dir\\file.txt",
                  LONG x = 100, LONG y = 100) {
        MainWindow& m = Main(slot);
        panes.push_back(std::make_unique<Pane>());
        Pane& p = *panes.back();
        const bool fresh = !m.BufAllocated[eBuf];
        p.Enter(m, eWnd, eBuf);
        if (fresh) {
            std::strncpy(p.buf->FileName, name, sizeof p.buf->FileName - 1);
            FillBufferText(p.buf.get(), text.data(), static_cast<LONG>(text.size()));
            AllocLineTags(p.buf.get());
        }
        p.wnd.hWndClient = pm.Run([&] {
            HWND h = WinCreateWindow(HWND_DESKTOP, "QpFindEdit", nullptr, WS_VISIBLE, x, y, 640, 350, 0, HWND_TOP,
                                     static_cast<ULONG>(300 + slot * 20 + eWnd), nullptr, nullptr);
            WinSetWindowPtr(h, QWL_USER, &p);
            return h;
        });
        return p;
    }

    EditBuffer* Buffer(LONG slot, LONG eBuf) { return BufferAt(MainWindowAt(slot), eBuf); }
    std::string Text(LONG slot, LONG eBuf) {
        EditBuffer* b = Buffer(slot, eBuf);
        std::string s(static_cast<size_t>(b->TextLen), '\0');
        CopyTextOut(b, 0, b->TextLen, s.data());
        return s;
    }

    // The find and replace texts become the current entries; options as given.
    void Texts(const std::string& find, const std::string& replace = {}) {
        qp::AddToHistory(qp::History::Find, find);
        qp::AddToHistory(qp::History::Replace, replace);
    }
    void Target(Pane& p) { qp::SetSearchTarget(&p.cur, p.cur.mWnd, p.cur.eWnd, p.cur.eBuf); }

    // Starts a thread on the pane and waits until it ended and its end was
    // handled by the edit window (or, for a refused start, returns false).
    bool Run(Pane& p, bool replace) {
        Target(p);
        const int before = ended + replaceEnded;
        if (!(replace ? qp::StartReplaceThread() : qp::StartFindThread())) return false;
        return WaitEnded(before);
    }
    bool WaitEnded(int before) {
        bool seen = os2::pmtest::WaitUntil([&] { return ended + replaceEnded > before; }, std::chrono::seconds(60));
        return qp::WaitForWorkers(60000) && seen && os2::pmtest::WaitIdle();
    }
    bool Find(Pane& p) { return Run(p, false); }
    bool Replace(Pane& p) { return Run(p, true); }

    // Scripted answers of the query, as button ids; used up one per question.
    void Answers(std::initializer_list<USHORT> ids) {
        std::lock_guard lock(answerLock_);
        answers_.insert(answers_.end(), ids.begin(), ids.end());
    }

    static SearchWorld*& World() {
        static SearchWorld* world = nullptr;
        return world;
    }

private:
    std::mutex answerLock_;
    std::deque<USHORT> answers_;

    bool NextAnswer(USHORT* id) {
        std::lock_guard lock(answerLock_);
        if (answers_.empty()) return false;
        *id = answers_.front();
        answers_.pop_front();
        return true;
    }

    static MRESULT EXPENTRY EditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        auto* p = static_cast<Pane*>(WinQueryWindowPtr(hwnd, QWL_USER));
        SearchWorld* w = World();
        if (!p || !w) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        switch (msg) {
        case qp::kSearchEnded:
            qp::OnSearchEnded(&p->wnd);
            ++w->ended;
            return 0;
        case qp::kReplaceEnded:
            qp::OnReplaceEnded(&p->wnd);
            ++w->replaceEnded;
            return 0;
        case qp::kReplaceQuery: {
            qp::OnReplaceQuery(&p->wnd, static_cast<const char*>(PVOIDFROMMP(mp1)));
            if (w->onQuery) w->onQuery(*p);
            ++w->queries;
            USHORT id;
            if (HWND query = Finds().ReplaceQueryWnd; query && w->NextAnswer(&id))
                WinPostMsg(query, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            return 0;
        }
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }

    static MRESULT EXPENTRY MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        SearchWorld* w = World();
        if (!w) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        switch (msg) {
        case qp::kFindCollector:
            ++w->collectorAsks;
            if (w->collectorOpens) w->Main(kCollectorSlot);
            return MRFROMLONG(w->collectorAnswers ? 1 : 0);
        case qp::kCollectorUpdate: ++w->collectorUpdates; return 0;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }
};
