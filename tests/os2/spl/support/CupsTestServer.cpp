/*
 * Starts a private cupsd in a temporary folder and drives it through the CUPS command line tools
 * and libcups. Start writes the folder tree, a small backend and both configuration files, spawns
 * the daemon, waits until its socket accepts connections and only then points CUPS_SERVER at it.
 * The queue methods run lpadmin, which finds the server through that inherited variable, while
 * Jobs connects to the socket directly. The destructor stops the daemon before it resets the
 * variable and deletes the folder. Because the environment is shared by the whole process, two
 * servers should not be alive at once.
 */
#include "tests/os2/spl/support/CupsTestServer.h"
#include <cups/cups.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;
namespace fs = std::filesystem;

namespace cupstest {

namespace {

constexpr char kCupsd[] = "/usr/sbin/cupsd";
constexpr char kServerBin[] = "/usr/lib/cups";

// The stream is a temporary, so the file is closed before the permissions are set. Setting them
// explicitly makes the mode independent of the umask.
void Write(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
    std::ofstream(path) << text;
    fs::permissions(path, perms);
}

// Tells whether something listens on the socket; the mere existence of the socket file would not
// be enough, as connect must succeed.
bool Accepts(const std::string& socketPath) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that the cleared structure supplies. On
    // Linux sun_path has 108 bytes, so 107 characters is the longest path accepted.
    if (socketPath.size() >= sizeof a.sun_path) return false;
    socketPath.copy(a.sun_path, socketPath.size());
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Starts a program without waiting for it and returns its pid, or -1. A negative outFd leaves the
// child with the caller's output; otherwise both standard output and standard error go to outFd.
pid_t Spawn(const std::vector<std::string>& argv, int outFd) {
    std::vector<char*> args;
    // The pointers lead into the strings of argv, which must outlive the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    // For kill, 0 means the caller's process group and -1 every process it may signal, so a pid
    // that was never set must stop here.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With WNOHANG, 0 means the child is still running. Its pid (now reaped) or an error ends the
    // loop. After ten seconds SIGKILL follows, with a blocking wait so that no zombie remains.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string HomeOf(uid_t uid) {
    passwd* pw = ::getpwuid(uid);
    return pw && pw->pw_dir ? pw->pw_dir : "/root";
}

}  // namespace

// Collects the output in an unlinked temporary file rather than a pipe, so a child that writes a
// lot cannot block while the parent waits for it to exit.
int RunProgram(const std::vector<std::string>& argv, std::string* output) {
    char name[] = "/tmp/tw-cups-out-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::unlink(name);
    pid_t pid = Spawn(argv, fd);
    int status = -1;
    if (pid > 0) ::waitpid(pid, &status, 0);
    // The child wrote through the same open file description, so the offset stands behind its
    // output and has to be rewound before reading.
    if (output) {
        output->clear();
        ::lseek(fd, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    }
    ::close(fd);
    // A program that did not start or was ended by a signal gives -1, which cannot be confused
    // with an exit code of 0 to 255.
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<CupsTestServer> CupsTestServer::Start(std::string* why) {
    // Both requirements are checked before anything is created, so a skipped test leaves no folder
    // behind.
    if (::access(kCupsd, X_OK) != 0) {
        *why = "cupsd is not installed (package cups)";
        return nullptr;
    }
    if (::geteuid() != 0) {
        *why = "cupsd needs root to run its backends";
        return nullptr;
    }
    char tmpl[] = "/tmp/tw-cupsd-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        *why = "no temporary folder";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. From the next line on, an early
    // return also removes the folder through the destructor.
    std::unique_ptr<CupsTestServer> server(new CupsTestServer);
    server->folder_ = tmpl;
    const fs::path dir = tmpl;
    server->socket_ = (dir / "cups.sock").string();
    // mkdtemp creates the folder with mode 0700; processes of other users must be able to pass
    // through it to reach the files inside.
    fs::permissions(dir, fs::perms(0755));
    for (const char* sub : {"etc", "etc/ppd", "spool", "cache", "state", "bin", "bin/backend"})
        fs::create_directories(dir / sub);
    for (const char* sub : {"tmp", "out"}) {
        fs::create_directories(dir / sub);
        // Set separately because the umask limits the mode at creation. Any user may create files
        // here, but the sticky bit keeps users from deleting each other's.
        fs::permissions(dir / sub, fs::perms(01777));
    }
    // Our own server programs: the system's filters, daemons and backends,
    // with a backend of ours that keeps each job's bytes.
    for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
        if (fs::exists(fs::path(kServerBin) / sub)) fs::create_directory_symlink(fs::path(kServerBin) / sub, dir / "bin" / sub);
    if (fs::exists(fs::path(kServerBin) / "backend/cups-pdf"))
        fs::create_symlink(fs::path(kServerBin) / "backend/cups-pdf", dir / "bin/backend/cups-pdf");
    // Called without arguments, the backend announces itself, as CUPS expects for device
    // discovery. For a job, the sixth argument names the data file if present; otherwise the data
    // come on standard input. A device of tofile:/tmp/x/out/Office.out appends to
    // /tmp/x/out/Office.out.
    Write(dir / "bin/backend/tofile",
          "#!/bin/sh\n"
          "# tofile:/PATH appends the data of every job to PATH.\n"
          "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"File\"'; exit 0; fi\n"
          "out=\"${DEVICE_URI#tofile:}\"\n"
          "if [ $# -ge 6 ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n",
          fs::perms(0755));
    // Finished jobs are kept without a limit and no job values are private, because Jobs reads
    // back ended jobs and their titles.
    Write(dir / "cupsd.conf",
          "Listen " + server->socket_ + "\n"
          "LogLevel info\nBrowsing No\nWebInterface No\nMaxJobs 0\nPreserveJobHistory Yes\n"
          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
          "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
          "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
          "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    Write(dir / "cups-files.conf",
          "ServerRoot " + (dir / "etc").string() + "\nRequestRoot " + (dir / "spool").string() +
              "\nTempDir " + (dir / "tmp").string() + "\nCacheDir " + (dir / "cache").string() +
              "\nStateDir " + (dir / "state").string() + "\nServerBin " + (dir / "bin").string() +
              "\nErrorLog " + (dir / "error_log").string() + "\nAccessLog " + (dir / "access_log").string() +
              "\nPageLog " + (dir / "page_log").string() + "\nFileDevice Yes\nSandboxing Relaxed\n");
    // The option -f keeps cupsd in the foreground, so pid_ is the daemon itself and not a parent
    // that exits at once. Stop and the wait below depend on that.
    server->pid_ = Spawn({kCupsd, "-f", "-c", (dir / "cupsd.conf").string(), "-s", (dir / "cups-files.conf").string()},
                         -1);
    if (server->pid_ <= 0) {
        *why = "cupsd cannot be started";
        return nullptr;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The socket appears some time after the spawn, so it is polled every 20 ms. An exit of cupsd
    // ends the wait early instead of using up the 30 seconds.
    while (!Accepts(server->socket_)) {
        if (::waitpid(server->pid_, nullptr, WNOHANG) == server->pid_ || std::chrono::steady_clock::now() > until) {
            server->pid_ = -1;
            *why = "cupsd did not start: " + server->LogTail();
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The old value is copied before setenv replaces it, as the pointer from getenv may not
    // survive that.
    if (const char* previous = std::getenv("CUPS_SERVER")) {
        server->hadPreviousServer_ = true;
        server->previousServer_ = previous;
    }
    ::setenv("CUPS_SERVER", server->socket_.c_str(), 1);
    // Makes libcups drop a server name it has already stored and look at CUPS_SERVER again.
    cupsSetServer(nullptr);
    return server;
}

CupsTestServer::~CupsTestServer() {
    Stop(pid_);
    if (hadPreviousServer_) ::setenv("CUPS_SERVER", previousServer_.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    std::error_code ec;
    // The error_code form reports failures without throwing, which a destructor must not do.
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

int CupsTestServer::Run(const std::vector<std::string>& argv, std::string* output) {
    return RunProgram(argv, output);
}

bool CupsTestServer::AddFileQueue(const std::string& name, const std::string& description, std::string* output) {
    *output = (fs::path(folder_) / "out" / (name + ".out")).string();
    // The file is created in advance and writable for everyone because CUPS runs a backend with
    // mode 0755 as an unprivileged user. It also lets a test read an empty file before the first
    // job.
    Write(*output, "", fs::perms(0666));
    // The place of -E matters: after -p it enables the queue and lets it accept jobs, before it
    // would ask for encryption.
    return Run({"lpadmin", "-p", name, "-v", "tofile:" + *output, "-D", description, "-E"}) == 0;
}

bool CupsTestServer::HasPdfBackend() const {
    // Needs both the backend linked by Start and the description that AddPdfQueue names as its
    // model.
    return fs::exists(fs::path(folder_) / "bin/backend/cups-pdf") &&
           fs::exists("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
}

bool CupsTestServer::AddPdfQueue(const std::string& name, const std::string& description) {
    return Run({"lpadmin", "-p", name, "-v", "cups-pdf:/", "-m", "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd", "-D",
                description, "-E"}) == 0;
}

bool CupsTestServer::SetDefault(const std::string& name) { return Run({"lpadmin", "-d", name}) == 0; }
bool CupsTestServer::RemoveQueue(const std::string& name) { return Run({"lpadmin", "-x", name}) == 0; }

std::vector<JobInfo> CupsTestServer::Jobs() {
    std::vector<JobInfo> jobs;
    cupsSetServer(nullptr);
    http_t* http = httpConnect2(socket_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    if (!http) return jobs;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    // Without this, Get-Jobs lists only jobs that have not ended; my-jobs set to false adds those
    // of other users.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 0);
    static const char* const wanted[] = {"job-id", "job-name", "copies", "job-state", "media"};
    // The 5 must match the length of wanted. Without this list the server would send little more
    // than the job ids.
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    // cupsDoRequest frees the request, so only the response is deleted below. A null response
    // skips the loop and gives an empty list.
    ipp_t* response = cupsDoRequest(http, request, "/");
    JobInfo job;
    bool inJob = false;
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        // A nameless attribute separates two groups. For two jobs, the first is stored at the
        // separator between them and the second after the loop, as no separator follows it.
        if (!ippGetName(a)) {
            if (inJob) jobs.push_back(job);
            // Cleared so that a job without copies or media does not inherit the values of the one
            // before.
            job = JobInfo{};
            inJob = false;
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        inJob = true;
        std::string n = ippGetName(a);
        if (n == "job-id") job.id = ippGetInteger(a, 0);
        else if (n == "job-name") job.title = ippGetString(a, 0, nullptr);
        else if (n == "copies") job.copies = ippGetInteger(a, 0);
        else if (n == "job-state") job.state = ippGetInteger(a, 0);
        else if (n == "media") job.media = ippGetString(a, 0, nullptr);
    }
    if (inJob) jobs.push_back(job);
    ippDelete(response);
    httpClose(http);
    return jobs;
}

// Queries before it looks at the clock, so even a limit of 0 seconds reads the jobs once. An id
// that is never found waits out the full time and returns a JobInfo with id 0 and state 0.
JobInfo CupsTestServer::WaitForJob(int id, int seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    JobInfo last;
    for (;;) {
        for (const JobInfo& j : Jobs())
            if (j.id == id) last = j;
        // The ended states are the highest ones: 7 cancelled, 8 aborted, 9 completed.
        if (last.state >= IPP_JSTATE_CANCELED || std::chrono::steady_clock::now() > until) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string CupsTestServer::LogTail() const {
    std::ifstream log(fs::path(folder_) / "error_log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    std::string tail;
    // The size is compared first because the subtraction is unsigned and would wrap for a short
    // log. With 50 lines the tail starts at index 30; a missing log gives an empty string.
    for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
    return tail;
}

std::vector<std::string> PdfOutputs(const std::string& title) {
    std::vector<std::string> found;
    fs::path dir = fs::path(HomeOf(::geteuid())) / "PDF";
    std::error_code ec;
    // With ec, a missing folder yields no entries instead of an exception. rfind from position 0
    // matches only at the start of the name, so it tests for a prefix.
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().filename().string().rfind(title, 0) == 0) found.push_back(entry.path().string());
    return found;
}

}  // namespace cupstest
