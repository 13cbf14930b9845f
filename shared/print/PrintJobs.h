// The print threads: a spooled job (all files as one document on a queue)
// and a port job (plain text to LPT1-LPT3). Each takes its job whole,
// prints one after another with every other print thread (the print
// mutex), reports through the file manager's message line and boxes, and
// frees the job at its end.
#pragma once
#include "shared/print/PortPrinting.h"
#include "shared/print/SpoolPrinting.h"
#include "os2/pmwin.h"
#include <atomic>
#include <memory>

namespace tarncore::print {

struct PortJob {
    PrintSettings settings{};
    std::vector<std::string> files;
    std::atomic<bool>* stop = nullptr;  // set by Cancel; may be null
    std::shared_ptr<std::atomic<bool>> cancelled;  // the progress dialog's Cancel
    HWND progressDialog = 0;            // gets the page messages while it is open
};

// The port thread's stop request: set by Cancel in the port options and the
// progress dialog, cleared when a port job begins to print.
std::atomic<bool>& PortPrintStop();
// The open port options and "Printing" dialogs (0 when none).
HWND PortOptionsDialog();
HWND ProgressDialog();
// Posted by the port thread to the "Printing" dialog: mp1 the page being
// printed, the page count.
inline constexpr ULONG kPortPageMsg = 4097, kPortPageCountMsg = 4098;

// Start the threads; false (and the job freed) when no thread can start.
bool StartSpoolThread(std::unique_ptr<SpoolJob> job);
bool StartPortThread(std::unique_ptr<PortJob> job);

// Runs a port job on the calling thread: the files to the port named by
// the settings; pages printed over all files.
LONG RunPortJob(PortJob& job, const std::tm& now, const PortProgress& progress,
                const std::function<void(const std::string& text, const std::string& title)>& errorBox);

// Waits for the print threads started so far to end (for tests and the
// program's end), at most `milliseconds`; true when none runs.
bool WaitForPrintThreads(ULONG milliseconds);

}  // namespace tarncore::print
