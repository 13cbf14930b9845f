// One FTP drive of the daemon mounted with FUSE in the test process: the
// daemon's request loop with every request handler, the kernel driver's
// front end, and drive X: attached with an attach parameter. The pipe and
// the mount live in a temporary folder of their own.
//   MountedFtpDrive drive;
//   if (!drive.Attach({"PA"}, "127.0.0.1:2121;test;secret"))
//       if (drive.FuseMissing()) TW_SKIP_WITHOUT_PEER() << drive.Why(); else FAIL() << drive.Why();
//   std::ifstream(drive.At("pub/a.bin")) ...
#pragma once
#include "KernelTestDriver.h"
#include "MissingPeer.h"

#include "os2/internal/FsdFrontEnd.h"

#include <memory>
#include <string>
#include <vector>

namespace ftptest {

class MountedFtpDrive {
public:
    MountedFtpDrive();   // sets TW_RUNTIME_DIR to a folder of its own
    ~MountedFtpDrive();  // detaches, stops the daemon, removes the folder

    // Attaches X: with the options ("PA", "PR=http://...") and the host
    // part. False with Why() when FUSE cannot mount here (FuseMissing()) or
    // the attach was refused.
    bool Attach(const std::vector<std::string>& options, const std::string& host);
    const std::string& Why() const { return why_; }
    bool FuseMissing() const { return fuseMissing_; }
    // The Linux path of a name on the drive.
    std::string At(const std::string& name) const { return mount_ + "/" + name; }
    // A scratch path outside the drive.
    std::string Local(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_, mount_, why_;
    bool fuseMissing_ = false;
    std::unique_ptr<RunningDaemon> daemon_;
    std::unique_ptr<os2::FsdFrontEnd> frontEnd_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadWhole(const std::string& path);
// Writes the content as the file; false on any failure (also of the close).
bool WriteWhole(const std::string& path, const std::string& content);
// `size` bytes that are no short repeat.
std::string RandomBytes(size_t size, unsigned seed);

}  // namespace ftptest
