// Container speed with 10,000 records in a tree of 100 hosts with 99
// connections each: inserting them all, a full repaint of the window, a
// repaint after one record's text changed, and paging through the tree.
// Headless desktop.
#include "bench/os2/HeadlessPm.h"
#include "os2.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Measures a container control in tree view holding 10,000 records. Texts builds the captions
// once, MakeContainer creates the window, and Fill inserts the records and returns them in item
// order. The records point straight into the strings of Texts, so that vector must keep its size
// and outlive every container. Session has to have started the window system before a window is
// made, which MakeContainer sees to. The insertion benchmark times the filling itself; the others
// fill and paint once before their timed loop.
std::vector<std::string>& Texts() {
    static std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        // Item 0 becomes "host 0", items 1 to 99 "connection 1" to "connection 99", and item 100
        // "host 100". Fill uses the same i % 100 test and the same count, so the two loops must
        // change together.
        for (int i = 0; i < 10000; ++i) t.push_back((i % 100 == 0 ? "host " : "connection ") + std::to_string(i));
        return t;
    }();
    return texts;
}

HWND MakeContainer() {
    Session();
    HWND cnr = WinCreateWindow(HWND_DESKTOP, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_MINIRECORDCORE | CCS_SINGLESEL, 0, 0, 800, 600, 0,
                               HWND_TOP, 1, nullptr, nullptr);
    CNRINFO ci{};
    ci.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
    WinSendMsg(cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    return cnr;
}

// 100 hosts, each with 99 connections, inserted one record at a time as
// the monitor does; the records in item order.
std::vector<PRECORDCORE> Fill(HWND cnr) {
    std::vector<PRECORDCORE> recs;
    PRECORDCORE host = nullptr;
    for (int i = 0; i < 10000; ++i) {
        // CCS_MINIRECORDCORE makes the container hand out the smaller record, so only fields at
        // the common start of both layouts, such as flRecordAttr and pszIcon, may be touched
        // through this pointer.
        auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(1))));
        // Expanded hosts show their connections, so all 10,000 lines count towards the height of
        // the tree.
        r->flRecordAttr = CRA_EXPANDED;
        r->pszIcon = Texts()[size_t(i)].data();
        bool isHost = i % 100 == 0;
        // A host has no parent and goes to the root level; a connection goes last under the latest
        // host. Record 205, for instance, lands under record 200.
        RECORDINSERT ri{sizeof(ri), reinterpret_cast<PRECORDCORE>(CMA_END), isHost ? nullptr : host, TRUE, CMA_TOP, 1};
        WinSendMsg(cnr, CM_INSERTRECORD, r, &ri);
        if (isHost) host = r;
        recs.push_back(r);
    }
    return recs;
}

void insert_10000_records_one_by_one(benchmark::State& state) {
    for (auto _ : state) {
        HWND cnr = MakeContainer();
        Fill(cnr);
        WinUpdateWindow(cnr);
        // Creating the window is part of the measured time, but destroying it with its 10,000
        // records is not.
        state.PauseTiming();
        WinDestroyWindow(cnr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(insert_10000_records_one_by_one)->Unit(benchmark::kMillisecond);

void repaint_tree_of_10000_records(benchmark::State& state) {
    HWND cnr = MakeContainer();
    Fill(cnr);
    WinUpdateWindow(cnr);
    for (auto _ : state) {
        WinInvalidateRect(cnr, nullptr, FALSE);
        WinUpdateWindow(cnr);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    WinDestroyWindow(cnr);
}
BENCHMARK(repaint_tree_of_10000_records)->Unit(benchmark::kMillisecond);

void invalidate_one_record_of_10000(benchmark::State& state) {
    HWND cnr = MakeContainer();
    std::vector<PRECORDCORE> recs = Fill(cnr);
    WinUpdateWindow(cnr);
    PRECORDCORE one[] = {recs[5]};
    for (auto _ : state) {
        // The caption stays "connection 5"; the flag alone makes the container treat it as
        // changed.
        WinSendMsg(cnr, CM_INVALIDATERECORD, one, MPFROM2SHORT(1, CMA_TEXTCHANGED));
        WinUpdateWindow(cnr);
    }
    state.SetItemsProcessed(state.iterations());
    WinDestroyWindow(cnr);
}
BENCHMARK(invalidate_one_record_of_10000)->Unit(benchmark::kMicrosecond);

void page_down_through_10000_records(benchmark::State& state) {
    HWND cnr = MakeContainer();
    Fill(cnr);
    WinUpdateWindow(cnr);
    for (auto _ : state) {
        if (!WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(500))) break;
        WinUpdateWindow(cnr);
        RECTL view;
        WinSendMsg(cnr, CM_QUERYVIEWPORTRECT, &view, MPFROM2SHORT(CMA_WORKSPACE, FALSE));
        // At the bottom of the workspace a large negative scroll returns to the top, so that any
        // number of iterations finds pages to scroll. The jump is inside the timed loop.
        if (view.yBottom <= 0) WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMSHORT(CMA_VERTICAL), MPFROMLONG(-1000000));
    }
    state.SetItemsProcessed(state.iterations());
    WinDestroyWindow(cnr);
}
BENCHMARK(page_down_through_10000_records)->Unit(benchmark::kMicrosecond);

}  // namespace
