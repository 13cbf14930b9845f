// Whole mounts of the front end, served by a daemon in memory: Linux calls
// on the mounted drive must arrive as the right request records and their
// answers as the right results.
#include "tests/os2/fsd/MemoryDaemon.h"
#include "tests/support/MissingPeer.h"

#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/AttachedDrives.h"
#include "os2/internal/DriveTable.h"
#include "os2/internal/FsCtlChannel.h"
#include "os2/internal/FsdFrontEnd.h"
#include "os2/fsd/ReadAhead.h"
#include "os2/fsd/WriteBehind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using fsdtest::MemoryDaemon;
using namespace os2::fsd;

// Returns what came before an error. error is written on a failure only, so callers set it to 0
// beforehand.
std::string ReadAll(const std::string& path, int* error = nullptr) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (error) *error = errno;
        return "";
    }
    std::string out;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    // errno is taken before close(), which may change it.
    if (n < 0 && error) *error = errno;
    close(fd);
    return out;
}

// Writes a file and answers close()'s result (0, or the errno).
int WriteAll(const std::string& path, const std::string& bytes, int flags = O_WRONLY | O_CREAT | O_TRUNC) {
    int fd = open(path.c_str(), flags, 0644);
    if (fd < 0) return errno;
    if (write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
        // Saved first, because close() may set an errno of its own.
        int err = errno;
        close(fd);
        return err;
    }
    // With a write that is passed on later, close() is where the program learns that it failed, so
    // its result counts as the result of the whole write.
    return close(fd) == 0 ? 0 : errno;
}

// Neighbouring bytes are 7 letters apart and each 4096-byte page is shifted by one more, so the
// text repeats only after 106496 bytes. Data from a wrong page then differs: byte 4096 is 'v',
// where the plain cycle would give 'u'.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = char('a' + (i * 7 + i / 4096) % 26);
    return s;
}

// SetUp starts the daemon with a small tree, but the mounting is left to each test's call of
// Attach, so that a test can add files or choose the label first.
class MountTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/dev/fuse", R_OK | W_OK) != 0) TW_SKIP_WITHOUT_PEER() << "/dev/fuse is missing: no FUSE mount possible here";
        // Root can mount directly; other users need the fusermount3 helper.
        if (geteuid() != 0 && access("/usr/bin/fusermount3", X_OK) != 0)
            TW_SKIP_WITHOUT_PEER() << "fusermount3 is missing: no FUSE mount possible here";
        char dir[] = "/tmp/fsd-mount-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        // The daemon has to be registered on the channel before a front end attaches through it.
        daemon_ = std::make_unique<MemoryDaemon>();
        daemon_->PutFile("/hello.txt", "hello, world\n");
        daemon_->PutDir("/sub");
        daemon_->PutFile("/sub/inner.txt", "inner");
    }
    void Attach(const std::string& label = "localhost", char letter = 'X') {
        daemon_->SetLabel(label);
        frontEnd_ = std::make_unique<os2::FsdFrontEnd>(os2::FsCtlChannel::ForRoute("FTP"));
        // Set before attaching, so that the mount appears in this test's own folder.
        frontEnd_->SetDriveRoot(root_);
        frontEnd_->SetGraces(500, 10000);  // the test holds its files itself
        std::string message;
        // message has two uses: the error text after a failure, the mount point after a success.
        ASSERT_EQ(frontEnd_->Attach(std::string(1, letter) + ":", "localhost", message), 0u) << message;
        mount_ = message;
        ASSERT_EQ(mount_, root_ + "/" + letter);
    }
    void TearDown() override {
        // The front end goes first, while the daemon can still answer the closing of its files;
        // the count of open files means something only after that.
        frontEnd_.reset();
        // Empty when SetUp skipped the test before it made a daemon.
        if (daemon_) {
            EXPECT_EQ(daemon_->OpenFiles(), 0u) << "a file was never closed with the daemon";
        }
        daemon_.reset();
        // Comes after the front end is gone, since it would otherwise walk into the mounted drive
        // and delete there.
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }
    std::string At(const std::string& name) const { return mount_ + "/" + name; }

    std::string root_, mount_;
    std::unique_ptr<MemoryDaemon> daemon_;
    std::unique_ptr<os2::FsdFrontEnd> frontEnd_;
};

