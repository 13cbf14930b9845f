// Printing a 1,000-page text file, measured side by side and interleaved
// in one run, with a verdict per goal:
//   - the spool thread making the 1,000-page PDF (a spooler that takes the
//     finished document), against `enscript -p - | ps2pdf - out.pdf`: no
//     slower;
//   - to a PDF queue of a private cupsd (cups-pdf), from Print to the
//     finished PDF, against `lp -d PDF` of the same file and enscript |
//     ps2pdf: no slower than either, on BENCH_QUEUE_PAGES pages (100), as
//     cups-pdf's ghostscript steps would take the whole 1,000 pages
//     past the time of a CI run (for lp as well);
//   - to a port device (a file), against `pr -l 60 | sed 's/$/\r/'`:
//     within 2x;
//   - the print dialog opened with its queues, fonts and forms and painted
//     (headless): under 300 ms.
// Peak memory of this process is reported. A goal that cannot be measured
// here (no cupsd, no cups-pdf, a tool missing) says so; the program exits
// non-zero only when it cannot run at all.
#include "tests/shared/Blocks.h"
#include "tests/os2/spl/support/CupsTestServer.h"
#include "shared/print/PortPrinting.h"
#include "shared/print/PrintJobs.h"
#include "shared/print/SpoolPrinting.h"
#include "tarncore/PrintDefaults.h"
#include "tarncore/PrintRequest.h"
#include "os2/internal/Spooler.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace tarncore::print;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// atoi gives 0 for text without a leading number, so an unset, unreadable, zero or negative
// BENCH_RUNS all fall back to three rounds.
int Rounds() {
    const char* r = std::getenv("BENCH_RUNS");
    return r && std::atoi(r) > 0 ? std::atoi(r) : 3;
}

// Works on its own sorted copy. An even count takes the upper middle value, so 1, 2, 3, 4 gives 3.
// Failed rounds are negative and sort first: one failure in three still gives a real time, two
// give -1, which the verdicts reject. No rounds at all also gives -1.
double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds one run takes; a negative value when it failed.
double Time(const std::function<bool()>& run) {
    auto start = Clock::now();
    bool ok = run();
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? s : -1;
}

