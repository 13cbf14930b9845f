/*
 * Sets up a private runtime folder, runs the daemon's request loop inside the test process and
 * mounts drive X: on top of it, so that plain file calls on the mount pass through the front end
 * and the daemon. The constructor sets TW_RUNTIME_DIR before Attach creates the daemon. Attach
 * then installs the handlers, starts the daemon, sets the drive root and graces on the front end,
 * attaches, and keeps the mount point that At builds its paths from. The free functions work on
 * any Linux path.
 */
#include "MountedFtpDrive.h"

#include "AttachParameter.h"
#include "DirectoryRequests.h"
#include "DriveRequests.h"
#include "DriveTable.h"
#include "FileRequests.h"
#include "Trace.h"

#include "os2/internal/FsCtlChannel.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ftptest {

MountedFtpDrive::MountedFtpDrive() {
    std::string pattern = (fs::temp_directory_path() / "skiffd-drive-XXXXXX").string();
    // mkdtemp fills in the X's within the string itself. If it fails, folder_ stays empty and the
    // destructor removes nothing.
    if (mkdtemp(pattern.data())) folder_ = pattern;
    chmod(folder_.c_str(), 0700);
    setenv("TW_RUNTIME_DIR", folder_.c_str(), 1);
    skiffd::SetTraceToStdout(false);
}

MountedFtpDrive::~MountedFtpDrive() {
    if (frontEnd_) frontEnd_->DetachAll();  // while the loop still serves the closes
    frontEnd_.reset();
    daemon_.reset();
    skiffd::DetachAllDrives();
    skiffd::SetTraceToStdout(true);
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool MountedFtpDrive::Attach(const std::vector<std::string>& options, const std::string& host) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "/dev/fuse is missing: no FUSE mount possible here";
        fuseMissing_ = true;
        return false;
    }
    skiffd::InstallDriveRequestHandlers();
    skiffd::InstallDirectoryRequestHandlers();
    skiffd::InstallFileRequestHandlers();
    daemon_ = std::make_unique<RunningDaemon>();
    frontEnd_ = std::make_unique<os2::FsdFrontEnd>(os2::FsCtlChannel::ForRoute("FTP"));
    fs::create_directories(folder_ + "/drives");
    frontEnd_->SetDriveRoot(folder_ + "/drives");
    frontEnd_->SetGraces(500, 10000);  // the test holds its files itself
    std::string parameter;
    if (!options.empty()) {
        parameter += skiffd::kOptionBlockLead;
        // Two options "PA" and "PR=x" become the lead, PA, \x01, PR=x, \x02, with the host part
        // after that; without options the parameter is the host part alone.
        for (size_t i = 0; i < options.size(); ++i) parameter += (i ? "\x01" : "") + options[i];
        parameter += '\x02';
    }
    parameter += host;
    std::string message;
    APIRET rc = frontEnd_->Attach("X:", parameter, message);
    if (rc != 0) {
        why_ = "attach answered " + std::to_string(rc) + ": " + message;
        return false;
    }
    mount_ = frontEnd_->MountPoint('X');
    return true;
}

std::string ReadWhole(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string out;
    char buffer[65536];
    // Kept outside the loop because its last value tells the end of the file (0) from a read error
    // (-1), which discards what was read so far.
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    close(fd);
    return n < 0 ? std::string() : out;
}

bool WriteWhole(const std::string& path, const std::string& content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < content.size()) {
        // A write may take fewer bytes than offered, so the next round goes on from what was
        // accepted.
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // The close comes first in the condition so that the descriptor is released after a short
    // write too. On a FUSE mount a failed flush is reported by close.
    return close(fd) == 0 && done == content.size();
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    // mt19937 yields the same sequence for the same seed everywhere, so a content can be made
    // again from size and seed.
    for (char& c : out) c = char(random());
    return out;
}

}  // namespace ftptest
