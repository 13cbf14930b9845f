// A drive of the real daemon mounted through the FUSE front end, for tests
// that use it with ordinary Linux tools: the daemon's request loop with all
// its request handlers runs in the test process, next to the front end. The
// drive has a runtime folder of its own (TW_RUNTIME_DIR, for the daemon's
// pipe and the table of attached drives) while it lives.
//   MountedDrive drive;
//   if (!drive.Attach({"-o", "PA", "127.0.0.1:2121;test;secret"})) ...
//   RunTool({"cp", "a", drive.At("pub/a")});
#pragma once
#include "tests/ftpfs/support/KernelTestDriver.h"
#include "tests/support/MissingPeer.h"

#include "os2/internal/FsdFrontEnd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ftptest {

class MountedDrive {
public:
    MountedDrive();   // sets TW_RUNTIME_DIR to a folder of its own
    ~MountedDrive();  // detaches, stops the daemon, removes the temporary folders, restores TW_RUNTIME_DIR

    // Attaches `letter` with the attach command words (options with -o,
    // then the host part). False when FUSE is missing (Why() says so) or
    // the attach failed (a test failure is recorded).
    bool Attach(const std::vector<std::string>& words, char letter = 'X');
    // Detaches the drive; the front end's answer.
    uint32_t Detach();
    const std::string& Why() const { return why_; }
    // The Linux path of a name on the drive ("" for the drive itself).
    std::string At(const std::string& name) const;
    // A scratch folder outside the drive.
    std::string Local(const std::string& name) const;
    const std::string& DriveRoot() const { return root_; }

private:
    std::string root_, scratch_, runtime_, mount_, why_;
    std::optional<std::string> runtimeBefore_;
    char letter_ = 'X';
    std::unique_ptr<RunningDaemon> daemon_;
    std::unique_ptr<os2::FsdFrontEnd> frontEnd_;
};

// The reason why FUSE mounts cannot be made here, or "".
std::string FuseMissing();

// Runs a program (no shell) with its output in `output`; its exit code,
// or -1 when it could not start or was killed.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);
// Starts a program and answers its process id (Wait for its exit code).
int StartTool(const std::vector<std::string>& argv, const std::string& outputFile);
int WaitTool(int pid);
// Waits up to timeoutMs for a program started with StartTool: its exit
// code, -1 when a signal ended it, kStillRunning when it had not ended in
// time (it is killed then, and reaped when it dies within 5 s).
constexpr int kStillRunning = -2;
int WaitToolWithin(int pid, int timeoutMs);

// File helpers.
std::string ReadFileText(const std::string& path);
// Writes the text as the whole file; false on any failure (also of the close).
bool WriteFileText(const std::string& path, const std::string& text);
std::string Sha256Of(const std::string& path);
// `size` bytes that are no short repeat, the same for the same seed.
std::string PatternText(size_t size, uint32_t seed = 12345);

}  // namespace ftptest
