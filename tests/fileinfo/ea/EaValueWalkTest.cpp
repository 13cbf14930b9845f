// The value-length rule over hand-made values: every type, both header
// forms, wrappers, counts of 0, entries that run past the end and values
// that would make a walk run away.
#include "fileinfo/ea/EaValueWalk.h"
#include "tests/fileinfo/ea/ValueBuilder.h"
#include <gtest/gtest.h>

using namespace tw::ea;
using eatest::Bytes;
using eatest::Value;

namespace {

// Feeds hand-made EA values to the walk functions and checks the lengths, types, counts and header
// fields they give back. The table test calls EntryLength with no group, so it covers values that
// stand alone; the next test passes the enclosing group, which untyped entries need. The last test
// reads multi-value headers with ReadMvHeader and holds MvLength and MvCount against the same
// bytes. Entry pointers point into the vector behind the span, so each value stays in a named
// variable while it is walked.
struct LengthCase {
    const char* what;
    Bytes value;
    USHORT length;
    USHORT data;  // the data length it reports (0xAAAA: left as it was)
};

ValueSpan Span(const Bytes& b) { return {b.data(), b.size()}; }

TEST(EaValueWalk, LengthsOfEveryKindOfValue) {
    Value deep;
    // Twelve groups, one inside the other, each a 6-byte header with code page 0 and a count of 1.
    // All 12 * 6 + 5 = 77 bytes are present and every count is right, so depth is the one reason
    // left to refuse the value.
    for (int i = 0; i < 12; ++i) deep.W(kEatMvmt).W(0).W(1);
    deep.Typed(kEatAscii, "x");
    // Expected lengths take in the headers. A typed entry is 2 + 2 + data, so five binary bytes
    // give 9. An asciiz has no length word and its data length counts the zero: "abc" gives 2 + 4
    // = 6 and reports 4. The four-entry mvst is 6 for the header, 2 for the common type, then 3 +
    // 4 + 5 + 6, in all 26.
    const LengthCase cases[] = {
        {"binary of 5", Value().Typed(kEatBinary, "\x01\x02\x03\x04\x05"), 9, 5},
        {"ascii", Value().Typed(kEatAscii, "abc"), 7, 3},
        {"bitmap", Value().Typed(kEatBitmap, "bm"), 6, 2},
        {"metafile", Value().Typed(kEatMetafile, ""), 4, 0},
        {"icon", Value().Typed(kEatIcon, "IC"), 6, 2},
        {"unknown type 0x9000", Value().Typed(0x9000, "zz"), 6, 2},
        {"asciiz of three letters", Value().W(kEatAsciiz).Z("abc"), 6, 4},
        {"asciiz file name", Value().W(kEatAsciizFn).Z("C:\\A"), 7, 5},
        {"asciiz EA name", Value().W(kEatAsciizEa).Z(""), 3, 1},
        {"asciiz without its zero", Value().W(kEatAsciiz).S("abc"), kBadLength, 0xAAAA},
        {"asn.1 leaves the data length", Value().Typed(kEatAsn1, "\x30\x01"), 6, 0xAAAA},
        {"binary whose length lies", Value().W(kEatBinary).W(40).S("short"), kBadLength, 0xAAAA},
        {"a type word alone", Value().W(kEatBinary), kBadLength, 0xAAAA},
        {"mvmt of three", eatest::Mvmt({"one", "two", "three"}), 6 + 7 + 7 + 9, 0xAAAA},
        {"mvst of four", eatest::Mvst({"a", "bb", "ccc", "dddd"}), 6 + 2 + 3 + 4 + 5 + 6, 0xAAAA},
        {"short-form mvmt", Value().W(kEatMvmt).W(2).Typed(kEatAscii, "a").Typed(kEatBinary, "bc"), 4 + 5 + 6, 0xAAAA},
        {"count 0: the header alone", Value().W(kEatMvmt).W(437).W(0).Typed(kEatAscii, "left"), 6, 0xAAAA},
        {"count past the entries", Value().W(kEatMvmt).W(437).W(5).Typed(kEatAscii, "a").Typed(kEatAscii, "b"), kBadLength, 0xAAAA},
        {"huge count: the header alone", Value().W(kEatMvmt).W(437).W(30000).Typed(kEatAscii, "a"), 6, 0xAAAA},
        {"wrapper of two groups",
         Value().W(kEatMvmt).W(2).Append(eatest::Mvmt({"a"})).Append(eatest::Mvmt({"b", "c"})), 4 + 11 + 16, 0xAAAA},
        {"untyped entry outside an mvst", Value().W(3).S("abc"), kBadLength, 0xAAAA},
        {"nesting deeper than any EA", deep, kBadLength, 0xAAAA},
        {"mvst whose common type is no type", Value().W(kEatMvst).W(0).W(2).W(0x0003).W(1).S("a"), kBadLength, 0xAAAA},
    };
    for (const LengthCase& c : cases) {
        // Set again for each case, so that a length reported by the case before cannot pass for
        // one reported by this call.
        USHORT data = 0xAAAA;
        EXPECT_EQ(EntryLength(Span(c.value), c.value.data(), nullptr, &data), c.length) << c.what;
        EXPECT_EQ(data, c.data) << c.what;
    }
}

TEST(EaValueWalk, UntypedEntriesReadOnlyInsideTheirMvst) {
    Bytes v = eatest::Mvst({"first", "second"});
    ValueSpan s = Span(v);
    const BYTE* group = v.data();
    // The group is 23 bytes: header at 0, common type at 6, length word at 8, "first" at 10, the
    // next length word at 15, "second" at 17. Seen from offset 6, type, length and text lie in the
    // order of a typed entry.
    const BYTE* first = v.data() + 6;             // the common type word
    const BYTE* second = first + 2 + 2 + 5;       // a length word
    USHORT data = 0;
    EXPECT_EQ(EntryLength(s, first, group, &data), 2 + 2 + 5);  // reads as a typed entry
    EXPECT_EQ(data, 5);
    EXPECT_EQ(EntryLength(s, second, group, &data), 2 + 6);
    EXPECT_EQ(data, 6);
    // The entry at 15 starts with its length, so its type has to come from the group's common type
    // word.
    EXPECT_EQ(EntryType(s, second, group), kEatAscii);
    EXPECT_EQ(EntryLength(s, second, nullptr, &data), kBadLength);  // no group: not valid
    // When the entry is the group itself, the answer is the whole group's length, 6 + 9 + 8 = 23,
    // and not that of an untyped entry.
    EXPECT_EQ(EntryLength(s, group, group, &data), MvLength(s, group));
    EXPECT_EQ(CommonType(s, group), kEatAscii);
}

TEST(EaValueWalk, HeadersInBothFormsAndTheirCounts) {
    Bytes normal = eatest::Mvmt({"a", "b", "c"}, 850);
    MvHeader h;
    ASSERT_TRUE(ReadMvHeader(Span(normal), normal.data(), &h));
    EXPECT_FALSE(h.shortForm);
    EXPECT_EQ(h.codePage, 850);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.entriesAt, 6);
    // The short form has no code page: the count follows the type word, and the third word is
    // already a type, here the common one. The size is 4 + 2 + 3 + 3 = 12.
    Bytes shortForm = Value().W(kEatMvst).W(2).W(kEatBinary).W(1).S("x").W(1).S("y");
    ASSERT_TRUE(ReadMvHeader(Span(shortForm), shortForm.data(), &h));
    EXPECT_TRUE(h.shortForm);
    EXPECT_FALSE(h.wrapper);
    // h still holds 850 from the first header, so the 0 shows that the call sets this field too.
    EXPECT_EQ(h.codePage, 0);
    EXPECT_EQ(h.count, 2);
    EXPECT_EQ(MvLength(Span(shortForm), shortForm.data()), shortForm.size());
    // What makes this short form a wrapper is its third word, the type word of another group.
    Bytes wrapper = Value().W(kEatMvmt).W(1).Append(eatest::Mvmt({"a"}));
    ASSERT_TRUE(ReadMvHeader(Span(wrapper), wrapper.data(), &h));
    EXPECT_TRUE(h.wrapper);
    EXPECT_EQ(MvCount(Span(wrapper), wrapper.data()), 1);
    EXPECT_EQ(MvCount(Span(normal), normal.data()), 3);
    // A first word of 0 is no group type: length and count are 0, as the length is for a null
    // pointer.
    Bytes zero = Value().W(0).W(0).W(0);
    EXPECT_EQ(MvLength(Span(zero), zero.data()), 0);
    EXPECT_EQ(MvCount(Span(zero), zero.data()), 0);
    EXPECT_EQ(MvLength(Span(zero), nullptr), 0);
    // The type word promises a group but the data ends before a count, so this is a bad length and
    // not 0.
    Bytes tiny = Value().W(kEatMvmt);
    EXPECT_FALSE(ReadMvHeader(Span(tiny), tiny.data(), &h));
    EXPECT_EQ(MvLength(Span(tiny), tiny.data()), kBadLength);
}

}  // namespace
