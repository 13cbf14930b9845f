/*
 * Runs DosFindFirst, DosFindNext and DosFindClose against a real temporary folder and checks
 * names, attributes, extended attribute sizes and error codes. The fixture fills the folder anew
 * for each test, and FindAll walks a whole search and returns its names for comparison with an
 * expected list. Those lists are sorted by name without regard to case, so they check the order of
 * the results too. Tests concerned with raw buffers or handles call the API directly. Extended
 * attributes are set with DosSetPathInfo before a search reads them back.
 */
#include "tests/os2/fs/EaLists.h"
#include "tests/os2/fs/TempDir.h"
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>

namespace {

// Names found for `spec` at level 1, in the order given.
std::vector<std::string> FindAll(const std::string& spec, ULONG attr, APIRET* rcOut = nullptr, ULONG perCall = 3) {
    std::vector<std::string> names;
    alignas(4) unsigned char buf[4096];
    // HDIR_CREATE asks for a new handle. If it is still in h after the call, no search was opened
    // and there is nothing to close.
    HDIR h = HDIR_CREATE;
    ULONG count = perCall;
    APIRET rc = DosFindFirst(spec.c_str(), &h, attr, buf, sizeof buf, &count, FIL_STANDARD);
    // The caller gets the result of the first call only, since the loop below overwrites rc.
    if (rcOut) *rcOut = rc;
    while (rc == NO_ERROR) {
        ULONG at = 0;
        for (ULONG i = 0; i < count; ++i) {
            auto e = reinterpret_cast<FILEFINDBUF3*>(buf + at);
            names.emplace_back(e->achName, e->cchName);
            EXPECT_EQ(e->achName[e->cchName], '\0');
            EXPECT_EQ(at % 4, 0u);
            // The records are chained by relative offsets, and the last one in a buffer must carry
            // 0.
            if (i + 1 == count) {
                EXPECT_EQ(e->oNextEntryOffset, 0u);
            }
            at += e->oNextEntryOffset;
        }
        // count is the number asked for on the way in and the number delivered on the way out, so
        // it is set again before each call. With 3 per call, eight files come as 3, 3 and 2, and
        // the next call ends the loop with ERROR_NO_MORE_FILES.
        count = perCall;
        rc = DosFindNext(h, buf, sizeof buf, &count);
    }
    if (h != HDIR_CREATE) {
        EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(h), NO_ERROR);
    }
    return names;
}

using Names = std::vector<std::string>;

// The names cover upper and lower case, several dots, no dot, and stems of one to three letters
// for the "?" patterns. Names with a leading dot count as hidden. The four bytes in each visible
// file are the size that the level 2 test expects.
struct FindFixture : ::testing::Test {
    void SetUp() override {
        for (auto name : {"readme.txt", "README2.TXT", "notes.md", "a.b.c", "noext", "x.t", "xy.t", "xyz.t"})
            dir.Write(name, "1234");
        std::filesystem::create_directory(dir / "Sub");
        std::filesystem::create_directory(dir / ".cache");
        dir.Write(".hidden", "");
    }
    TempDir dir;
};

// FILE_NORMAL leaves out the folders and the hidden file, so "*.*" yields the eight plain files,
// including "noext", which has no dot at all. A "*" may run across dots, as "a*c" does in "a.b.c".
TEST_F(FindFixture, WildcardsMatchAsOs2DoesWithoutCase) {
    struct Case {
        const char* pattern;
        Names found;
    } cases[] = {
        {"*.txt", {"readme.txt", "README2.TXT"}},
        {"README.TXT", {"readme.txt"}},
        {"readme?.txt", {"readme.txt", "README2.TXT"}},  // "?" may match nothing before the dot
        {"?.t", {"x.t"}},
        {"??.t", {"x.t", "xy.t"}},
        {"x*.t", {"x.t", "xy.t", "xyz.t"}},
        {"*.*", {"a.b.c", "noext", "notes.md", "readme.txt", "README2.TXT", "x.t", "xy.t", "xyz.t"}},
        {"noext.*", {"noext"}},
        {"noext.", {"noext"}},
        {"a*c", {"a.b.c"}},
        {"*.c", {"a.b.c"}},
        {"n*s*", {"notes.md"}},
    };
    for (auto& c : cases) EXPECT_EQ(FindAll(dir / c.pattern, FILE_NORMAL), c.found) << c.pattern;
    APIRET rc;
    EXPECT_TRUE(FindAll(dir / "*.none", FILE_NORMAL, &rc).empty());
    EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
    // A missing folder gives a different error from a folder in which nothing matches.
    FindAll(dir / "missing\\*", FILE_NORMAL, &rc);
    EXPECT_EQ(rc, ERROR_PATH_NOT_FOUND);
}

