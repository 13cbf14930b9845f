/*
 * Exercises extended attributes through the Dos calls: writing, reading, listing and removing
 * them, and what copy, move, replace and delete do with them. The helpers SetEas, GetEas and
 * EnumNames turn C++ values into the packed lists and back, so the tests can compare plain
 * strings. Values may live in the file's user.os2ea. attributes or in a store file named .os2ea.
 * plus the file name beside it, and several tests look at the disk directly to see which was used
 * or cleaned up. Tests that set TW_EA_NO_XATTR or map a drive change process-wide state and undo
 * it before they end.
 */
#include "tests/os2/fs/EaLists.h"
#include "tests/os2/fs/TempDir.h"
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DriveTable.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Writes the attributes in one call, where an empty value removes that attribute. A caller that
// passes op can read oError afterwards, but must not follow its list pointer, as the list is freed
// on return.
APIRET SetEas(const std::string& path, const std::vector<TestEa>& eas, EAOP2* op = nullptr) {
    auto list = MakeFeaList(eas);
    EAOP2 local{};
    EAOP2& eaop = op ? *op : local;
    eaop.fpFEA2List = reinterpret_cast<PFEA2LIST>(list.data());
    return DosSetPathInfo(path.c_str(), FIL_QUERYEASIZE, &eaop, sizeof eaop, DSPI_WRTTHRU);
}

// The EAs named, read back with level 3.
std::vector<TestEa> GetEas(const std::string& path, const std::vector<std::string>& names, APIRET* rc = nullptr,
                           ULONG room = 200000) {
    // The result has one entry per requested name, in the order asked, with an empty value for an
    // absent attribute. Tests therefore check the count first and then index by position.
    auto gea = MakeGeaList(names);
    std::vector<ULONG> buffer(room / 4 + 1);
    // The first word of the answer buffer tells the call how much room it has, so it must be set
    // before the query. The call then overwrites it with the size of the list.
    buffer[0] = room;
    EAOP2 eaop{reinterpret_cast<PGEA2LIST>(gea.data()), reinterpret_cast<PFEA2LIST>(buffer.data()), 0};
    APIRET r = DosQueryPathInfo(path.c_str(), FIL_QUERYEASFROMLIST, &eaop, sizeof eaop);
    if (rc) *rc = r;
    // A failed query also yields an empty vector, so a caller interested in the reason has to pass
    // rc.
    return r == NO_ERROR ? ReadFeaList(buffer.data()) : std::vector<TestEa>{};
}

// Lists the attribute names without their values. A failed call gives the single name <error>, so
// that a test expecting an empty list cannot pass by accident.
std::vector<std::string> EnumNames(const std::string& path) {
    std::vector<ULONG> buf(2000 / 4);
    // Asks for as many entries as fit; the call replaces it with the number it returned.
    ULONG count = 0xFFFFFFFF;
    std::vector<std::string> names;
    // The 1 is the position of the first entry wanted, counted from 1.
    if (DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>(path.c_str()), 1, buf.data(), 2000, &count,
                         ENUMEA_LEVEL_NO_VALUE) != NO_ERROR)
        return {"<error>"};
    auto base = reinterpret_cast<const unsigned char*>(buf.data());
    ULONG at = 0;
    for (ULONG i = 0; i < count; ++i) {
        // The name length is at offset 5 and the name at offset 8, the same places as in an FEA2
        // entry.
        names.emplace_back(reinterpret_cast<const char*>(base + at + 8), base[at + 5]);
        ULONG next;
        std::memcpy(&next, base + at, 4);
        at += next;
    }
    return names;
}

// The bytes run through all 256 values before they repeat, because 7 and 256 share no factor. It
// starts 3, 10, 17 and reaches a zero byte at index 219, so code that treats a longer value as a C
// string would cut it short.
std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

struct SizeCase {
    size_t size;
};

// The parameter is the size in bytes of the large value.
class EaRoundTrip : public ::testing::TestWithParam<size_t> {};

