// The editor's logs, state dump and trap against their goals, each figure
// the median of interleaved rounds in one run:
//   10,000 debug-log entries from 4 threads beside the same entries
//   appended with plain open, write and close        <= 1.5x, no entry mixed
//   the state dump of 10 main windows x 20 edit windows <= 20 ms
//   a trapped load to its recovery, with the error entry, the report and
//   the dump written                                 <= 50 ms
// Prints the figures and a verdict per goal; exits 0 when a goal is
// missed and non-zero only when it cannot run.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/startup/EditorState.h"
#include "editor/startup/LoadTrap.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/startup/StateDump.h"
#include "os2.h"
#include "os2/internal/DriveTable.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 4;
// FromThreads gives each thread kEntries / kThreads = 2500 entries. The count must divide evenly,
// because EntriesIntact expects exactly kEntries in the log.
constexpr int kEntries = 10000;
constexpr int kRounds = 7;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy, so the caller's rounds keep their order. The middle element is a true median
// for odd counts only: index 3 of 7 rounds, index 10 of 21. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The text depends on the thread and entry number alone, so EntriesIntact can build it again from
// those two and compare. It must stay a single line, since the check reads up to the next line
// end.
std::string EntryText(int thread, int i) {
    char text[160];
    std::snprintf(text, sizeof text, "LoadFileThread termination:  FileName[C:\\WORK\\FILE%02d.TXT]  thread[%d]  entry[%05d]",
                  i % 100, thread, i);
    return text;
}

// The same entry as the debug log writes it, appended the plain way.
void PosixEntry(const std::string& path, const std::string& text) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm t{};
    localtime_r(&now.tv_sec, &t);
    char entry[1024];
    // The hour goes to a 12-hour clock: 0 gives (0 + 11) % 12 + 1 = 12, and 13 gives 1.
    // Milliseconds are cut to tens: 987654321 ns gives 98 * 10 = 980. EntriesIntact searches for
    // the "Logged @" and "Version 1.02.00" parts, so they must match its strings.
    int n = std::snprintf(entry, sizeof entry, "\nLogged @ %d:%02d:%02d:%03d %cm on %02d/%02d/%02d %s\n%s\n",
                          (t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec, int(now.tv_nsec / 10000000) * 10,
                          t.tm_hour < 12 ? 'a' : 'p', t.tm_mon + 1, t.tm_mday, t.tm_year % 100, "Version 1.02.00",
                          text.c_str());
    // O_APPEND puts each write at the current end of the file, so the four threads need no lock
    // between them. The open and close for every entry are part of the measured cost.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // Header and text go out in one call; split over two, another thread's entry could land
    // between them.
    ssize_t ignored = ::write(fd, entry, size_t(n));
    (void)ignored;
    ::close(fd);
}

// The time covers starting and joining the threads too, equally for both ways of logging. All
// threads share the one callable by reference, which the joins keep valid; t is copied because the
// loop changes it.
template <class F> double FromThreads(F entry) {
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &entry] {
            for (int i = 0; i < kEntries / kThreads; ++i) entry(t, i);
        });
    for (auto& th : threads) th.join();
    return Ms(Clock::now() - start);
}

// Every entry whole: the count and each text line as written.
bool EntriesIntact(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string log = s.str();
    int count = 0;
    for (size_t at = log.find("\nLogged @ "); at != std::string::npos; at = log.find("\nLogged @ ", at + 1)) {
        // The text starts 16 characters on, past "Version 1.02.00" and its line end.
        size_t text = log.find("Version 1.02.00\n", at);
        size_t end = text == std::string::npos ? text : log.find('\n', text + 16);
        // An entry cut off before its version or its closing line end fails the whole log.
        if (end == std::string::npos) return false;
        std::string line = log.substr(text + 16, end - text - 16);
        int thread = -1, i = -1;
        if (std::sscanf(line.c_str() + line.find("thread["), "thread[%d]  entry[%d]", &thread, &i) != 2) return false;
        // Two mixed entries may still yield a pair of numbers, so the whole line is compared with
        // the one built from them.
        if (line != EntryText(thread, i)) return false;
        ++count;
    }
    // A log that was never created reads as empty and fails here with a count of 0.
    return count == kEntries;
}

