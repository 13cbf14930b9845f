/*
 * Runs print jobs in the background. StartSpoolThread and StartPortThread take over a job and pass
 * its work to Start, which counts the thread, gives it a message queue and runs the work under one
 * mutex, so a later job waits for the earlier one. Spool work goes to SpoolFiles; port work goes
 * to RunPortJob, which sends file after file to the port and reports through callbacks that post
 * to the progress dialog. WaitForPrintThreads waits on the same counter that Start keeps.
 */
#include "shared/print/PrintJobs.h"
#include "shared/Globals.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/pmwin.h"
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace tarncore::print {

namespace {

// Print threads run one at a time.
std::mutex& PrintMutex() {
    static std::mutex mutex;
    return mutex;
}

struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by the mutex above; it includes threads that still wait for their turn to print.
    int count = 0;
};
Running& Threads() {
    static Running* running = new Running;  // outlives threads still ending at exit
    return *running;
}

void Info(const std::string& text) {
    if (AppData* app = tw::App()) {
        std::strncpy(app->szInfo, text.c_str(), sizeof app->szInfo - 1);
        PostInfoMsg(0, FALSE, TRUE, TRUE);
    }
}
void Warn(const std::string& text) {
    if (AppData* app = tw::App()) {
        std::strncpy(app->szWarn, text.c_str(), sizeof app->szWarn - 1);
        PostWarnMsg(0, TRUE);
    }
}
void Status(const std::string& text) { SetMsgToTop(nullptr, text.c_str()); }
void Box(const std::string& text, const std::string& title) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title.c_str(), 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

std::tm Now() {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    return now;
}

// A thread with a message queue (for its boxes) that is counted while it runs.
template <class Body> bool Start(Body body) {
    {
        std::lock_guard lock(Threads().mutex);
        // Counted before the thread exists, so a wait that begins right after Start returns
        // already sees it. The catch block takes the count back when no thread could be created.
        ++Threads().count;
    }
    try {
        std::thread([body = std::move(body)]() mutable {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            {
                std::lock_guard serial(PrintMutex());
                body();
            }
            if (hmq) WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
            // Comes after the message queue is gone, so whoever sees a count of zero knows that
            // this clean-up is finished too.
            std::lock_guard lock(Threads().mutex);
            --Threads().count;
            Threads().ended.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        std::lock_guard lock(Threads().mutex);
        --Threads().count;
        return false;
    }
}

// Borrows the handle; RunPortJob closes it. A write that takes only part of the bytes counts as
// failed.
class FileSink : public PortSink {
public:
    explicit FileSink(HFILE h) : h_(h) {}
    bool Write(std::string_view bytes) override {
        ULONG written = 0;
        return DosWrite(h_, bytes.data(), ULONG(bytes.size()), &written) == NO_ERROR && written == bytes.size();
    }

private:
    HFILE h_;
};

}  // namespace

LONG RunPortJob(PortJob& job, const std::tm& now, const PortProgress& progress,
                const std::function<void(const std::string&, const std::string&)>& errorBox) {
    ValidatePrintSettings(&job.settings);
    std::atomic<bool> never{false};
    // PrintPortFile needs a flag to test, so a job without one gets a local flag that stays false.
    const std::atomic<bool>& stop = job.stop ? *job.stop : never;
    LONG printed = 0;
    std::vector<std::string> files;
    // Empty paths are dropped first because the number of files left tells PrintPortFile whether
    // it prints the only one.
    for (const auto& f : job.files)
        if (!f.empty()) files.push_back(f);
    const int port = PortOf(job.settings);
    for (const std::string& path : files) {
        if (stop.load() || (progress.goOn && !progress.goOn())) break;
        std::string portName = port ? "LPT" + std::to_string(port) : std::string(job.settings.port);
        HFILE h = 0;
        ULONG action = 0;
        // The port is opened and closed for each file. A failure is reported and only that file is
        // skipped.
        if (!port || DosOpen(portName.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                             OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR) {
            if (errorBox) errorBox("Could not open printer port " + portName + "\n\n" + path, "Print error");
            continue;
        }
        PortFile file;
        if (!ReadPrintFile(path, &file.bytes)) {
            DosClose(h);
            if (errorBox) errorBox("Failed to open " + path + " for printing.", "Print error");
            continue;
        }
        FileSink sink(h);
        {
            // This inner block ends the stream's life before DosClose: its destructor still
            // flushes buffered text to the handle.
            PortStream out(sink);
            PortFileResult r = PrintPortFile(job.settings, path, file, files.size() == 1, out, now, stop, progress);
            printed += r.pagesPrinted;
        }
        DosClose(h);
    }
    return printed;
}

bool StartSpoolThread(std::unique_ptr<SpoolJob> job) {
    std::shared_ptr<SpoolJob> owned(std::move(job));
    return Start([owned] {
        SpoolCallbacks cb;
        cb.warning = Warn;
        cb.info = Info;
        cb.status = Status;
        cb.errorBox = Box;
        cb.nonText = [](const std::string& path) {
            std::string text = path + " \nis not a ASCII text file.\n\nPress YES to print in hex, NO to skip.";
            Warn(text);
            ULONG answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), "Print Query", 0,
                                         MB_YESNOCANCEL | MB_QUERY | MB_MOVEABLE);
            // Cancel, or a box that could not be shown, stops the job.
            return answer == MBID_YES ? NonTextAnswer::Hex : answer == MBID_NO ? NonTextAnswer::Skip : NonTextAnswer::Stop;
        };
        SpoolFiles(*owned, cb, Now());
    });
}

bool StartPortThread(std::unique_ptr<PortJob> job) {
    std::shared_ptr<PortJob> owned(std::move(job));
    return Start([owned] {
        // Cleared only once this job has its turn, so a stop meant for the job before it does not
        // end this one. The job's own cancelled flag is not reset.
        PortPrintStop().store(false);
        const HWND dialog = owned->progressDialog;
        // The user may close the dialog while printing goes on, so each post first checks that it
        // is still the current one.
        auto open = [dialog] { return dialog && ProgressDialog() == dialog; };
        PortProgress progress;
        progress.status = [](const std::string& text) { Info(text); };
        progress.done = Info;
        progress.pageStarted = [open, dialog](LONG page) {
            if (open()) WinPostMsg(dialog, kPortPageMsg, MPFROMLONG(page), MPVOID);
        };
        progress.pageCount = [open, dialog](LONG pages) {
            if (open()) WinPostMsg(dialog, kPortPageCountMsg, MPFROMLONG(pages), MPVOID);
        };
        progress.goOn = [owned] { return !PortPrintStop().load() && !(owned->cancelled && owned->cancelled->load()); };
        RunPortJob(*owned, Now(), progress, Box);
        if (open()) WinPostMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
    });
}

bool WaitForPrintThreads(ULONG milliseconds) {
    std::unique_lock lock(Threads().mutex);
    // True once no thread is left, false when the time ran out first; the threads themselves are
    // not stopped.
    return Threads().ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return Threads().count == 0; });
}

}  // namespace tarncore::print
