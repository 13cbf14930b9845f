// The EA exports on real files: ASCII, binary, multi-value, 64 KB values,
// many EAs, the code-page EA, removal and the support test.
#include "tests/shared/Blocks.h"
#include "shared/EaLists.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "tarncore/EaAccess.h"
#include <gtest/gtest.h>
#include <fstream>
#include <set>

using twtest::TestBlocks;

namespace {

// Writes extended attributes to real files and reads them back through the exported functions,
// checking values, lengths, types and the set of names left on the file. SetUp makes two small
// files, one as the subject and one as the target of a copy. Names() lists what a file carries,
// independently of the read functions; WriteBinary goes through EAWrite, while WriteRaw stores a
// prepared value below it, so a test can choose every byte, wrong lengths included.
struct EaFixture : ::testing::Test {
    TestBlocks b;
    std::string file, other;
    void SetUp() override {
        b.flag->fUiUp = 1;
        b.Init();
        file = b.dir + "/subject.txt";
        other = b.dir + "/copy.txt";
        std::ofstream(file) << "text";
        std::ofstream(other) << "other";
    }
    // Walks the FEA2 list that GetFileEA returns and frees it with FreeFileEA. A null list gives
    // an empty set, so a file without EAs and one that could not be listed look the same here.
    std::set<std::string> Names(const std::string& path) {
        std::set<std::string> names;
        PFEA2LIST list = GetFileEA(path.c_str());
        if (!list) return names;
        const auto* base = reinterpret_cast<const unsigned char*>(list);
        // The first four bytes are the list's own length; the first entry follows them.
        size_t at = 4;
        for (;;) {
            const auto* fea = reinterpret_cast<const FEA2*>(base + at);
            names.insert(std::string(fea->szName, fea->cbName));
            // The offset is relative to the current entry, and 0 marks the last one.
            if (!fea->oNextEntryOffset) break;
            at += fea->oNextEntryOffset;
        }
        FreeFileEA(list);
        return names;
    }
    // A multi-value EA as it stands in the file: type, code page, count, entries.
    void WriteRaw(const char* name, const std::vector<unsigned char>& value) {
        tw::EaBuffer list = tw::CreateFEAList(name, value.data(), value.size());
        ASSERT_EQ(tw::WriteFeaList(file, list), 0u);
    }
    void WriteBinary(const char* name, USHORT type, const std::vector<unsigned char>& data) {
        // The length field is a USHORT, so data must not exceed 65535 bytes or the cast would cut
        // the length.
        EAValue v{type, USHORT(data.size()), const_cast<unsigned char*>(data.data())};
        ASSERT_TRUE(EAWrite(file.c_str(), name, &v));
    }
};

}  // namespace

TEST_F(EaFixture, AsciiRoundTripAndCutToCapacity) {
    ASSERT_EQ(EAWriteASCII(file.c_str(), ".SUBJECT", "abcdefgh"), 0u);
    char buf[5];
    USHORT cb = sizeof buf;
    EXPECT_TRUE(EAReadASCII(file.c_str(), ".SUBJECT", buf, &cb));
    // Five bytes hold four characters and the NUL. The length that comes back is the full 8, so a
    // caller can tell that the text was cut.
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(cb, 8);
    char full[64];
    cb = sizeof full;
    EXPECT_TRUE(EAReadASCII(file.c_str(), ".SUBJECT", full, &cb));
    EXPECT_STREQ(full, "abcdefgh");
}

TEST_F(EaFixture, ZeroCapacityWritesNothing) {
    EAWriteASCII(file.c_str(), ".SUBJECT", "abcdefgh");
    char guard[4] = {'x', 'y', 'z', 'w'};
    // With no capacity not even a NUL may be written, yet the real length is still reported. The
    // guard bytes would show a stray write.
    USHORT cb = 0;
    EXPECT_TRUE(EAReadASCII(file.c_str(), ".SUBJECT", guard, &cb));
    EXPECT_EQ(cb, 8);
    EXPECT_EQ(std::string(guard, 4), "xyzw");
    EAValue v{0, 0, reinterpret_cast<BYTE*>(guard)};
    EXPECT_TRUE(EARead(file.c_str(), ".SUBJECT", &v));
    EXPECT_EQ(v.cbValue, 8);
    EXPECT_EQ(std::string(guard, 4), "xyzw");
}

