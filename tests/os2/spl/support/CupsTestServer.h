// A cupsd of the test's own: configuration, spool, logs and a socket in a
// temporary folder, reached through CUPS_SERVER (set for the process while
// the server runs). Queues:
//   AddFileQueue  a raw queue whose backend appends every job's data, as
//                 submitted, to a file of the folder;
//   AddPdfQueue   cups-pdf with its description (the PDFs land in the
//                 output folder of cups-pdf's configuration, ~/PDF).
// Jobs are read back through libcups. The destructor stops cupsd and
// removes the folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace cupstest {

struct JobInfo {
    int id = 0;
    std::string title;
    int copies = 0;
    int state = 0;  // IPP job state (9 completed)
    std::string media;
};

class CupsTestServer {
public:
    // Null with the reason in *why where cupsd cannot run here.
    static std::unique_ptr<CupsTestServer> Start(std::string* why);
    ~CupsTestServer();
    CupsTestServer(const CupsTestServer&) = delete;
    CupsTestServer& operator=(const CupsTestServer&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& Socket() const { return socket_; }

    // The queue's output file in *output; false with lpadmin's complaint.
    bool AddFileQueue(const std::string& name, const std::string& description, std::string* output);
    bool AddPdfQueue(const std::string& name, const std::string& description);
    bool HasPdfBackend() const;
    bool SetDefault(const std::string& name);
    bool RemoveQueue(const std::string& name);
    // Runs a CUPS tool (lp, lpadmin ...) against the server; its exit code.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr);

    // Every job of the server, finished or not.
    std::vector<JobInfo> Jobs();
    // Waits until the job has ended (completed, cancelled or aborted), at
    // most `seconds`; its last state.
    JobInfo WaitForJob(int id, int seconds = 60);

    // The last lines of cupsd's error log, for failure messages.
    std::string LogTail() const;

private:
    CupsTestServer() = default;
    std::string folder_, socket_;
    int pid_ = -1;
    std::string previousServer_;
    bool hadPreviousServer_ = false;
};

// Runs a program and gives its standard output (and the exit code).
int RunProgram(const std::vector<std::string>& argv, std::string* output);

// The files cups-pdf wrote for jobs whose title starts with `title` (its
// output folder, ~/PDF of the job's user).
std::vector<std::string> PdfOutputs(const std::string& title);

}  // namespace cupstest