TEST_P(EaRoundTrip, ValueComesBackWholeAndSurvivesCopyAndMove) {
    TempDir dir;
    dir.Write("f", "data");
    std::string value = Pattern(GetParam());
    ASSERT_EQ(SetEas(dir / "f", {{"BIG.EA", value, FEA_NEEDEA}, {".TYPE", TypedValue(EAT_ASCII, "Plain Text")}}),
              NO_ERROR);
    // An ASSERT inside a lambda leaves just the lambda, so the steps after a failed check still
    // run.
    auto check = [&](const std::string& path) {
        // Written as BIG.EA and asked for in lower case, since attribute names do not depend on
        // case.
        auto got = GetEas(path, {"big.ea", ".TYPE"});
        ASSERT_EQ(got.size(), 2u) << path;
        EXPECT_EQ(got[0].value.size(), value.size()) << path;
        EXPECT_TRUE(got[0].value == value) << path;
        EXPECT_EQ(got[0].flags, FEA_NEEDEA) << path;
        EXPECT_EQ(got[1].value, TypedValue(EAT_ASCII, "Plain Text")) << path;
    };
    check(dir / "f");
    ASSERT_EQ(DosCopy((dir / "f").c_str(), (dir / "copy").c_str(), 0), NO_ERROR);
    check(dir / "copy");
    // Moves the copy and not the original, so f is still there for the size query at the end.
    ASSERT_EQ(DosMove((dir / "copy").c_str(), (dir / "moved").c_str()), NO_ERROR);
    check(dir / "moved");
    EXPECT_EQ(dir.Read("moved"), "data");
    ASSERT_EQ(DosDelete((dir / "moved").c_str()), NO_ERROR);
    // Nothing of the deleted file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.moved"));
    FILESTATUS4 st;
    ASSERT_EQ(DosQueryPathInfo((dir / "f").c_str(), FIL_QUERYEASIZE, &st, sizeof st), NO_ERROR);
    // A lower bound: the value plus the four bytes of cbList. Entry headers, names and the second
    // attribute come on top.
    EXPECT_GE(st.cbList, value.size() + 4);
}

// One byte, a common page size, and the largest length that the two-byte length field can hold.
INSTANTIATE_TEST_SUITE_P(Sizes, EaRoundTrip, ::testing::Values(1, 4096, 65535));

// The same on a file system without user attributes: all in the store.
class EaRoundTripWithoutXattrs : public EaRoundTrip {
    void SetUp() override { ::setenv("TW_EA_NO_XATTR", "1", 1); }
    // The variable would otherwise stay set for the tests that run later in the same process.
    void TearDown() override { ::unsetenv("TW_EA_NO_XATTR"); }
};