TEST_F(EaFixture, MissingEaAndMissingFile) {
    char buf[16];
    USHORT cb = sizeof buf;
    // The two readers differ on a missing EA: EAReadASCII succeeds with length 0, while EARead
    // fails. A missing file makes EAReadASCII fail too.
    EXPECT_TRUE(EAReadASCII(file.c_str(), ".TYPE", buf, &cb));  // found, empty
    EXPECT_EQ(cb, 0);
    EAValue v{0, sizeof buf, reinterpret_cast<BYTE*>(buf)};
    EXPECT_FALSE(EARead(file.c_str(), ".TYPE", &v));
    EXPECT_EQ(v.cbValue, 0);
    cb = sizeof buf;
    EXPECT_FALSE(EAReadASCII((b.dir + "/missing").c_str(), ".TYPE", buf, &cb));
    EXPECT_EQ(cb, 0);
}

TEST_F(EaFixture, BinaryValueOf64KbRoundTripsAndLargerIsRefused) {
    // 65530 bytes are accepted and 65531 refused, so the test stands on both sides of the limit.
    // Both lengths still fit a USHORT, so the refusal does not come from a wrapped number.
    std::vector<unsigned char> data(65530);
    // The pattern varies from byte to byte and repeats after 256, so a shifted or partly filled
    // result would differ from the original.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    WriteBinary("BIG.DATA", kEatBinary, data);
    std::vector<unsigned char> back(65535);
    EAValue v{0, USHORT(back.size()), back.data()};
    ASSERT_TRUE(EARead(file.c_str(), "BIG.DATA", &v));
    EXPECT_EQ(v.usType, kEatBinary);
    ASSERT_EQ(v.cbValue, data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    std::vector<unsigned char> tooBig(65531);
    EAValue big{kEatBinary, USHORT(tooBig.size()), tooBig.data()};
    EXPECT_FALSE(EAWrite(file.c_str(), "TOO.BIG", &big));
    // A refused write must not leave an EA of that name behind.
    EXPECT_EQ(Names(file).count("TOO.BIG"), 0u);
}

TEST_F(EaFixture, LengthZeroRemovesTheEa) {
    EAWriteASCII(file.c_str(), ".SUBJECT", "gone soon");
    // Length 0 means removal, so no data pointer is needed.
    EAValue none{kEatAscii, 0, nullptr};
    EXPECT_TRUE(EAWrite(file.c_str(), ".SUBJECT", &none));
    EXPECT_TRUE(Names(file).empty());
}

TEST_F(EaFixture, MultiValueFillsOnlyTheGivenRecordsAndBoundsEntries) {
    // EAT_MVMT: code page 0, three entries: ASCII "one", ASCII "three", binary 01 02.
    std::vector<unsigned char> mv = {0xDF, 0xFF, 0, 0, 3, 0,
                                     0xFD, 0xFF, 3, 0, 'o', 'n', 'e',
                                     0xFD, 0xFF, 5, 0, 't', 'h', 'r', 'e', 'e',
                                     0xFE, 0xFF, 2, 0, 1, 2};
    WriteRaw(".HISTORY", mv);
    char a[8] = {}, c[3] = {};
    // Two records are offered for three entries, so the binary entry has nowhere to go and is
    // passed over. The first record has room for all of "one"; the second has three bytes, enough
    // for "th" and its NUL.
    EAValue recs[2] = {{0, sizeof a, reinterpret_cast<BYTE*>(a)}, {0, sizeof c, reinterpret_cast<BYTE*>(c)}};
    ASSERT_TRUE(EAReadMV(file.c_str(), ".HISTORY", kEatMvmt, recs, 2));
    EXPECT_STREQ(a, "one");
    EXPECT_EQ(recs[0].cbValue, 3);
    EXPECT_STREQ(c, "th");  // cut to the record's capacity with its NUL
    EXPECT_EQ(recs[1].usType, kEatAscii);
    EXPECT_FALSE(EAReadMV(file.c_str(), ".HISTORY", kEatMvst, recs, 2));  // another multi-value type
}

TEST_F(EaFixture, MultiValueWithLyingLengthsStaysInsideTheValue) {
    // The count claims 200 entries and the first entry claims 0x7FFF = 32767 bytes, but just 'x'
    // and 'y' follow. The reader must stop at the end of the value: at most 2 bytes for the first
    // record and none for the others.
    std::vector<unsigned char> mv = {0xDF, 0xFF, 0, 0, 200, 0, 0xFD, 0xFF, 0xFF, 0x7F, 'x', 'y'};
    WriteRaw(".LIES", mv);
    char big[64] = {};
    // The three records share one buffer, which is harmless because the test looks at their
    // lengths alone.
    std::vector<EAValue> recs(3, EAValue{0, sizeof big, reinterpret_cast<BYTE*>(big)});
    EXPECT_TRUE(EAReadMV(file.c_str(), ".LIES", kEatMvmt, recs.data(), USHORT(recs.size())));
    EXPECT_LE(recs[0].cbValue, 2);
    EXPECT_EQ(recs[1].cbValue, 0);
    EXPECT_EQ(recs[2].cbValue, 0);
}

TEST_F(EaFixture, ManyEasBeyondTwoThousandBytesOfNamesSurviveACopy) {
    std::set<std::string> written;
    // The prefix has 39 characters, so 10 names of 40 and 50 names of 41 make 2450 characters in
    // all, past the two thousand in the test's name.
    for (int i = 0; i < 60; ++i) {
        std::string name = "USER.ATTRIBUTE.WITH.A.RATHER.LONG.NAME." + std::to_string(i);
        ASSERT_EQ(EAWriteASCII(file.c_str(), name.c_str(), ("value " + std::to_string(i)).c_str()), 0u);
        written.insert(name);
    }
    EXPECT_EQ(Names(file), written);
    ASSERT_EQ(CopyEAs(file.c_str(), other.c_str()), 0u);
    EXPECT_EQ(Names(other), written);
    char buf[32];
    USHORT cb = sizeof buf;
    // The last EA written is read from the copy, to show that values arrive as well as names.
    EXPECT_TRUE(EAReadASCII(other.c_str(), "USER.ATTRIBUTE.WITH.A.RATHER.LONG.NAME.59", buf, &cb));
    EXPECT_STREQ(buf, "value 59");
}

TEST_F(EaFixture, CodePageEa) {
    EXPECT_EQ(GetCodePageValue(file.c_str()), 0);
    ASSERT_TRUE(SetCodePageEA(file.c_str(), 850));
    EXPECT_EQ(GetCodePageValue(file.c_str()), 850);
    // A code page takes a two-byte word, so a one-byte value counts as no code page and gives 0,
    // as do a missing EA and a null path.
    WriteBinary(".CODEPAGE", kEatBinary, {0x52});  // one byte: no code page word
    EXPECT_EQ(GetCodePageValue(file.c_str()), 0);
    EXPECT_EQ(GetCodePageValue(nullptr), 0);
}

TEST_F(EaFixture, DeleteAllRemovesEveryEa) {
    EAWriteASCII(file.c_str(), ".SUBJECT", "s");
    EAWriteASCII(file.c_str(), ".TYPE", "Plain Text");
    SetCodePageEA(file.c_str(), 437);
    EXPECT_EQ(Names(file).size(), 3u);
    EXPECT_TRUE(DeleteAllFileEAS(file.c_str()));
    EXPECT_TRUE(Names(file).empty());
    // Deleting from a file that has no EAs left still counts as success; a null path does not.
    EXPECT_TRUE(DeleteAllFileEAS(file.c_str()));
    EXPECT_FALSE(DeleteAllFileEAS(nullptr));
}

TEST_F(EaFixture, SupportTestLeavesNoTestValueBehind) {
    EXPECT_EQ(EASupportTest(b.dir.c_str()), 0u);
    EXPECT_TRUE(Names(b.dir).empty());
    EXPECT_EQ(EASupportTest(""), 282u);
}

TEST_F(EaFixture, SupportTestKeepsTheUsersLongnameOfAnyType) {
    // A binary value shows that the type is kept too: restoring it as ASCII would fail the type
    // check below.
    WriteBinary(".LONGNAME", kEatBinary, {1, 2, 3});
    EXPECT_EQ(EASupportTest(file.c_str()), 0u);
    unsigned char back[8];
    EAValue v{0, sizeof back, back};
    ASSERT_TRUE(EARead(file.c_str(), ".LONGNAME", &v));
    EXPECT_EQ(v.usType, kEatBinary);
    EXPECT_EQ(v.cbValue, 3);
}

TEST_F(EaFixture, EaSizeIsZeroWithoutEas) {
    EXPECT_EQ(GetEASize(0, file.c_str()), 0u);
    EAWriteASCII(file.c_str(), ".SUBJECT", "something");
    EXPECT_GT(GetEASize(0, file.c_str()), 0u);
}

TEST_F(EaFixture, ListingAMissingFileTellsTheUser) {
    // A failed listing puts up a box, so the call goes through b.Call(), which presses Enter
    // because no answer was queued.
    EXPECT_EQ(b.Call([&] { return GetFileEA((b.dir + "/nothing-here").c_str()); }), nullptr);
    auto boxes = b.boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Tarnwell/2");
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(boxes[0].text.rfind("DosEnumAttribute error", 0), 0u);
}