// A MUST_HAVE flag narrows the result to entries with that attribute, while a plain flag only
// admits them. So ".cache" appears only once FILE_HIDDEN joins the directory flags.
TEST_F(FindFixture, AttributesSelectEntries) {
    struct Case {
        ULONG attr;
        Names found;
    } cases[] = {
        {FILE_NORMAL, {"a.b.c", "noext", "notes.md", "readme.txt", "README2.TXT", "x.t", "xy.t", "xyz.t"}},
        {MUST_HAVE_DIRECTORY | FILE_DIRECTORY, {".", "..", "Sub"}},
        {MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_HIDDEN, {".", "..", ".cache", "Sub"}},
        {MUST_HAVE_HIDDEN | FILE_HIDDEN, {".hidden"}},
        {MUST_HAVE_READONLY, {"x.t"}},
    };
    // This has to come before the loop. It makes x.t the only read-only file, and the first case
    // then shows that FILE_NORMAL still lists it.
    std::filesystem::permissions(dir / "x.t", std::filesystem::perms::owner_read);
    for (auto& c : cases) EXPECT_EQ(FindAll(dir / "*", c.attr), c.found) << std::hex << c.attr;
}

TEST_F(FindFixture, LevelTwoGivesEaSizesAndLevelThreeTheEas) {
    auto list = MakeFeaList({{".SUBJECT", TypedValue(EAT_ASCII, "hello")}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    ASSERT_EQ(DosSetPathInfo((dir / "notes.md").c_str(), FIL_QUERYEASIZE, &op, sizeof op, 0), NO_ERROR);
    alignas(4) unsigned char buf[290];
    HDIR h = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst((dir / "notes.md").c_str(), &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_QUERYEASIZE),
              NO_ERROR);
    auto e = reinterpret_cast<FILEFINDBUF4*>(buf);
    EXPECT_EQ(std::string(e->achName, e->cchName), "notes.md");
    EXPECT_EQ(e->cbFile, 4u);
    // The 9 is eight fixed bytes of the entry plus the NUL of the name, the 8 is ".SUBJECT", and
    // the last 9 is type, length and the five letters of "hello": 30 bytes in all.
    EXPECT_EQ(e->cbList, 4u + 9 + 8 + 9);  // header, one entry: name and typed value
    DosFindClose(h);

    auto gea = MakeGeaList({".SUBJECT"});
    alignas(8) unsigned char big[1024];
    // At this level the caller's buffer starts with an EAOP2 naming the wanted attributes, and the
    // found entries are written after it. The request points into gea, which must stay alive
    // during the call.
    EAOP2 request{reinterpret_cast<PGEA2LIST>(gea.data()), nullptr, 0};
    std::memcpy(big, &request, sizeof request);
    h = HDIR_CREATE;
    count = 5;
    ASSERT_EQ(DosFindFirst((dir / "notes.*").c_str(), &h, FILE_NORMAL, big, sizeof big, &count, FIL_QUERYEASFROMLIST),
              NO_ERROR);
    EXPECT_EQ(count, 1u);
    // In a level 3 entry the attribute list sits where cchName would otherwise be. The length byte
    // and the name follow after cbList bytes, hence the + 1 below to step over the length.
    unsigned char* entry = big + sizeof(EAOP2);
    auto eas = ReadFeaList(entry + offsetof(FILEFINDBUF3, cchName));
    ASSERT_EQ(eas.size(), 1u);
    EXPECT_EQ(eas[0].value, TypedValue(EAT_ASCII, "hello"));
    ULONG cbList;
    std::memcpy(&cbList, entry + offsetof(FILEFINDBUF3, cchName), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry + offsetof(FILEFINDBUF3, cchName) + cbList + 1)), "notes.md");
    DosFindClose(h);
}

