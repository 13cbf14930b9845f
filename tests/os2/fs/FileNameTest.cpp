/*
 * Checks the Dos calls that work on names: delete, move, copy, folders, status, name templates,
 * drive information and the replacing move. Each test builds its files in a fresh temporary
 * folder, makes the call and compares the error code, and often looks at the disk as well to see
 * that a refused call changed nothing. Several names differ from the disk in case, because lookups
 * must find them anyway on a case-sensitive file system. Drive letters mapped for a test are
 * cleared within it, since the mapping outlives the temporary folder.
 */
#include "tests/os2/fs/TempDir.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// For opens that serve to hold a file: a missing file is an error and is not created.
constexpr ULONG kOpenExisting = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;

TEST(FileNames, DeleteRules) {
    TempDir dir;
    dir.Write("f", "x");
    std::filesystem::create_directory(dir / "d");
    EXPECT_EQ(DosDelete((dir / "missing").c_str()), ERROR_FILE_NOT_FOUND);
    // A missing last part gives FILE_NOT_FOUND, a missing folder before it PATH_NOT_FOUND. Other
    // calls below keep the same distinction.
    EXPECT_EQ(DosDelete((dir / "nodir/missing").c_str()), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosDelete((dir / "d").c_str()), ERROR_ACCESS_DENIED);
    HFILE h;
    ULONG action;
    // The handle belongs to this same process, so the sharing rules must apply to its own deletes
    // and moves too.
    ASSERT_EQ(DosOpen((dir / "f").c_str(), &h, &action, 0, 0, kOpenExisting, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
                      nullptr),
              NO_ERROR);
    EXPECT_EQ(DosDelete((dir / "f").c_str()), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(DosMove((dir / "f").c_str(), (dir / "g").c_str()), ERROR_SHARING_VIOLATION);
    DosClose(h);
    // Linux decides about deleting by the folder's permissions, so the refusal for a read-only
    // file must be made by the call.
    std::filesystem::permissions(dir / "f", std::filesystem::perms::owner_read);
    EXPECT_EQ(DosForceDelete((dir / "F").c_str()), ERROR_ACCESS_DENIED);  // read-only
    std::filesystem::permissions(dir / "f", std::filesystem::perms::owner_all);
    EXPECT_EQ(DosForceDelete((dir / "F").c_str()), NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
}

TEST(FileNames, MoveRules) {
    TempDir dir;
    dir.Write("a.txt", "A");
    dir.Write("b.txt", "B");
    EXPECT_EQ(DosMove((dir / "a.txt").c_str(), (dir / "b.txt").c_str()), ERROR_ACCESS_DENIED);  // never replaces
    EXPECT_EQ(dir.Read("b.txt"), "B");
    // The target name finds the source itself when case is ignored, and that must not count as an
    // existing file.
    ASSERT_EQ(DosMove((dir / "a.txt").c_str(), (dir / "A.TXT").c_str()), NO_ERROR);  // a change of case
    EXPECT_TRUE(std::filesystem::exists(dir / "A.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_EQ(DosMove((dir / "none").c_str(), (dir / "x").c_str()), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directory(dir / "sub");
    // Both the folder's case and the backslash have to be resolved before the move.
    ASSERT_EQ(DosMove((dir / "A.TXT").c_str(), (dir / "SUB\\a.txt").c_str()), NO_ERROR);
    EXPECT_EQ(dir.Read("sub/a.txt"), "A");
    // A folder cannot be moved into itself.
    EXPECT_EQ(DosMove((dir / "sub").c_str(), (dir / "sub/inner").c_str()), ERROR_CIRCULARITY_REQUESTED);
    // Drives are separate devices even when their folders share a disk.
    TempDir other;
    other.Write("c.txt", "C");
    // Both temporary folders may lie on one disk, where a plain rename would work. The drive
    // letters alone must make the difference.
    os2::SetDriveMapping('Y', other.Path(), "");
    EXPECT_EQ(DosMove((dir / "b.txt").c_str(), "Y:\\b2.txt"), ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(DosMove("Y:\\c.txt", "Y:\\c2.txt"), NO_ERROR);
    // The other direction: a source on Y: is refused just like a target there.
    EXPECT_EQ(DosMove("Y:\\c2.txt", (dir / "c.txt").c_str()), ERROR_NOT_SAME_DEVICE);
    os2::ClearDriveMapping('Y');
    EXPECT_EQ(other.Read("c2.txt"), "C");
    dir.Write("d.txt", "D");
    EXPECT_EQ(DosMove((dir / "d.txt").c_str(), (dir / "B.TXT").c_str()), ERROR_ACCESS_DENIED);  // b.txt exists
}

TEST(FileNames, CopyRules) {
    TempDir dir;
    dir.Write("src", "source");
    std::filesystem::create_directories(dir / "tree/deep");
    dir.Write("tree/deep/leaf", "leaf");
    // Refused even with DCPY_EXISTING, because emptying the target first would destroy the source.
    EXPECT_EQ(DosCopy((dir / "src").c_str(), (dir / "src").c_str(), DCPY_EXISTING), ERROR_ACCESS_DENIED);
    EXPECT_EQ(dir.Read("src"), "source");
    EXPECT_EQ(DosCopy((dir / "missing").c_str(), (dir / "x").c_str(), 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosCopy((dir / "src").c_str(), (dir / "nodir/x").c_str(), 0), ERROR_PATH_NOT_FOUND);
    // A flag bit that the call does not accept is an error and is not ignored.
    EXPECT_EQ(DosCopy((dir / "src").c_str(), (dir / "x").c_str(), 0x80), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(DosCopy((dir / "tree").c_str(), (dir / "copy").c_str(), 0), NO_ERROR);
    EXPECT_EQ(dir.Read("copy/deep/leaf"), "leaf");
    // Copying a tree into its own subfolder would keep finding the files it has just made.
    EXPECT_EQ(DosCopy((dir / "tree").c_str(), (dir / "tree/deep/again").c_str(), 0), ERROR_CIRCULARITY_REQUESTED);
    // A source whose holder denies reading cannot be copied.
    HFILE h;
    ULONG action;
    ASSERT_EQ(DosOpen((dir / "src").c_str(), &h, &action, 0, 0, kOpenExisting,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYREADWRITE, nullptr),
              NO_ERROR);
    // The holder denies reading as well as writing. A handle that denied writing alone would not
    // stop a copy from reading.
    EXPECT_EQ(DosCopy((dir / "src").c_str(), (dir / "y").c_str(), 0), ERROR_SHARING_VIOLATION);
    DosClose(h);
    // The copy keeps the source's time of last write.
    FILESTATUS3 a, b;
    ASSERT_EQ(DosCopy((dir / "src").c_str(), (dir / "y").c_str(), 0), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo((dir / "src").c_str(), FIL_STANDARD, &a, sizeof a), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo((dir / "y").c_str(), FIL_STANDARD, &b, sizeof b), NO_ERROR);
    // Four bytes take in the packed date and the packed time right after it, two bytes each.
    EXPECT_EQ(std::memcmp(&a.fdateLastWrite, &b.fdateLastWrite, 4), 0);
    // And its attributes.
    a.attrFile = FILE_SYSTEM | FILE_HIDDEN;
    ASSERT_EQ(DosSetPathInfo((dir / "src").c_str(), FIL_STANDARD, &a, sizeof a, 0), NO_ERROR);
    ASSERT_EQ(DosCopy((dir / "src").c_str(), (dir / "z").c_str(), 0), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo((dir / "z").c_str(), FIL_STANDARD, &b, sizeof b), NO_ERROR);
    // FILE_ARCHIVED is in the mask so that the copy must lack it: the attributes are taken over as
    // they are, with no archive bit added for a new file.
    EXPECT_EQ(b.attrFile & (FILE_SYSTEM | FILE_HIDDEN | FILE_ARCHIVED), ULONG(FILE_SYSTEM | FILE_HIDDEN));
}

TEST(FileNames, FoldersMadeAndRemoved) {
    TempDir dir;
    ASSERT_EQ(DosCreateDir((dir / "new").c_str(), nullptr), NO_ERROR);
    // The folder exists as new, and a name that differs just in case counts as the same.
    EXPECT_EQ(DosCreateDir((dir / "NEW").c_str(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosCreateDir((dir / "a/b").c_str(), nullptr), ERROR_PATH_NOT_FOUND);
    dir.Write("new/file", "x");
    EXPECT_EQ(DosDeleteDir((dir / "new").c_str()), ERROR_ACCESS_DENIED);  // not empty
    // A file in the place of a folder is reported like a missing path.
    EXPECT_EQ(DosDeleteDir((dir / "new/file").c_str()), ERROR_PATH_NOT_FOUND);
    std::filesystem::remove(dir / "new/file");
    EXPECT_EQ(DosDeleteDir((dir / "New").c_str()), NO_ERROR);
    EXPECT_EQ(DosDeleteDir((dir / "new").c_str()), ERROR_PATH_NOT_FOUND);
}

TEST(FileNames, StatusAndFullNames) {
    TempDir dir;
    dir.Write("f", "12345");
    FILESTATUS3 st;
    ASSERT_EQ(DosQueryPathInfo((dir / "F").c_str(), FIL_STANDARD, &st, sizeof st), NO_ERROR);
    EXPECT_EQ(st.cbFile, 5u);
    EXPECT_EQ(st.attrFile & FILE_DIRECTORY, 0u);
    // Ten bytes are fewer than a FILESTATUS3 needs, so the call has to check the size before it
    // fills the structure.
    EXPECT_EQ(DosQueryPathInfo((dir / "f").c_str(), FIL_STANDARD, &st, 10), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryPathInfo((dir / "none").c_str(), FIL_STANDARD, &st, sizeof st), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosQueryPathInfo((dir / "f").c_str(), 4, &st, sizeof st), ERROR_INVALID_LEVEL);
    // Wildcards are not accepted here, even though Linux itself allows an asterisk in a file name.
    EXPECT_EQ(DosQueryPathInfo((dir / "*").c_str(), FIL_STANDARD, &st, sizeof st), ERROR_INVALID_NAME);

    // Setting a date and the hidden and read-only bits.
    st.fdateLastWrite = FDATE{14, 7, 2001 - 1980};
    // The fields are two-second units, minutes and hours, so this is 12:30:20. The year above is
    // stored as 21, counted from 1980.
    st.ftimeLastWrite = FTIME{10, 30, 12};
    // Eight bytes cover the date and time of creation and of last access, which come before the
    // last write.
    std::memset(&st.fdateCreation, 0, 8);  // zero stamps stay as they are
    st.attrFile = FILE_HIDDEN | FILE_READONLY;
    ASSERT_EQ(DosSetPathInfo((dir / "f").c_str(), FIL_STANDARD, &st, sizeof st, DSPI_WRTTHRU), NO_ERROR);
    FILESTATUS3 back;
    ASSERT_EQ(DosQueryPathInfo((dir / "f").c_str(), FIL_STANDARD, &back, sizeof back), NO_ERROR);
    EXPECT_EQ(back.attrFile & (FILE_HIDDEN | FILE_READONLY), ULONG(FILE_HIDDEN | FILE_READONLY));
    EXPECT_EQ(back.fdateLastWrite.year, 21);
    EXPECT_EQ(back.fdateLastWrite.day, 14);
    EXPECT_EQ(back.ftimeLastWrite.twosecs, 10);
    // Writing FILE_NORMAL takes the hidden and read-only bits off again.
    back.attrFile = FILE_NORMAL;
    ASSERT_EQ(DosSetPathInfo((dir / "f").c_str(), FIL_STANDARD, &back, sizeof back, 0), NO_ERROR);

    char full[CCHMAXPATH];
    // The folder sub does not exist, so the .. is resolved in the text of the name. The answer
    // uses the spelling on disk, f and not F.
    ASSERT_EQ(DosQueryPathInfo((dir / "sub/../F").c_str(), FIL_QUERYFULLNAME, full, sizeof full), NO_ERROR);
    EXPECT_EQ(std::string(full), os2::DrivePathOf(dir / "f"));
    EXPECT_EQ(DosQueryPathInfo((dir / "f").c_str(), FIL_QUERYFULLNAME, full, 3), ERROR_BUFFER_OVERFLOW);
}

TEST(FileNames, EditNamesWithTemplates) {
    struct Case {
        const char* source;
        const char* edit;
        const char* result;
    } cases[] = {
        {"readme.txt", "*.BAK", "readme.BAK"},
        {"C:\\dir\\notes.txt", "*.*", "notes.txt"},
        {"notes.txt", "X?????.*", "Xotes.txt"},
        {"notes", "*.BAK", "notes.BAK"},
        {"a.b.c", "*.x", "a.b.x"},
        {"file.txt", "new.???", "new.txt"},
    };
    for (auto& c : cases) {
        BYTE out[CCHMAXPATH];
        ASSERT_EQ(DosEditName(1, c.source, c.edit, out, sizeof out), NO_ERROR) << c.source;
        EXPECT_STREQ(reinterpret_cast<char*>(out), c.result) << c.source << " " << c.edit;
    }
    // The result readme.BAK needs 11 bytes with its terminating zero.
    BYTE small[4];
    EXPECT_EQ(DosEditName(1, "readme.txt", "*.BAK", small, sizeof small), ERROR_BUFFER_OVERFLOW);
    // The first argument is the level, and 2 is refused.
    EXPECT_EQ(DosEditName(2, "a", "b", small, sizeof small), ERROR_INVALID_PARAMETER);
}

TEST(FileNames, DriveInformation) {
    FSALLOCATE alloc;
    ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &alloc, sizeof alloc), NO_ERROR);
    EXPECT_EQ(alloc.cbSector, 512);
    EXPECT_GT(alloc.cUnit, 0u);
    EXPECT_LE(alloc.cUnitAvail, alloc.cUnit);
    FSINFO info;
    // Drive 0 means the current drive, while 3 above names C: directly.
    ASSERT_EQ(DosQueryFSInfo(0, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    // The label is taken by its length in cch and not up to a terminating zero.
    EXPECT_EQ(std::string(info.vol.szVolLabel, info.vol.cch), "LINUX");
    EXPECT_EQ(DosQueryFSInfo(17, FSIL_ALLOC, &alloc, sizeof alloc), ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &alloc, 4), ERROR_BUFFER_OVERFLOW);

    TempDir mount;
    os2::SetDriveMapping('X', mount.Path(), "FTP");
    alignas(4) unsigned char buf[64];
    ULONG cb = sizeof buf;
    auto q = reinterpret_cast<PFSQBUFFER2>(buf);
    ASSERT_EQ(DosQueryFSAttach("x:", 0, FSAIL_QUERYNAME, q, &cb), NO_ERROR);
    EXPECT_EQ(q->iType, FSAT_REMOTEDRV);
    // The names follow 8 bytes of fixed fields. For X: cbName is 2, which does not count the zero,
    // so the file system name starts at 8 + 2 + 1 = 11.
    EXPECT_STREQ(reinterpret_cast<char*>(buf + 8), "X:");
    EXPECT_STREQ(reinterpret_cast<char*>(buf + 8 + q->cbName + 1), "FTP");
    // cb is changed by the call, so it has to be set again before the next one.
    cb = sizeof buf;
    // Asks by drive number, where the name is not used and may be null.
    ASSERT_EQ(DosQueryFSAttach(nullptr, 3, FSAIL_DRVNUMBER, q, &cb), NO_ERROR);
    EXPECT_EQ(q->iType, FSAT_LOCALDRV);
    EXPECT_STRNE(reinterpret_cast<char*>(buf + 8 + q->cbName + 1), "FTP");
    cb = 5;
    EXPECT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q, &cb), ERROR_BUFFER_OVERFLOW);
    os2::ClearDriveMapping('X');
    cb = sizeof buf;
    EXPECT_EQ(DosQueryFSAttach("X:", 0, FSAIL_QUERYNAME, q, &cb), ERROR_INVALID_DRIVE);
}

TEST(FileNames, MoveReplaceSwapsInTheNewFileInOneStep) {
    TempDir dir;
    dir.Write("new", "new contents");
    dir.Write("old", "old contents");
    // Written directly, so the test does not depend on the EA calls. The length is given as 6
    // because the value contains zero bytes.
    ASSERT_EQ(::setxattr((dir / "old").c_str(), "user.os2ea.OLD", "\0\xfd\xff\x01\0x", 6, 0), 0);
    // An unusual mode, set explicitly so that it cannot be mistaken for the default of a newly
    // written file.
    ASSERT_EQ(::chmod((dir / "old").c_str(), 0640), 0);
    ASSERT_EQ(DosMoveReplace((dir / "new").c_str(), (dir / "OLD").c_str(), (dir / "old").c_str()), NO_ERROR);
    EXPECT_EQ(dir.Read("old"), "new contents");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "old").c_str(), &st), 0);
    // The new contents take over the permissions of the file they replace. The mask removes the
    // file type bits that stat puts in the same field.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The replaced file's EAs went with it.
    char probe[8];
    EXPECT_LT(::getxattr((dir / "old").c_str(), "user.os2ea.OLD", probe, sizeof probe), 0);
    // Into a new name it is a plain move.
    dir.Write("a", "A");
    ASSERT_EQ(DosMoveReplace((dir / "a").c_str(), (dir / "b").c_str(), nullptr), NO_ERROR);
    EXPECT_EQ(dir.Read("b"), "A");
}

TEST(FileNames, MoveReplaceRefusesWhatMustStay) {
    TempDir dir;
    dir.Write("src", "s");
    dir.Write("ro", "read only");
    ::chmod((dir / "ro").c_str(), 0444);
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(DosMoveReplace((dir / "src").c_str(), (dir / "ro").c_str(), nullptr), ERROR_ACCESS_DENIED);
    // A folder is refused on either side of the call, as the target here and as the source in the
    // next line.
    EXPECT_EQ(DosMoveReplace((dir / "src").c_str(), (dir / "folder").c_str(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosMoveReplace((dir / "folder").c_str(), (dir / "x").c_str(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosMoveReplace((dir / "missing").c_str(), (dir / "x").c_str(), nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosMoveReplace((dir / "src").c_str(), (dir / "nodir/x").c_str(), nullptr), ERROR_PATH_NOT_FOUND);
    dir.Write("held", "held");
    HFILE h;
    ULONG action;
    ASSERT_EQ(DosOpen((dir / "held").c_str(), &h, &action, 0, 0, kOpenExisting, OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE,
                      nullptr),
              NO_ERROR);
    EXPECT_EQ(DosMoveReplace((dir / "src").c_str(), (dir / "held").c_str(), nullptr), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(dir.Read("held"), "held");
    DosClose(h);
    // After all these refusals the source must still be there with its contents.
    EXPECT_EQ(dir.Read("src"), "s");
    ::chmod((dir / "ro").c_str(), 0644);
}

TEST(FileNames, MoveReplaceKeepsASymbolicLink) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    dir.Write("real/target", "old");
    // The link points into another folder, so the new contents must end up there and not beside
    // the link.
    std::filesystem::create_symlink(dir / "real/target", dir / "link");
    dir.Write("new", "new");
    ASSERT_EQ(DosMoveReplace((dir / "new").c_str(), (dir / "link").c_str(), nullptr), NO_ERROR);
    // A plain rename onto the link would replace the link itself and leave real/target with the
    // old contents.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(dir.Read("real/target"), "new");
}

}  // namespace