// 10 main windows with 20 edit windows and buffers each, in the tables.
struct Windows {
    Main main;
    // These vectors own the records, while the window tables hold plain pointers to them. Growing
    // a vector moves only the unique_ptrs, so the addresses in the tables stay valid.
    std::vector<std::unique_ptr<MainWindow>> mains;
    std::vector<std::unique_ptr<EditWindow>> edits;
    std::vector<std::unique_ptr<EditCursor>> cursors;
    std::vector<std::unique_ptr<EditBuffer>> buffers;
    Windows() {
        std::strcpy(main.Version, kEditorVersion);
        for (int slot = 0; slot < kEditorSlots; ++slot) {
            auto m = std::make_unique<MainWindow>();
            m->MainWnd = slot;
            for (int i = 0; i < kEditWindowsPerMain; ++i) {
                auto w = std::make_unique<EditWindow>();
                w->EWnd = i;
                w->EBuf = i;
                auto b = std::make_unique<EditBuffer>();
                std::snprintf(b->FileName, sizeof b->FileName, "C:\\WORK\\PROJECT\\WINDOW%02d\\FILE%02d.TXT", slot, i);
                // The address is taken before w is moved into edits below, which leaves w empty.
                m->EditWnds[i] = w.get();
                m->EWndAllocated[i] = 1;
                m->EditBuffers[i] = b.get();
                m->BufAllocated[i] = 1;
                cursors.push_back(std::make_unique<EditCursor>());
                m->EditCursors[i] = cursors.back().get();
                edits.push_back(std::move(w));
                buffers.push_back(std::move(b));
            }
            m->EWndCount = kEditWindowsPerMain;
            MainWnds[slot] = m.get();
            MainWndAllocated[slot] = 1;
            mains.push_back(std::move(m));
        }
        main.MWndCount = kEditorSlots;
        SetMainObject(&main);
    }
    ~Windows() {
        // This body runs before the members are destroyed, so the global tables let go of the
        // records while they still exist.
        SetMainObject(nullptr);
        for (int slot = 0; slot < kMainWindowSlots; ++slot) {
            MainWndAllocated[slot] = 0;
            MainWnds[slot] = nullptr;
        }
    }
};

int* WildPointer() {
    // Being volatile, the address is read at run time, so the compiler can't see a constant bad
    // pointer and drop or change the store.
    static volatile uintptr_t address = 0x10;
    return reinterpret_cast<int*>(address);
}

// A load thread that faults; the time from the fault to the end of its
// recovery (the error entry and the dump written, the report before).
double TrappedLoad() {
    // Stays -1 when SetLoadTrap fails, which main takes as unable to run.
    double ms = -1;
    std::thread t([&ms] {
        quillpad::LoadTrapRecord trap;
        if (!quillpad::SetLoadTrap(&trap)) return;
        // Static, so the time stored just before the fault survives the jump back to the recovery
        // point; a plain local changed after that point might not.
        static Clock::time_point fault;
        // The first pass gets 0 and goes on to the faulting store. The fault brings control back
        // here with a non-zero result, and this branch does the timed recovery work.
        if (DosSetRecoveryPoint(&trap.rr) != 0) {
            quillpad::ClearThreadTrap();
            quillpad::WriteErrorLog("An access violation has occurred in Quillpad buffer 1.", false);
            quillpad::WriteStateDump(trap.area.exceptionNum);
            ms = Ms(Clock::now() - fault);
            quillpad::UnsetLoadTrap(&trap);
            return;
        }
        fault = Clock::now();
        *WildPointer() = 1;
    });
    // The thread writes ms through a reference, so it must end before the value is read.
    t.join();
    return ms;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main() {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/qp_logs_bench_XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    quillpad::Editor().IniDir = os2::DrivePathOf(dir);
    const std::string ours = dir + "/qp_debug.log", plain = dir + "/plain.log";

    std::vector<double> oursMs, plainMs, ratios;
    bool intact = true;
    for (int round = 0; round < kRounds; ++round) {
        // Both ways append, so entries left from the round before would push the count over
        // kEntries. Removing a file that isn't there is no error.
        std::filesystem::remove(ours);
        std::filesystem::remove(plain);
        double a = FromThreads([](int t, int i) { quillpad::WriteDebugLog(EntryText(t, i)); });
        double b = FromThreads([&plain](int t, int i) { PosixEntry(plain, EntryText(t, i)); });
        intact = intact && EntriesIntact(ours) && EntriesIntact(plain);
        oursMs.push_back(a);
        plainMs.push_back(b);
        ratios.push_back(a / b);
    }
    // The median of the per-round ratios, each from two runs made back to back. It can differ from
    // the quotient of the two medians printed beside it.
    const double ratio = Median(ratios);
    std::printf("debug log, %d entries from %d threads: WriteDebugLog %.1f ms, open-append-close %.1f ms, ratio %.2fx "
                "(goal <= 1.5x): %s; entries whole: %s\n",
                kEntries, kThreads, Median(oursMs), Median(plainMs), ratio, Verdict(ratio <= 1.5),
                intact ? "yes" : "NO");

    std::vector<double> dumpMs, trapMs;
    {
        // The block ends the first Windows before the next is built; its destructor clears the
        // shared tables and would otherwise wipe the new entries.
        Windows windows;
        for (int round = 0; round < 21; ++round) {
            auto start = Clock::now();
            quillpad::WriteStateDump(0);
            dumpMs.push_back(Ms(Clock::now() - start));
        }
    }
    const double dump = Median(dumpMs);
    std::printf("state dump of %d main windows x %d edit windows: %.2f ms (goal <= 20 ms): %s\n", kEditorSlots,
                kEditWindowsPerMain, dump, Verdict(dump <= 20));

    {
        Windows windows;
        for (int round = 0; round < 21; ++round) {
            double ms = TrappedLoad();
            if (ms < 0) {
                std::fprintf(stderr, "the trap could not be set\n");
                return 1;
            }
            trapMs.push_back(ms);
        }
    }
    const double trap = Median(trapMs);
    std::printf("trapped load to its recovery (report, error entry and dump of 200 edit windows): %.2f ms "
                "(goal <= 50 ms): %s\n",
                trap, Verdict(trap <= 50));
    std::filesystem::remove_all(dir);
    return 0;
}