// True when the shell ends with status 0. For a pipeline that is the status of its last command.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }
// The shell's own lookup finds the tool without running it; its output is dropped to keep the
// report readable.
bool Have(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null 2>&1"); }

// A verdict is only printed; a goal that is not met does not change the exit status.
void Verdict(const char* goal, bool met) { std::printf("  goal: %-58s %s\n", goal, met ? "met" : "NOT met"); }
void Unmeasured(const char* goal, const std::string& why) { std::printf("  goal: %-58s not measured (%s)\n", goal, why.c_str()); }

// Borrows the open file: whoever opened it must keep it open while the sink is used, and closes it
// afterwards.
class FileSink : public PortSink {
public:
    explicit FileSink(FILE* f) : f_(f) {}
    // A short write, as on a full disk, is reported as a failure.
    bool Write(std::string_view bytes) override { return std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size(); }

private:
    FILE* f_;
};

// The value is the highest since the process started and never falls, so a later goal also shows
// what an earlier one reached. The tools run through the shell are child processes and are not
// counted. Linux gives it in KiB.
long PeakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void PortGoal(const std::string& dir, const std::string& file) {
    std::puts("Port printing of 1,000 pages into a file:");
    PortFile in;
    if (!ReadPrintFile(file, &in.bytes)) return Unmeasured("port printing within 2x of pr | sed", "no file");
    PrintSettings s{};
    // Sixty lines a page, the same as the pr -l 60 it is compared with.
    s.pageSize = 60;
    s.tabSize = 8;
    s.rangeFile = 1;
    // These limits lie beyond the file's 1,000 pages and 60,000 lines, so the range cuts nothing
    // off.
    s.endPage = 9999;
    s.endLine = 99999;
    std::atomic<bool> stop{false};
    std::vector<double> ours, theirs;
    for (int r = 0; r < Rounds(); ++r) {
        ours.push_back(Time([&] {
            FILE* f = std::fopen((dir + "/port.out").c_str(), "wb");
            if (!f) return false;
            FileSink sink(f);
            {
                // The inner block ends the stream before the file is closed, so anything its
                // destructor still writes finds the file open.
                PortStream out(sink);
                PrintPortFile(s, file, in, true, out, std::tm{}, stop, {});
            }
            // Closing flushes the C library's buffer, so a write that fails only then makes the
            // round count as failed.
            return std::fclose(f) == 0;
        }));
        theirs.push_back(Time([&] { return Shell("pr -l 60 '" + file + "' | sed 's/$/\\r/' > '" + dir + "/pr.out'"); }));
    }
    double a = Median(ours), b = Median(theirs);
    std::printf("  ours %.3f s, pr | sed %.3f s (ratio %.2f), median of %d\n", a, b, a / b, Rounds());
    // Both medians must be positive, since a failed side is -1 and would otherwise pass as very
    // fast. With 0.30 s against 0.20 s the goal is met, as 0.30 is not above 0.40.
    Verdict("port printing within 2x of pr -l 60 | sed", a > 0 && b > 0 && a <= 2 * b);
}

// Waits for a job to complete and for cups-pdf's file of the title.
bool Finished(cupstest::CupsTestServer& server, int job, const std::string& title) {
    // A job number of 0 or less means that nothing was queued, so there is no wait. State 9 is
    // "completed" in the printing protocol IPP; any other final state is a failure.
    if (job <= 0 || server.WaitForJob(job, 100).state != 9) return false;
    // The file is looked for separately from the job's state, for up to 60 seconds. The 20 ms
    // pause between looks is the most it should add to a measured time, give or take the
    // scheduler.
    auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        if (!cupstest::PdfOutputs(title).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Must run before a job is timed: a PDF left by an earlier run under the same title would make
// Finished return at once.
void ForgetOutputs(const std::string& title) {
    for (const auto& f : cupstest::PdfOutputs(title)) fs::remove(f);
}

// The same job for the document and queue goals; only the file and queue differ. The page and line
// limits lie above what the bench files hold, so whole files are printed.
SpoolJob BenchJob(const std::string& file, const std::string& queue) {
    SpoolJob job;
    job.settings.rangeFile = 1, job.settings.endPage = 9999, job.settings.endLine = 99999, job.settings.unitsMm = 1;
    double margins[4] = {12, 12, 19, 12};
    std::memcpy(job.margins, margins, sizeof margins);
    std::strcpy(job.textFont.faceName, "DejaVu Sans Mono");
    // The size is given in both units, 100 tenths of a point being 10 points.
    job.textFont.decipoints = 100, job.textFont.points = 10;
    // Copied after the text font is filled in, so headers use the same face and size.
    job.headerFont = job.textFont;
    job.files = {file};
    job.queueName = queue;
    job.printerDescription = queue;
    job.copiesParam = "COP=1";
    return job;
}

// An A4 queue that takes the finished document and keeps nothing.
class TakingSpooler : public os2::spl::Spooler {
public:
    bool Destinations(std::vector<os2::spl::Destination>* out, std::string*) override {
        os2::spl::Destination d;
        d.name = "Bench";
        d.info = "Bench queue";
        d.isDefault = true;
        // Sizes are in hundredths of a millimetre: 21000 by 29700 is the 210 by 297 mm of A4, and
        // each margin of 500 is 5 mm.
        d.media = {{"iso_a4_210x297mm", "A4", 21000, 29700, 500, 500, 500, 500}};
        d.defaultMedia = d.media[0].name;
        out->assign(1, d);
        return true;
    }
    // Answers at once with a job number and drops the document, so the time measured is that of
    // making it and not of any queue.
    int Submit(const os2::spl::SpoolDocument&, std::string*) override { return 1; }
};

void DocumentGoal(const std::string& dir, const std::string& file) {
    std::puts("The spool thread making the 1,000-page PDF:");
    const char* goal = "the PDF made no slower than enscript | ps2pdf";
    if (!Have("enscript") || !Have("ps2pdf")) return Unmeasured(goal, "enscript or ps2pdf missing");
    // Stays installed for all rounds and is taken out after them, because QueueGoal must reach the
    // queue of the test server instead.
    os2::spl::SetSpooler(std::make_shared<TakingSpooler>());
    std::vector<double> ours, enscript;
    LONG pages = 0;
    long peak = 0;
    for (int r = 0; r < Rounds(); ++r) {
        ours.push_back(Time([&] {
            SpoolJob job = BenchJob(file, "Bench");
            SpoolResult result = SpoolFiles(job, {}, std::tm{});
            // Kept for the report, which shows the page count of the last round.
            pages = result.pagesPrinted;
            peak = std::max(peak, PeakKilobytes());
            return result.spooled;
        }));
        enscript.push_back(Time([&] { return Shell("enscript -q -p - '" + file + "' | ps2pdf - '" + dir + "/enscript.pdf'"); }));
    }
    os2::spl::SetSpooler(nullptr);
    double a = Median(ours), b = Median(enscript);
    std::printf("  ours %.2f s (%ld pages), enscript | ps2pdf %.2f s (ratio %.2f), median of %d\n", a, long(pages), b, a / b,
                Rounds());
    std::printf("  peak memory of this process: %ld KiB\n", peak);
    Verdict(goal, a > 0 && b > 0 && a <= b);
}

// The server is null when it could not start, and the reason passed along is then printed in place
// of a verdict. Checks come before any timing, so a missing tool never shows up as a slow or
// failed round.
void QueueGoal(cupstest::CupsTestServer* server, const std::string& dir, const std::string& why) {
    const char* env = std::getenv("BENCH_QUEUE_PAGES");
    const int pageCount = env && std::atoi(env) > 0 ? std::atoi(env) : 100;
    std::printf("A %d-page file to a PDF queue, from Print to the finished PDF:\n", pageCount);
    std::string file = dir + "/queue.txt";
    {
        std::ofstream text(file);
        // Sixty lines make a page, so the default of 100 pages writes 6,000 lines.
        for (int i = 1; i <= pageCount * 60; ++i) text << "Line " << i << " of a long listing, with some words to fill the line\n";
    }
    const char* goal = "the PDF queue no slower than lp -d PDF and enscript | ps2pdf";
    if (!server) return Unmeasured(goal, why);
    if (!server->HasPdfBackend() || !server->AddPdfQueue("PDF", "PDF files"))
        return Unmeasured(goal, "cups-pdf is not installed");
    if (!Have("enscript") || !Have("ps2pdf")) return Unmeasured(goal, "enscript or ps2pdf missing");
    std::vector<double> ours, lp, enscript;
    long peak = 0;
    for (int r = 0; r < Rounds(); ++r) {
        // Each round has its own title, and the text is copied to a file of that name, since
        // BenchJob takes no title and the finished PDF is looked up by it. The copying and the
        // removal of old outputs happen before the clock starts.
        std::string title = "twbench" + std::to_string(r);
        fs::path copy = fs::path(dir) / (title + ".txt");
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        ForgetOutputs(title);
        ours.push_back(Time([&] {
            SpoolJob job = BenchJob(copy.string(), "PDF");
            SpoolResult result = SpoolFiles(job, {}, std::tm{});
            peak = std::max(peak, PeakKilobytes());
            // The clock runs until the PDF exists, not merely until the job is handed over; the lp
            // side below waits in the same way.
            return result.spooled && Finished(*server, result.jobNumber, title);
        }));
        std::string lpTitle = "twlp" + std::to_string(r);
        ForgetOutputs(lpTitle);
        lp.push_back(Time([&] {
            std::string out;
            if (server->Run({"lp", "-d", "PDF", "-t", lpTitle, file}, &out) != 0) return false;
            // lp answers with a request id such as PDF-12. The number is read after the four
            // characters "PDF-" and ends at the first non-digit, giving 12. Without that text the
            // id is 0, which Finished refuses.
            size_t dash = out.find("PDF-");
            int id = dash == std::string::npos ? 0 : std::atoi(out.c_str() + dash + 4);
            return Finished(*server, id, lpTitle);
        }));
        enscript.push_back(Time([&] {
            return Shell("enscript -q -p - '" + file + "' | ps2pdf - '" + dir + "/enscript.pdf'");
        }));
    }
    double a = Median(ours), b = Median(lp), c = Median(enscript);
    std::printf("  ours %.2f s, lp -d PDF %.2f s, enscript | ps2pdf %.2f s, median of %d\n", a, b, c, Rounds());
    std::printf("  peak memory of this process while printing: %ld KiB\n", peak);
    // All three must have succeeded, because a failed competitor's -1 must not decide the goal.
    Verdict(goal, a > 0 && b > 0 && c > 0 && a <= b && a <= c);
}

void DialogGoal(cupstest::CupsTestServer* server, const std::string& why) {
    std::puts("The print dialog opened with its queues, fonts and forms, painted (headless):");
    const char* goal = "the print dialog open to pixels under 300 ms";
    if (!server) return Unmeasured(goal, why);
    std::string office;
    if (!server->AddFileQueue("Office", "Office laser", &office)) return Unmeasured(goal, "no queue");
    twtest::TestBlocks b;
    if (b.Init() != 1) return Unmeasured(goal, "the blocks did not start");
    TwFillPrintDefaults(b.ini.get());
    std::string file = fs::temp_directory_path() / "twbench-dialog.txt";
    std::ofstream(file) << "text\n";
    PCSZ names[] = {file.c_str()};
    std::vector<double> times;
    // At least five openings are timed even when BENCH_RUNS asks for fewer, as one opening is
    // short and its time varies more.
    for (int r = 0; r < std::max(5, Rounds()); ++r) {
        times.push_back(Time([&] {
            return b.pm.Run([&] {
                // The request and the names it points to live on the stack. The dialog is
                // destroyed before they go out of scope, so it never holds a dangling pointer.
                PRINTREQUEST request{sizeof(PRINTREQUEST), PRINT_REQUEST_FILES, nullptr, names, 1};
                HWND dlg = WinLoadDlg(HWND_DESKTOP, b.frame, PrintDlgProc, b.hmodCore, 1800, &request);
                if (!dlg) return false;
                WinShowWindow(dlg, TRUE);
                // Paints at once instead of leaving it to a later message, so the drawing falls
                // within the measured time.
                WinUpdateWindow(dlg);
                WinDestroyWindow(dlg);
                return true;
            });
        }));
    }
    fs::remove(file);
    // Times are in seconds: the report multiplies by 1000, and the limit of 0.3 is 300 ms.
    double m = Median(times);
    std::printf("  open, fill and paint %.1f ms, median of %zu\n", m * 1000, times.size());
    Verdict(goal, m > 0 && m < 0.3);
}

}  // namespace

int main() {
    // The process number keeps the files of two runs at the same time apart.
    std::string dir = (fs::temp_directory_path() / ("twprintbench-" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "print bench: no work folder %s\n", dir.c_str());
        return 1;
    }
    std::string file = dir + "/thousand.txt";
    {
        std::ofstream text(file);
        // 60,000 lines at 60 a page make the 1,000 pages. The stream is closed at the end of the
        // block, before a goal reads the file.
        for (int i = 1; i <= 60000; ++i) text << "Line " << i << " of a long listing, with some words to fill the line\n";
        if (!text) {
            std::fprintf(stderr, "print bench: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    PortGoal(dir, file);
    DocumentGoal(dir, file);
    std::string why;
    // Started only now, as the first two goals need no print server. A failed start leaves a null
    // pointer and a reason, and the two remaining goals report themselves as not measured.
    auto server = cupstest::CupsTestServer::Start(&why);
    QueueGoal(server.get(), dir, why);
    DialogGoal(server.get(), why);
    // Print threads are given time to end while the server and the work folder still exist; both
    // are removed after this.
    WaitForPrintThreads(10000);
    server.reset();
    fs::remove_all(dir, ec);
    return 0;
}
