/*
 * Checks how OS/2 file names and Linux paths are turned into each other, and how the current drive
 * and directories steer names that leave them out. The drive table is state of the whole process,
 * so the fixture sets up a known C: and X: before a test and undoes that afterwards. The last two
 * tests change the same state through the Dos calls and check it both ways.
 */
#include "tests/os2/fs/TempDir.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <gtest/gtest.h>

namespace {

struct DriveTableTest : ::testing::Test {
    void SetUp() override {
        os2::SetDriveMapping('X', "/srv/ftp", "FTP");
        // The old drive and directory are read before the first change to them, because TearDown
        // restores from these copies.
        saveDrive = os2::CurrentDrive();
        saveDir = os2::CurrentDirOf('C');
        os2::SetCurrentDrive('C');
        os2::SetCurrentDirOf('C', "home\\user");
        os2::SetCurrentDirOf('X', "pub");
    }
    void TearDown() override {
        os2::ClearDriveMapping('X');
        os2::SetCurrentDrive(saveDrive);
        os2::SetCurrentDirOf('C', saveDir);
    }
    char saveDrive;
    std::string saveDir;
};

// Serves both directions: name is the input to LinuxPathOf in one test and the expected answer of
// DrivePathOf in the other.
struct MappingCase {
    const char* name;
    const char* linux;
};

// A drive without a root means that drive's own directory, so x:file gives /srv/ftp/pub/file even
// while C: is current. Steps above the root are dropped, so X:\..\..\escape stays below /srv/ftp.
TEST_F(DriveTableTest, MapsEveryNameForm) {
    const MappingCase cases[] = {
        {"C:\\etc\\hosts", "/etc/hosts"},
        {"c:/etc/hosts", "/etc/hosts"},
        {"C:\\", "/"},
        {"C:", "/home/user"},
        {"C:notes.txt", "/home/user/notes.txt"},
        {"notes.txt", "/home/user/notes.txt"},
        {"..\\other\\a", "/home/other/a"},
        {"\\tmp\\a", "/tmp/a"},
        {"/var/log/syslog", "/var/log/syslog"},
        {"/var//log/./x/../syslog", "/var/log/syslog"},
        {"C:\\..\\..\\etc", "/etc"},
        {"X:\\dir\\file", "/srv/ftp/dir/file"},
        {"x:file", "/srv/ftp/pub/file"},
        {"X:\\..\\..\\escape", "/srv/ftp/escape"},
        {"X:\\", "/srv/ftp"},
        {"Q:\\unmapped", ""},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(os2::LinuxPathOf(c.name), c.linux) << c.name;
}

// Both roots contain /srv/ftp/a/b, and the more specific X: wins. A root matches whole path
// components, so /srv/ftpx falls to C:.
TEST_F(DriveTableTest, GivesTheDriveFormOfLinuxPaths) {
    const MappingCase cases[] = {
        {"C:\\etc\\hosts", "/etc/hosts"},
        {"C:\\", "/"},
        {"X:\\", "/srv/ftp"},
        {"X:\\a\\b", "/srv/ftp/a/b"},
        {"C:\\srv\\ftpx", "/srv/ftpx"},
        {"", "relative/path"},
    };
    for (auto& c : cases) EXPECT_EQ(os2::DrivePathOf(c.linux), c.name) << c.linux;
}

TEST_F(DriveTableTest, KnowsFileSystemNamesAndMappedDrives) {
    EXPECT_EQ(os2::DriveFsName('x'), "FTP");
    EXPECT_EQ(os2::DriveFsName('Q'), "");
    // Bit 0 stands for A:, so X: is bit 23 and C: is bit 2.
    EXPECT_TRUE(os2::MappedDrives() & (1u << ('X' - 'A')));
    EXPECT_TRUE(os2::MappedDrives() & (1u << 2));
    EXPECT_FALSE(os2::SetDriveMapping('1', "/x", ""));
    EXPECT_FALSE(os2::SetDriveMapping('Y', "relative", ""));
    os2::ClearDriveMapping('X');
    EXPECT_EQ(os2::DriveRoot('X'), "");
    // Clearing C: leaves it at the root directory, unlike X:, whose root becomes empty.
    os2::ClearDriveMapping('C');
    EXPECT_EQ(os2::DriveRoot('C'), "/");
}

TEST_F(DriveTableTest, CurrentDriveFollowsTheCalls) {
    ULONG disk = 0, logical = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &logical), NO_ERROR);
    // Disk numbers count from 1 for A:, which makes C: 3.
    EXPECT_EQ(disk, 3u);
    EXPECT_EQ(DosSetDefaultDisk(24), NO_ERROR);  // X:
    EXPECT_EQ(os2::LinuxPathOf("file"), "/srv/ftp/pub/file");
    EXPECT_EQ(os2::LinuxPathOf("\\file"), "/srv/ftp/file");
    EXPECT_EQ(DosSetDefaultDisk(17), ERROR_INVALID_DRIVE);  // Q: is not mapped
    // X: is still the current drive here, so dropping its mapping has to move the current drive
    // back to C:.
    os2::ClearDriveMapping('X');
    EXPECT_EQ(os2::CurrentDrive(), 'C');
}

TEST_F(DriveTableTest, CurrentDirectoryCalls) {
    TempDir dir;
    std::filesystem::create_directories(dir / "Sub/Deeper");
    ASSERT_EQ(DosSetCurrentDir(dir.Path().c_str()), NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("sub\\DEEPER"), NO_ERROR);  // case found as OS/2 users expect
    BYTE buf[CCHMAXPATH];
    ULONG cb = sizeof buf;
    ASSERT_EQ(DosQueryCurrentDir(0, buf, &cb), NO_ERROR);
    std::string expected = os2::DrivePathOf(dir / "Sub/Deeper").substr(3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), expected);
    cb = 3;
    EXPECT_EQ(DosQueryCurrentDir(0, buf, &cb), ERROR_BUFFER_OVERFLOW);
    // On overflow cb returns the size needed, with one byte for the terminating zero.
    EXPECT_EQ(cb, expected.size() + 1);
    EXPECT_EQ(DosSetCurrentDir("no-such-dir"), ERROR_PATH_NOT_FOUND);
    dir.Write("Sub/plain", "x");
    EXPECT_EQ(DosSetCurrentDir((dir / "Sub/plain").c_str()), ERROR_PATH_NOT_FOUND);
}

}  // namespace
