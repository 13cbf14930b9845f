/*
 * Checks OS/2 share modes for DosOpen: which second open is allowed while a first one holds the
 * file. One table of mode pairs is run twice, between two handles of one process and between a
 * parent and a forked child. Two further tests cover a replacing open and a probing open against a
 * handle that denies writing. Each case must release its handles before the next one, or a
 * left-over share would decide the result.
 */
#include "tests/os2/fs/TempDir.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Only files that exist are opened, so a failure comes from the mode and not from a new file.
constexpr ULONG kOpenExisting = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;

APIRET OpenMode(const std::string& name, ULONG mode, HFILE* h) {
    ULONG action;
    return DosOpen(name.c_str(), h, &action, 0, FILE_NORMAL, kOpenExisting, mode, nullptr);
}

constexpr ULONG R = OPEN_ACCESS_READONLY, W = OPEN_ACCESS_WRITEONLY, RW = OPEN_ACCESS_READWRITE;
constexpr ULONG DN = OPEN_SHARE_DENYNONE, DW = OPEN_SHARE_DENYWRITE, DR = OPEN_SHARE_DENYREAD,
                DRW = OPEN_SHARE_DENYREADWRITE;

// Each mode joins one access and one share value. For example, R | DW then RW | DN fails because
// the first denies writing, and RW | DW then R | DW fails because the second denies the writing
// that the first already has.
struct ShareCase {
    ULONG first, second;
    bool allowed;
};

// The rules: the second open fails when its access is denied by the first
// or when it denies an access the first already has.
const ShareCase kCases[] = {
    {R | DN, R | DN, true},   {R | DN, W | DN, true},    {R | DN, RW | DW, true},   {R | DN, R | DR, false},
    {R | DW, R | DN, true},   {R | DW, W | DN, false},   {R | DW, RW | DN, false},  {R | DW, R | DW, true},
    {W | DN, R | DW, false},  {W | DN, W | DN, true},    {RW | DW, R | DN, true},   {RW | DW, R | DW, false},
    {R | DR, R | DN, false},  {R | DR, W | DN, true},    {W | DR, W | DW, false},   {RW | DRW, R | DN, false},
    {RW | DRW, W | DN, false}, {R | DN, RW | DRW, false}, {W | DN, R | DR, true},
};

TEST(ShareModes, BetweenHandlesOfOneProcess) {
    TempDir dir;
    dir.Write("f", "data");
    for (auto& c : kCases) {
        HFILE a, b;
        ASSERT_EQ(OpenMode(dir / "f", c.first, &a), NO_ERROR);
        APIRET rc = OpenMode(dir / "f", c.second, &b);
        EXPECT_EQ(rc, c.allowed ? NO_ERROR : ERROR_SHARING_VIOLATION) << std::hex << c.first << " then " << c.second;
        // b holds a handle only after a successful open.
        if (rc == NO_ERROR) DosClose(b);
        DosClose(a);
    }
    EXPECT_EQ(dir.Read("f"), "data");
}

// The child opens the file with `mode`, tells the parent, and holds it
// until the parent writes a byte back.
TEST(ShareModes, BetweenTwoProcesses) {
    TempDir dir;
    dir.Write("f", "data");
    for (auto& c : kCases) {
        // up carries the child's result to the parent, and down carries the byte that lets the
        // child go.
        int up[2], down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HFILE h;
            char rc = static_cast<char>(OpenMode(dir / "f", c.first, &h));
            (void)!write(up[1], &rc, 1);
            char go;
            (void)!read(down[0], &go, 1);
            // The child ends without DosClose, so its share must vanish with the process itself.
            _exit(0);
        }
        char childRc = -1;
        // Blocks until the child has tried its open, so the parent's open is certain to come
        // second.
        ASSERT_EQ(read(up[0], &childRc, 1), 1);
        ASSERT_EQ(childRc, 0);
        HFILE b;
        APIRET rc = OpenMode(dir / "f", c.second, &b);
        EXPECT_EQ(rc, c.allowed ? NO_ERROR : ERROR_SHARING_VIOLATION) << std::hex << c.first << " then " << c.second;
        if (rc == NO_ERROR) DosClose(b);
        (void)!write(down[1], "x", 1);
        int status;
        // The child must be gone before the exclusive open below, which would otherwise meet its
        // share.
        waitpid(pid, &status, 0);
        for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
        // Once the child is gone its share is gone too.
        ASSERT_EQ(OpenMode(dir / "f", RW | DRW, &b), NO_ERROR);
        DosClose(b);
    }
}

TEST(ShareModes, ReplaceDoesNotCutAFileThatIsDeniedForWriting) {
    TempDir dir;
    dir.Write("f", "keep me");
    HFILE a, b;
    ULONG action;
    ASSERT_EQ(OpenMode(dir / "f", R | DW, &a), NO_ERROR);
    // Replacing empties the file, so sharing has to be checked before anything is cut. The content
    // read at the end proves it.
    EXPECT_EQ(DosOpen((dir / "f").c_str(), &b, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS, RW | DN, nullptr),
              ERROR_SHARING_VIOLATION);
    DosClose(a);
    EXPECT_EQ(dir.Read("f"), "keep me");
}

TEST(ShareModes, ProbeWithBothActionsFailingTestsOnlyAccessAndSharing) {
    TempDir dir;
    dir.Write("f", "x");
    HFILE a, b;
    ULONG action;
    // With action flags of 0 the call neither opens nor creates, so b is never a handle to close.
    // ERROR_OPEN_FAILED here means that access and sharing would have allowed the open.
    auto probe = [&] {
        return DosOpen((dir / "f").c_str(), &b, &action, 0, FILE_NORMAL, 0, RW | DN, nullptr);
    };
    EXPECT_EQ(probe(), ERROR_OPEN_FAILED);
    ASSERT_EQ(OpenMode(dir / "f", R | DW, &a), NO_ERROR);
    EXPECT_EQ(probe(), ERROR_SHARING_VIOLATION);
    DosClose(a);
    EXPECT_EQ(probe(), ERROR_OPEN_FAILED);
}

}  // namespace