// Three files match "*.t". The first call delivers one, and the call that overflows must not use
// up an entry, so the last call still finds the remaining two.
TEST_F(FindFixture, HandlesAndBuffers) {
    alignas(4) unsigned char buf[600];
    HDIR h = HDIR_CREATE;
    ULONG count = 100;
    ASSERT_EQ(DosFindFirst((dir / "*.t").c_str(), &h, FILE_NORMAL, buf, 40, &count, FIL_STANDARD), NO_ERROR);
    EXPECT_EQ(count, 1u);  // only one entry fits 40 bytes
    count = 1;
    EXPECT_EQ(DosFindNext(h, buf, 20, &count), ERROR_BUFFER_OVERFLOW);
    count = 100;
    EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), NO_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(DosFindClose(h), NO_ERROR);
    EXPECT_EQ(DosFindClose(h), ERROR_INVALID_HANDLE);
    count = 1;
    EXPECT_EQ(DosFindNext(h, buf, sizeof buf, &count), ERROR_INVALID_HANDLE);

    HDIR sys = HDIR_SYSTEM;
    count = 1;
    ASSERT_EQ(DosFindFirst((dir / "x.t").c_str(), &sys, FILE_NORMAL, buf, sizeof buf, &count, FIL_STANDARD), NO_ERROR);
    // HDIR_SYSTEM is a fixed handle, so the call leaves it unchanged where HDIR_CREATE would be
    // replaced.
    EXPECT_EQ(sys, ULONG(HDIR_SYSTEM));
    EXPECT_EQ(DosFindClose(HDIR_SYSTEM), NO_ERROR);
    h = HDIR_CREATE;
    count = 1;
    EXPECT_EQ(DosFindFirst((dir / "x.t").c_str(), &h, FILE_NORMAL, buf, sizeof buf, &count, 9), ERROR_INVALID_LEVEL);
    count = 0;
    EXPECT_EQ(DosFindFirst((dir / "x.t").c_str(), &h, FILE_NORMAL, buf, sizeof buf, &count, 1), ERROR_INVALID_PARAMETER);
}

TEST_F(FindFixture, FallbackStoresAreNotListed) {
    auto list = MakeFeaList({{"HUGE", std::string(30000, 'z')}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    ASSERT_EQ(DosSetPathInfo((dir / "noext").c_str(), FIL_QUERYEASIZE, &op, sizeof op, 0), NO_ERROR);
    // A value of 30000 bytes ends up in a side file next to its owner. Without this check the test
    // could pass merely because no such file was made.
    ASSERT_TRUE(std::filesystem::exists(dir / ".os2ea.noext"));
    auto names = FindAll(dir / "*", FILE_HIDDEN);
    EXPECT_EQ(std::count(names.begin(), names.end(), ".os2ea.noext"), 0);
    // The hidden file is the control: it proves that FILE_HIDDEN was honoured and that only the
    // side file was held back.
    EXPECT_EQ(std::count(names.begin(), names.end(), ".hidden"), 1);
}

// A name without wildcards is looked up as it stands (a path's own status
// or EA size, asked for file by file); the folder is scanned only for a
// name that exists in another case or is not to be listed.
TEST_F(FindFixture, ANameWithoutWildcardsFindsThatEntryAlone) {
    dir.Write("Twin.txt", "1");
    dir.Write("twin.txt", "2");
    auto list = MakeFeaList({{"HUGE", std::string(30000, 'z')}});
    EAOP2 op{nullptr, reinterpret_cast<PFEA2LIST>(list.data()), 0};
    ASSERT_EQ(DosSetPathInfo((dir / "noext").c_str(), FIL_QUERYEASIZE, &op, sizeof op, 0), NO_ERROR);
    // An exact match wins alone, so "twin.txt" finds one file, while "TWIN.TXT" matches neither
    // exactly and finds both. Attributes still apply to a plain name: "Sub" needs FILE_DIRECTORY
    // and ".hidden" needs FILE_HIDDEN.
    struct Case {
        const char* name;
        ULONG attr;
        Names found;
    } cases[] = {
        {"notes.md", FILE_NORMAL, {"notes.md"}},
        {"NOTES.MD", FILE_NORMAL, {"notes.md"}},
        {"twin.txt", FILE_NORMAL, {"twin.txt"}},
        {"TWIN.TXT", FILE_NORMAL, {"Twin.txt", "twin.txt"}},
        {"Sub", FILE_NORMAL, {}},
        {"Sub", FILE_DIRECTORY, {"Sub"}},
        {".hidden", FILE_NORMAL, {}},
        {".hidden", FILE_HIDDEN, {".hidden"}},
        {".os2ea.noext", FILE_HIDDEN, {}},
        {"missing.txt", FILE_NORMAL, {}},
    };
    for (auto& c : cases) EXPECT_EQ(FindAll(dir / c.name, c.attr), c.found) << c.name;
    // 300 bytes are enough because level 2 reports only the size of the attributes, not their
    // 30000 bytes.
    alignas(4) unsigned char buf[300];
    HDIR h = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst((dir / "noext").c_str(), &h, FILE_NORMAL, buf, sizeof buf, &count, FIL_QUERYEASIZE), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<FILEFINDBUF4*>(buf)->cbList, 4u + 8 + 5 + 30000);  // the side store's EA counts
    DosFindClose(h);
}

}  // namespace