TEST_F(MountTest, ListsAndReadsWithMadeUpModes) {
    Attach();
    std::set<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(mount_)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"hello.txt", "sub"}));
    struct stat st {};
    ASSERT_EQ(stat(At("hello.txt").c_str(), &st), 0);
    // The daemon's entries carry a DOS attribute and no Unix mode, so the permissions and the
    // owner come from the front end.
    EXPECT_EQ(st.st_mode, mode_t(S_IFREG | 0644));
    EXPECT_EQ(st.st_size, 13);
    EXPECT_EQ(st.st_uid, getuid());
    struct stat again {};
    ASSERT_EQ(stat(At("hello.txt").c_str(), &again), 0);
    // Asking again for the same path must give the same inode number.
    EXPECT_EQ(again.st_ino, st.st_ino);
    ASSERT_EQ(stat(At("sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode, mode_t(S_IFDIR | 0755));
    EXPECT_EQ(ReadAll(At("hello.txt")), "hello, world\n");
    EXPECT_EQ(ReadAll(At("sub/inner.txt")), "inner");
    int error = 0;
    ReadAll(At("missing"), &error);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(MountTest, ReadsOfAnySizeAreSplitAndSeekFirst) {
    // Too long for one record: with at most 65535 bytes each, 300000 bytes take at least five
    // reads.
    const std::string big = Pattern(300000);
    daemon_->PutFile("/big.bin", big);
    Attach();
    EXPECT_EQ(ReadAll(At("big.bin")), big);
    EXPECT_LE(daemon_->LargestTransfer(), 65535);
    EXPECT_EQ(daemon_->Count(os2::fsd::FS_CHGFILEPTR), 0) << "a sequential read needs no seek";
    int fd = open(At("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string piece(5000, '\0');
    // The new handle stands at 0 with the daemon, so reading at 123456 needs a move of the file
    // pointer first.
    ASSERT_EQ(pread(fd, piece.data(), piece.size(), 123456), ssize_t(piece.size()));
    EXPECT_EQ(piece, big.substr(123456, 5000));
    EXPECT_GE(daemon_->Count(os2::fsd::FS_CHGFILEPTR), 1);
    std::string big2(200000, '\0');
    // Asks for 200000 bytes where 100000 are left.
    ASSERT_EQ(pread(fd, big2.data(), big2.size(), 200000), ssize_t(100000)) << "short only at the end";
    close(fd);
}

TEST_F(MountTest, WritesReachTheServerByClose) {
    Attach();
    const std::string bytes = Pattern(150000);
    ASSERT_EQ(WriteAll(At("new.bin"), bytes), 0);
    // No waiting is needed: once close() has returned, the content must be in the daemon's tree.
    EXPECT_EQ(daemon_->Content("/new.bin"), bytes);
    EXPECT_LE(daemon_->LargestTransfer(), 65535);
    // touch makes an empty file; a shorter overwrite replaces the content.
    ASSERT_EQ(WriteAll(At("empty"), ""), 0);
    EXPECT_TRUE(daemon_->Has("/empty"));
    ASSERT_EQ(WriteAll(At("hello.txt"), "bye"), 0);
    // The old content was 13 bytes long; an overwrite that did not cut it would leave its tail
    // behind "bye".
    EXPECT_EQ(daemon_->Content("/hello.txt"), "bye");
    ASSERT_EQ(WriteAll(At("hello.txt"), "+more", O_WRONLY | O_APPEND), 0);
    EXPECT_EQ(daemon_->Content("/hello.txt"), "bye+more");
}

TEST_F(MountTest, FailedWriteBackIsEioAtClose) {
    Attach();
    // The daemon still accepts the FS_WRITE and fails only when the content should go into its
    // tree, so the error can surface no earlier than the close.
    daemon_->failWriteBack = true;
    EXPECT_EQ(WriteAll(At("lost.txt"), "data"), EIO);
    daemon_->failWriteBack = false;
}

TEST_F(MountTest, BrokenTransferIsEioNeverAShortFile) {
    daemon_->PutFile("/cut.bin", Pattern(200000));
    Attach();
    // The daemon answers 5 for a read that crosses this offset. Elsewhere that code means EACCES,
    // but for a read it has to arrive as EIO, and not as an early end of the file.
    daemon_->breakReadsAt = 100000;
    int error = 0;
    std::string got = ReadAll(At("cut.bin"), &error);
    EXPECT_EQ(error, EIO);
}

// A program that reads on from where it stopped gets the next chunk
// received meanwhile; one that stops early pays for at most two chunks it
// did not ask for, one that reads once or jumps about for none.
TEST_F(MountTest, ReadAheadServesReadersOnAndStaysBounded) {
    // Five MiB, long enough for the read-ahead to run over many chunks.
    const std::string big = Pattern(5 << 20);
    daemon_->PutFile("/big.bin", big);
    Attach();
    EXPECT_EQ(ReadAll(At("big.bin")), big);
    EXPECT_EQ(daemon_->BytesRead(), int64_t(big.size())) << "a whole read asks for every byte once";
    EXPECT_EQ(daemon_->Count(os2::fsd::FS_CHGFILEPTR), 0);

    const size_t piece = 128 << 10;
    std::string got(piece, '\0');
    struct Case {
        const char* what;
        int reads;  // reads in a row from the start
    } cases[] = {{"one read", 1}, {"two reads", 2}, {"five reads", 5}};
    for (const Case& c : cases) {
        int fd = open(At("big.bin").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The daemon's counter runs on through the whole test, so each case compares against its
        // value at the start.
        const int64_t before = daemon_->BytesRead();
        for (int i = 0; i < c.reads; ++i) {
            ASSERT_EQ(read(fd, got.data(), piece), ssize_t(piece)) << c.what;
            EXPECT_EQ(got, big.substr(size_t(i) * piece, piece)) << c.what;
        }
        close(fd);
        // For five reads asked is 655360 bytes; what was served beyond that is the price of
        // reading ahead.
        const int64_t asked = int64_t(c.reads) * int64_t(piece), served = daemon_->BytesRead() - before;
        EXPECT_GE(served, asked) << c.what;
        EXPECT_LE(served, asked + 2 * int64_t(ReadAhead::kLargestChunk)) << c.what;
        if (c.reads == 1) {
            EXPECT_EQ(served, asked) << "a single read costs nothing ahead";
        }
    }

    // Reads that jump about get exactly what they ask for.
    int fd = open(At("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const int64_t before = daemon_->BytesRead();
    std::string small(5000, '\0');
    // None of these offsets continues the read before it, so no pattern of reading on can be seen
    // in them.
    for (int64_t at : {4000000, 100, 2500000, 1234567, 3000000}) {
        ASSERT_EQ(pread(fd, small.data(), small.size(), at), ssize_t(small.size()));
        EXPECT_EQ(small, big.substr(size_t(at), small.size()));
    }
    // Exact to the byte: the offsets are not on page borders, so even rounding up to whole pages
    // would show here.
    EXPECT_EQ(daemon_->BytesRead() - before, 5 * 5000);
    // Reads of an odd size that go on, then one behind them: all bytes right.
    const size_t odd = 100000;
    // 100000 divides neither into pages nor into full records, so the pieces begin and end in the
    // middle of chunks.
    std::string oddPiece(odd, '\0');
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(pread(fd, oddPiece.data(), odd, off_t(i * odd)), ssize_t(odd));
        ASSERT_EQ(oddPiece, big.substr(size_t(i) * odd, odd)) << i;
    }
    // The reads before ended at 1200000. This one goes back, so bytes held for reading on must not
    // be used for it.
    ASSERT_EQ(pread(fd, oddPiece.data(), odd, 50000), ssize_t(odd));
    EXPECT_EQ(oddPiece, big.substr(50000, odd));
    // The last piece is short, and only there.
    ASSERT_EQ(pread(fd, oddPiece.data(), odd, off_t(big.size() - 300)), ssize_t(300));
    close(fd);
    // The count is not tied to one handle, so it also covers the files opened earlier in this
    // test.
    EXPECT_EQ(ReadAhead::BytesHeld(), 0) << "a closed file holds no read-ahead";
}

// A write on a handle that reads ahead is read back as written, and a read
// whose bytes lie past a broken transfer fails, while those before it came.
TEST_F(MountTest, ReadAheadGivesWayToWritesAndBrokenTransfers) {
    const std::string big = Pattern(3 << 20);
    daemon_->PutFile("/rw.bin", big);
    Attach();
    int fd = open(At("rw.bin").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::string got(65536, '\0');
    // Three reads in a row get the read-ahead going and leave the position at 196608, so offset
    // 200000 lies in the very next piece.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(read(fd, got.data(), got.size()), ssize_t(got.size()));
    ASSERT_EQ(pwrite(fd, "written", 7, 200000), 7);
    // pwrite and pread leave the file position alone.
    ASSERT_EQ(pread(fd, got.data(), 7, 200000), 7);
    EXPECT_EQ(got.substr(0, 7), "written");
    ASSERT_EQ(read(fd, got.data(), got.size()), ssize_t(got.size()));
    // The sequential read goes on at 196608 and must show the new text 3392 bytes into the piece,
    // not bytes received before the write.
    EXPECT_EQ(got, big.substr(196608, 65536).replace(200000 - 196608, 7, "written"));
    ASSERT_EQ(close(fd), 0);
    std::string expected = big;
    expected.replace(200000, 7, "written");
    EXPECT_EQ(daemon_->Content("/rw.bin"), expected);

    daemon_->breakReadsAt = 300000;
    fd = open(At("rw.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // Four reads end at 262144, before the break at 300000. Even if reading ahead has already met
    // the break, they must succeed; the fifth would reach 327680 and fails.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(read(fd, got.data(), got.size()), ssize_t(got.size())) << i;
    EXPECT_EQ(read(fd, got.data(), got.size()), -1);
    EXPECT_EQ(errno, EIO);
    close(fd);
}

// Large writes are answered while the daemon still takes the one before;
// the handle holds at most two of them, and a read, a stat or a close on it
// sees every byte written.
TEST_F(MountTest, WritesGoBehindWithinTheirBounds) {
    Attach();
    const size_t piece = 1 << 20;
    // Eight full pieces and a ninth of 12345 bytes, so the last write is a small one.
    const std::string bytes = Pattern(8 * piece + 12345);
    int fd = open(At("behind.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        ASSERT_EQ(write(fd, bytes.data() + at, n), ssize_t(n)) << at;
        // Checked after each write, since a limit that is exceeded for a moment would not show at
        // the end.
        EXPECT_LE(WriteBehind::BytesHeld(), int64_t(2 * WriteBehind::kLargestRun)) << at;
    }
    struct stat st{};
    // The size has to include bytes the program has written but the daemon may not have taken yet.
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, off_t(bytes.size()));
    std::string back(1000, '\0');
    // The last 1000 bytes are the ones most likely to be still on their way when they are read
    // back.
    ASSERT_EQ(pread(fd, back.data(), back.size(), off_t(bytes.size() - 1000)), 1000);
    EXPECT_EQ(back, bytes.substr(bytes.size() - 1000));
    ASSERT_EQ(close(fd), 0);
    EXPECT_EQ(WriteBehind::BytesHeld(), 0) << "a closed file holds no write-behind";
    EXPECT_EQ(daemon_->Content("/behind.bin"), bytes);
    EXPECT_LE(daemon_->LargestTransfer(), 65535);
}

// A write the daemon fails after the program was told of it: the next
// write and the close say so (ENOSPC for a full disk), and every write
// after the failure fails too; a file written in one piece learns of it at
// its close.
TEST_F(MountTest, AFailedWriteBehindReachesTheNextWriteAndTheClose) {
    Attach();
    const size_t piece = 1 << 20;
    const std::string bytes = Pattern(4 * piece);
    // The disk is full at 1.5 MiB: write 0 fits and write 1 crosses the limit, though the program
    // may already have been told that it went well.
    daemon_->failWritesAt = int64_t(piece + piece / 2);
    int fd = open(At("full.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The kernel may split a write of a buffer that is not page-aligned in
    // two requests: the second one then meets the failure, and the write
    // is short.
    int failedAt = -1;
    for (int i = 0; i < 4; ++i) {
        const ssize_t n = write(fd, bytes.data() + size_t(i) * piece, piece);
        if (n < 0) {
            EXPECT_EQ(errno, ENOSPC) << i;
            if (failedAt < 0) failedAt = i;
        } else {
            // Once one write has failed or come back short, no later one may take bytes, or the
            // file would have a hole in it.
            EXPECT_LT(failedAt, 0) << "write " << i << " took bytes after a failed one";
            // A short write already counts as the failure, and the next one has to return the
            // error.
            if (n < ssize_t(piece)) failedAt = i;
        }
    }
    EXPECT_GE(failedAt, 1) << "the first write fits";
    // One run staged and one on its way: write 1's failure reaches write 3 at the latest.
    EXPECT_LE(failedAt, 3);
    // Although a write has already reported the error, the close must report it again for programs
    // that look only there.
    EXPECT_EQ(close(fd), -1);
    EXPECT_EQ(errno, ENOSPC);

    // Now the limit lies within the very first write, so there may be no later write to report the
    // failure.
    daemon_->failWritesAt = 100000;
    fd = open(At("one.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const ssize_t n = write(fd, bytes.data(), piece);
    // Either result is allowed here, because the write may be answered before the daemon has
    // refused it; the close below is what has to fail.
    EXPECT_TRUE(n > 0 || errno == ENOSPC) << n;
    EXPECT_EQ(close(fd), -1) << "the close must not look like a saved file";
    EXPECT_EQ(errno, ENOSPC);
    daemon_->failWritesAt = -1;
    // Bytes that could not be delivered must be given up too, not kept after the close.
    EXPECT_EQ(WriteBehind::BytesHeld(), 0);
}

TEST_F(MountTest, TruncateCutsAndPadsWithZeros) {
    Attach();
    // Works by path, without an open handle: 13 bytes grow to 15.
    ASSERT_EQ(truncate(At("hello.txt").c_str(), 15), 0);
    // The length is given because the text would otherwise end at its first zero byte.
    EXPECT_EQ(daemon_->Content("/hello.txt"), std::string("hello, world\n\0\0", 15));
    ASSERT_EQ(truncate(At("hello.txt").c_str(), 5), 0);
    EXPECT_EQ(daemon_->Content("/hello.txt"), "hello");
    int fd = open(At("hello.txt").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 2), 0);
    struct stat st {};
    // The cut has to show on the open handle before it is closed.
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 2);
    ASSERT_EQ(close(fd), 0);
    EXPECT_EQ(daemon_->Content("/hello.txt"), "he");
}

TEST_F(MountTest, DirectoryChanges) {
    Attach();
    ASSERT_EQ(mkdir(At("made").c_str(), 0755), 0);
    EXPECT_TRUE(daemon_->Has("/made"));
    struct stat before {}, after {};
    ASSERT_EQ(stat(At("hello.txt").c_str(), &before), 0);
    ASSERT_EQ(rename(At("hello.txt").c_str(), At("renamed.txt").c_str()), 0);
    ASSERT_EQ(stat(At("renamed.txt").c_str(), &after), 0);
    // A renamed file keeps its inode number, since the node moves to the new name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(daemon_->Content("/renamed.txt"), "hello, world\n");
    ASSERT_EQ(rename(At("renamed.txt").c_str(), At("made/r.txt").c_str()), 0);
    EXPECT_TRUE(daemon_->Has("/made/r.txt"));
    errno = 0;
    // mv takes EXDEV as a sign to copy and delete instead, so the move still works for the user.
    EXPECT_EQ(rename(At("sub").c_str(), At("made/sub").c_str()), -1);
    EXPECT_EQ(errno, EXDEV) << "a directory into another directory: mv copies";
    // "made" still holds r.txt, so it cannot be removed until the file is gone.
    EXPECT_EQ(rmdir(At("made").c_str()), -1);
    ASSERT_EQ(unlink(At("made/r.txt").c_str()), 0);
    ASSERT_EQ(rmdir(At("made").c_str()), 0);
    EXPECT_FALSE(daemon_->Has("/made"));
    EXPECT_EQ(access(At("made").c_str(), F_OK), -1);
}

TEST_F(MountTest, NamesTheDaemonCannotServeAreRefused) {
    Attach();
    for (const char* name : {"back\\slash", "line\nfeed", "carriage\rreturn", "bell\a"}) {
        errno = 0;
        EXPECT_EQ(open(At(name).c_str(), O_WRONLY | O_CREAT, 0644), -1) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
    // The refusal comes from the front end itself; no open may get as far as the daemon.
    EXPECT_EQ(daemon_->Count(os2::fsd::FS_OPEN), 0);
    // Case matters: two names, two files.
    ASSERT_EQ(WriteAll(At("Case.txt"), "upper"), 0);
    // Must not land in Case.txt, which would then read "lower".
    ASSERT_EQ(WriteAll(At("case.txt"), "lower"), 0);
    EXPECT_EQ(ReadAll(At("Case.txt")), "upper");
    EXPECT_EQ(ReadAll(At("case.txt")), "lower");
}

TEST_F(MountTest, StatfsNeverShowsAFullDisk) {
    Attach();
    struct statvfs st {};
    ASSERT_EQ(statvfs(mount_.c_str(), &st), 0);
    // The daemon reports 0 units, which taken literally would be a full disk and stop programs
    // that check for space first. More than 1 GiB must be shown as free.
    EXPECT_GT(uint64_t(st.f_bavail) * st.f_frsize, uint64_t(1) << 30);
}

TEST_F(MountTest, MetaDriveHostsAreDirectoriesWithoutAsking) {
    // The label alone turns the drive into a META drive.
    Attach("META drive");
    int before = daemon_->Count(os2::fsd::FS_PATHINFO);
    struct stat st {};
    // The daemon has no such entry and would answer that it is not found, so the directory can
    // only come from the front end.
    ASSERT_EQ(stat(At("some.host").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(daemon_->Count(os2::fsd::FS_PATHINFO), before);
}

TEST_F(MountTest, CopyOfAWholeFileIsLeftToTheServer) {
    Attach();
    const std::string bytes = Pattern(70000);
    daemon_->PutFile("/src.bin", bytes);
    int in = open(At("src.bin").c_str(), O_RDONLY);
    int out = open(At("dst.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    // Asks for far more than the file holds and gets the true length of 70000. Without offsets the
    // call moves both file positions.
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    EXPECT_EQ(n, ssize_t(bytes.size()));
    // The source now stands at its end, so there is nothing left to copy.
    EXPECT_EQ(copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0), 0);
    close(in);
    // The target was opened as a new, empty file. Closing it must not put that empty content over
    // the server's copy, which is why the content is compared after this.
    EXPECT_EQ(close(out), 0);
    EXPECT_EQ(daemon_->Count(os2::fsd::FS_COPY), 1);
    EXPECT_EQ(daemon_->Content("/dst.bin"), bytes);
}

TEST_F(MountTest, DetachWhileAFileIsOpenKeepsItsData) {
    Attach();
    int fd = open(At("open.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "kept", 4), 4);
    std::string message;
    // The file has not been closed, so detaching has to write it back and close it with the
    // daemon.
    EXPECT_EQ(frontEnd_->Detach("X:", message), 0u) << message;
    EXPECT_EQ(daemon_->Content("/open.txt"), "kept");
    EXPECT_EQ(daemon_->OpenFiles(), 0u);
    errno = 0;
    // The descriptor outlives the mount, and using it must fail cleanly instead of hanging.
    EXPECT_EQ(write(fd, "x", 1), -1);
    EXPECT_EQ(errno, ENOTCONN);
    close(fd);
    EXPECT_EQ(frontEnd_->MountPoint('X'), "");
}

TEST_F(MountTest, TheDriveLetterWorksInEveryProcess) {
    // Other tests mount X: at the same time; this process looks for its own Q:.
    setenv("TW_DRIVE_ROOT", root_.c_str(), 1);
    Attach("localhost", 'Q');
    // This process has the mapping; another finds the mount by its name.
    EXPECT_EQ(os2::DriveRoot('Q'), mount_);
    // A small letter names the same drive.
    EXPECT_EQ(os2::AttachedDriveMount('q'), mount_);
    // Bit 0 stands for A, so Q is bit 16.
    EXPECT_TRUE(os2::AttachedDriveBits() & (1u << ('Q' - 'A')));
    // From here on this process is in the position of any other: it has no mapping of its own and
    // must find the mount by its place under the drive root.
    os2::ClearDriveMapping('Q');
    EXPECT_EQ(os2::LinuxPathOf("Q:\\sub\\inner.txt"), mount_ + "/sub/inner.txt");
    EXPECT_EQ(os2::DriveFsName('Q'), "FTP");
    HFILE file = 0;
    ULONG action = 0;
    // Opens only a file that exists, so a path resolved wrongly fails here and does not create a
    // new file.
    ASSERT_EQ(DosOpen("Q:\\sub\\inner.txt", &file, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE,
                      nullptr),
              0u);
    char buffer[16] = {};
    ULONG got = 0;
    EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), 0u);
    // got limits the text to the 5 bytes that were read from a buffer of 16.
    EXPECT_EQ(std::string(buffer, got), "inner");
    // Closed before TearDown, which expects no file left open with the daemon.
    DosClose(file);
}

}  // namespace