TEST_P(EaRoundTripWithoutXattrs, ValueComesBackWholeAndSurvivesCopyAndMove) {
    TempDir dir;
    dir.Write("f", "data");
    std::string value = Pattern(GetParam());
    ASSERT_EQ(SetEas(dir / "f", {{"BIG.EA", value, FEA_NEEDEA}, {"SMALL", "s"}}), NO_ERROR);
    // With attributes switched off even a one-byte value has to go to the store, and the getxattr
    // call below must find nothing on the file.
    EXPECT_TRUE(std::filesystem::exists(dir / ".os2ea.f"));
    char probe[4];
    EXPECT_LT(::getxattr((dir / "f").c_str(), "user.os2ea.SMALL", probe, sizeof probe), 0);
    ASSERT_EQ(DosCopy((dir / "f").c_str(), (dir / "copy").c_str(), 0), NO_ERROR);
    ASSERT_EQ(DosMove((dir / "copy").c_str(), (dir / "moved").c_str()), NO_ERROR);
    auto got = GetEas(dir / "moved", {"big.ea", "SMALL"});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].value == value);
    EXPECT_EQ(got[0].flags, FEA_NEEDEA);
    EXPECT_EQ(got[1].value, "s");
    // The names come back in their stored upper case, although one was queried in lower case.
    EXPECT_EQ(EnumNames(dir / "moved"), (std::vector<std::string>{"BIG.EA", "SMALL"}));
    // Removing the last attributes must delete the store too, and not leave an empty one behind.
    ASSERT_EQ(SetEas(dir / "moved", {{"BIG.EA", ""}, {"SMALL", ""}}), NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.moved"));
    ASSERT_EQ(DosDelete((dir / "f").c_str()), NO_ERROR);
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.f"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EaRoundTripWithoutXattrs, ::testing::Values(1, 4096, 65535));

// A replacing move takes the moved file's store along and drops the
// replaced file's; a failed replace leaves both as they were.
TEST(ExtendedAttributesWithoutXattrs, MoveReplaceCarriesTheStore) {
    ::setenv("TW_EA_NO_XATTR", "1", 1);
    TempDir dir;
    dir.Write("new", "n");
    dir.Write("old", "o");
    // Both files need a store of their own, so that the test can tell a store carried along from
    // one merely left in place.
    ASSERT_EQ(SetEas(dir / "new", {{"NEW.EA", "fresh"}}), NO_ERROR);
    ASSERT_EQ(SetEas(dir / "old", {{"OLD.EA", "stale"}}), NO_ERROR);
    ASSERT_EQ(DosMoveReplace((dir / "new").c_str(), (dir / "old").c_str(), nullptr), NO_ERROR);
    EXPECT_EQ(EnumNames(dir / "old"), std::vector<std::string>{"NEW.EA"});
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.new"));
    dir.Write("again", "a");
    ASSERT_EQ(SetEas(dir / "again", {{"AGAIN", "x"}}), NO_ERROR);
    ::chmod((dir / "old").c_str(), 0444);
    // Linux rename goes by the folder's permissions and would replace a read-only file, so the
    // refusal has to come from the call itself, before either store is touched.
    EXPECT_EQ(DosMoveReplace((dir / "again").c_str(), (dir / "old").c_str(), nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(EnumNames(dir / "old"), std::vector<std::string>{"NEW.EA"});
    EXPECT_EQ(EnumNames(dir / "again"), std::vector<std::string>{"AGAIN"});
    ::chmod((dir / "old").c_str(), 0644);
    ::unsetenv("TW_EA_NO_XATTR");
}

TEST(ExtendedAttributes, ManyLargeValuesOverflowIntoTheFallbackStore) {
    TempDir dir;
    dir.Write("f", "");
    std::vector<TestEa> eas;
    // Together 120,015 bytes. The sizes differ by one, so a value returned under the wrong name
    // would be noticed.
    for (int i = 0; i < 6; ++i) eas.push_back({"EA" + std::to_string(i), Pattern(20000 + i)});
    ASSERT_EQ(SetEas(dir / "f", eas), NO_ERROR);
    auto names = EnumNames(dir / "f");
    EXPECT_EQ(names.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        auto got = GetEas(dir / "f", {"EA" + std::to_string(i)});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].value == Pattern(20000 + i)) << i;
    }
    // Removing them all leaves neither attributes nor a store.
    for (auto& ea : eas) ea.value.clear();
    ASSERT_EQ(SetEas(dir / "f", eas), NO_ERROR);
    EXPECT_TRUE(EnumNames(dir / "f").empty());
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.f"));
}

TEST(ExtendedAttributes, ZeroLengthWriteRemovesOnlyThatEa) {
    TempDir dir;
    dir.Write("f", "");
    ASSERT_EQ(SetEas(dir / "f", {{"ONE", "1"}, {"TWO", "2"}}), NO_ERROR);
    // The lower-case name has to match ONE, and TWO must survive because it is not in the list.
    ASSERT_EQ(SetEas(dir / "f", {{"one", ""}}), NO_ERROR);
    EXPECT_EQ(EnumNames(dir / "f"), std::vector<std::string>{"TWO"});
    auto got = GetEas(dir / "f", {"ONE"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].value.empty());  // an absent EA reads as empty
}

// Opens an existing file and returns 0 if that fails, without ever creating one. The caller closes
// the handle with DosClose.
HFILE OpenShared(const std::string& path, ULONG mode) {
    HFILE h = 0;
    ULONG action;
    return DosOpen(path.c_str(), &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                   mode, nullptr) == NO_ERROR ? h : 0;
}

TEST(ExtendedAttributes, AFileHeldAgainstWritingKeepsItsEas) {
    TempDir dir;
    dir.Write("f", "data");
    ASSERT_EQ(SetEas(dir / "f", {{"KEEP", "1"}}), NO_ERROR);
    // A handle of this process that denies writing.
    HFILE held = OpenShared(dir / "f", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE);
    ASSERT_NE(held, 0u);
    // The refusal covers the whole list: KEEP must not change and NEW must not appear.
    EXPECT_EQ(SetEas(dir / "f", {{"KEEP", "2"}, {"NEW", "3"}}), ERROR_SHARING_VIOLATION);
    DosClose(held);
    auto kept = GetEas(dir / "f", {"KEEP", "NEW"});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].value, "1");
    EXPECT_TRUE(kept[1].value.empty());
    // A handle that lets others write does not stand in the way.
    HFILE open = OpenShared(dir / "f", OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE);
    ASSERT_NE(open, 0u);
    EXPECT_EQ(SetEas(dir / "f", {{"KEEP", "4"}}), NO_ERROR);
    DosClose(open);
    // Another process holding the file against writing.
    int up[2], down[2];
    // One pipe carries the child's report up, the other the parent's permission to finish down.
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The open takes place in the child, so the parent's write meets a holder it has no handle
        // for.
        char ok = OpenShared(dir / "f", OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE) ? 1 : 0;
        (void)!write(up[1], &ok, 1);
        char go;
        (void)!read(down[0], &go, 1);
        // Ends the child at once, so it runs neither the rest of the test nor the destructor of
        // TempDir, which is shared with the parent's copy of the test.
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried its open. Without this wait the write below could come
    // before the file is held.
    ASSERT_EQ(read(up[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(SetEas(dir / "f", {{"KEEP", "5"}}), ERROR_SHARING_VIOLATION);
    (void)!write(down[1], "x", 1);
    int status;
    // Waiting for the child's end makes sure that its hold is gone before the last write.
    waitpid(pid, &status, 0);
    for (int fd : {up[0], up[1], down[0], down[1]}) close(fd);
    // Still 4 from the write beside the sharing handle, as the attempt with 5 was refused.
    EXPECT_EQ(GetEas(dir / "f", {"KEEP"})[0].value, "4");
    EXPECT_EQ(SetEas(dir / "f", {{"KEEP", "6"}}), NO_ERROR);  // free again once the holder has gone
}

TEST(ExtendedAttributes, BadListChangesNothing) {
    TempDir dir;
    dir.Write("f", "");
    ASSERT_EQ(SetEas(dir / "f", {{"KEEP", "old"}}), NO_ERROR);
    EAOP2 op{};
    // The first entry is valid and the second has a control character in its name. The list must
    // be checked as a whole before anything is written, or KEEP would already be new.
    EXPECT_EQ(SetEas(dir / "f", {{"KEEP", "new"}, {std::string("BAD\x01", 4), "x"}}, &op), ERROR_INVALID_EA_NAME);
    // The first entry lies at offset 4, after cbList, so a position inside the list cannot be
    // zero.
    EXPECT_GT(op.oError, 0u);
    auto list = MakeFeaList({{"KEEP", "newer"}});
    // One entry of 18 bytes makes cbList 22, and this raises it to 25.
    list[0] += 3;  // cbList claims more than is there: entry offsets now lie
    // Byte 4 is the low byte of the first entry's next offset on a little-endian machine. An entry
    // at 4 + 200 lies well past the 25 bytes claimed.
    reinterpret_cast<unsigned char*>(list.data())[4] = 200;  // next entry far outside
    EAOP2 bad{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    EXPECT_EQ(DosSetPathInfo((dir / "f").c_str(), FIL_QUERYEASIZE, &bad, sizeof bad, 0), ERROR_EA_LIST_INCONSISTENT);
    auto got = GetEas(dir / "f", {"KEEP"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, "old");
}

TEST(ExtendedAttributes, AWriteThatCannotCompleteChangesNothing) {
    TempDir dir;
    // A name so long that no fallback store fits beside it: a large value
    // cannot be kept, and the small one written with it must not stay either.
    std::string name(250, 'n');
    dir.Write(name, "");
    // Through W: the whole name is 253 characters, whatever the length of the temporary folder's
    // own path, and so stays below CCHMAXPATH.
    ASSERT_TRUE(os2::SetDriveMapping('W', dir.Path(), ""));
    std::string file = "W:\\" + name;
    ASSERT_EQ(SetEas(file, {{"OLD", "kept"}}), NO_ERROR);
    // The list adds one attribute, removes another and then fails on the third, so both earlier
    // changes have to be undone.
    EXPECT_EQ(SetEas(file, {{"SMALL", "s"}, {"OLD", ""}, {"HUGE", Pattern(60000)}}), ERROR_EAS_DIDNT_FIT);
    EXPECT_EQ(EnumNames(file), std::vector<std::string>{"OLD"});
    auto got = GetEas(file, {"OLD"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, "kept");
    os2::ClearDriveMapping('W');
}

TEST(ExtendedAttributes, FtpDrivesGetNoFallbackStores) {
    TempDir dir;
    dir.Write("f", "");
    ASSERT_TRUE(os2::SetDriveMapping('V', dir.Path(), "FTP"));
    // The error differs from ERROR_EAS_DIDNT_FIT above: on a drive named FTP the store is refused,
    // not merely too hard to make.
    EXPECT_EQ(SetEas("V:\\f", {{"HUGE", Pattern(60000)}}), ERROR_EAS_NOT_SUPPORTED);
    EXPECT_FALSE(std::filesystem::exists(dir / ".os2ea.f"));
    EXPECT_EQ(SetEas("V:\\f", {{"SMALL", "fits in the file's own attributes"}}), NO_ERROR);
    os2::ClearDriveMapping('V');
}

TEST(ExtendedAttributes, OtherAttributesAreNeverTouched) {
    TempDir dir;
    dir.Write("f", "");
    // Set past the EA calls and outside the user.os2ea. prefix, so it must neither be listed nor
    // vanish when the last EA goes.
    ASSERT_EQ(::setxattr((dir / "f").c_str(), "user.someone.else", "v", 1, 0), 0);
    ASSERT_EQ(SetEas(dir / "f", {{"MINE", "x"}}), NO_ERROR);
    EXPECT_EQ(EnumNames(dir / "f"), std::vector<std::string>{"MINE"});
    ASSERT_EQ(SetEas(dir / "f", {{"MINE", ""}}), NO_ERROR);
    char v[4];
    // getxattr returns the size of the value, here the single byte v.
    EXPECT_EQ(::getxattr((dir / "f").c_str(), "user.someone.else", v, sizeof v), 1);
}

TEST(ExtendedAttributes, QueryThatDoesNotFitOverflows) {
    TempDir dir;
    dir.Write("f", "");
    ASSERT_EQ(SetEas(dir / "f", {{"LONG", Pattern(1000)}}), NO_ERROR);
    APIRET rc;
    GetEas(dir / "f", {"LONG"}, &rc, 100);
    EXPECT_EQ(rc, ERROR_BUFFER_OVERFLOW);
    // Eight bytes cannot hold even a name record for LONG, which needs 8 + 4 + 1 = 13.
    std::vector<ULONG> tiny(2);
    ULONG count = 1;
    EXPECT_EQ(DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>((dir / "f").c_str()), 1, tiny.data(), 8,
                               &count, ENUMEA_LEVEL_NO_VALUE),
              ERROR_BUFFER_OVERFLOW);
    // Starting at position 2 of a single attribute is no error. A caller that walks the list sees
    // the end by the count of zero, so the same tiny buffer is enough here.
    count = 5;
    EXPECT_EQ(DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>((dir / "f").c_str()), 2, tiny.data(), 8,
                               &count, ENUMEA_LEVEL_NO_VALUE),
              NO_ERROR);
    EXPECT_EQ(count, 0u);  // past the last entry
}

TEST(ExtendedAttributes, FoldersCarryEasFromCreationOn) {
    TempDir dir;
    auto list = MakeFeaList({{".LONGNAME", TypedValue(EAT_ASCII, "DirEATest")}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    // The attributes go in with the creation itself, with no separate write afterwards.
    ASSERT_EQ(DosCreateDir((dir / "sub").c_str(), &op), NO_ERROR);
    auto got = GetEas(dir / "sub", {".LONGNAME"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, TypedValue(EAT_ASCII, "DirEATest"));
    // A large value makes the rename below prove more than a small attribute would, since it has
    // to arrive whole under the new name.
    ASSERT_EQ(SetEas(dir / "sub", {{"HUGE", Pattern(60000)}}), NO_ERROR);
    ASSERT_EQ(DosMove((dir / "sub").c_str(), (dir / "renamed").c_str()), NO_ERROR);
    got = GetEas(dir / "renamed", {"HUGE"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].value == Pattern(60000));
    EXPECT_EQ(DosDeleteDir((dir / "renamed").c_str()), NO_ERROR);
    // Nothing is left under the old or the new name, which covers a forgotten store as well as the
    // folder itself.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(ExtendedAttributes, DamagedOrLeftOverStoresAreHandled) {
    TempDir dir;
    dir.Write("f", "");
    ASSERT_EQ(SetEas(dir / "f", {{"HUGE", Pattern(60000)}}), NO_ERROR);
    // Damage the store: a clear error, no crash, nothing invented.
    std::string store = dir.Read(".os2ea.f");
    // Makes sure that the value really is in the store, as damaging a file that is not used would
    // prove nothing.
    ASSERT_GT(store.size(), 60000u);
    // The exclusive or flips bits, so the byte changes whatever it held before.
    store[100] ^= 0x55;
    dir.Write(".os2ea.f", store);
    APIRET rc;
    GetEas(dir / "f", {"HUGE"}, &rc);
    EXPECT_EQ(rc, ERROR_EA_FILE_CORRUPT);
    // A store whose file went away outside our calls is not adopted by a
    // new file of the same name.
    TempDir other;
    other.Write("f", "");
    ASSERT_EQ(SetEas(other / "f", {{"HUGE", Pattern(60000)}}), NO_ERROR);
    // Removed without DosDelete, so the store stays behind and the next file called f finds it
    // there.
    std::filesystem::remove(other / "f");
    other.Write("f", "new file");
    EXPECT_TRUE(EnumNames(other / "f").empty());
}

TEST(ExtendedAttributes, EasGivenAtCreateAndCopiedWithAppendKeepTarget) {
    TempDir dir;
    dir.Write("src", "abc");
    dir.Write("dst", "xyz");
    ASSERT_EQ(SetEas(dir / "src", {{"SRC", "s"}}), NO_ERROR);
    ASSERT_EQ(SetEas(dir / "dst", {{"DST", "d"}}), NO_ERROR);
    // Without a flag an existing target is refused, and the next two copies show the two ways to
    // allow it.
    EXPECT_EQ(DosCopy((dir / "src").c_str(), (dir / "dst").c_str(), 0), ERROR_ACCESS_DENIED);
    // Appending changes the contents of dst but leaves its own attributes, while DCPY_EXISTING
    // below replaces both.
    ASSERT_EQ(DosCopy((dir / "src").c_str(), (dir / "dst").c_str(), DCPY_APPEND), NO_ERROR);
    EXPECT_EQ(dir.Read("dst"), "xyzabc");
    EXPECT_EQ(EnumNames(dir / "dst"), std::vector<std::string>{"DST"});
    ASSERT_EQ(DosCopy((dir / "src").c_str(), (dir / "dst").c_str(), DCPY_EXISTING), NO_ERROR);
    EXPECT_EQ(dir.Read("dst"), "abc");
    EXPECT_EQ(EnumNames(dir / "dst"), std::vector<std::string>{"SRC"});
}

}  // namespace
