// The bytes of the EA viewer's splices: an edited element put back in
// every form an element has, an empty entry put behind the selected one,
// and a second group that wraps a value.
#include "fileinfo/ea/FeaSplice.h"
#include "tests/fileinfo/ea/ValueBuilder.h"
#include <gtest/gtest.h>

using namespace tw::ea;
using eatest::Bytes;
using eatest::Value;

namespace {

// Edits EA values and compares the rebuilt bytes with values built by hand. Splice runs the two
// steps of an edit in the order they need: DescribeElement turns an offset and its group's offset
// into an Element, and ReplaceElement uses that to put new data into a copy of the value. The
// other tests call the functions directly for elements that are refused, the size limit,
// InsertEntry and AppendGroup. All offsets count from the start of the value.
ValueSpan Span(const Bytes& b) { return {b.data(), b.size()}; }

// Replaces the element at `at` of group `groupAt` with text.
Bytes Splice(const Bytes& value, size_t at, size_t groupAt, const std::string& text, ShownRange shown = {}) {
    Element e;
    std::string reason;
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(DescribeElement(Span(value), at, groupAt, shown, &e, &reason)) << reason;
    Bytes out;
    // The size goes along with the pointer, so texts with zero bytes inside arrive whole.
    EXPECT_TRUE(ReplaceElement(value, e, reinterpret_cast<const BYTE*>(text.data()), text.size(), &out));
    return out;
}

struct SpliceCase {
    const char* what;
    Bytes value;
    // Both are 0 for a value that is a single entry. For an untyped entry, at is the offset of its
    // length word.
    size_t at, groupAt;
    std::string text;
    Bytes expected;
    ShownRange shown;
};

TEST(FeaSplice, EveryFormOfElementKeepsItsHeader) {
    // "one" has its common type at 6, its length at 8 and its text at 10 to 12, so the untyped
    // "two" starts at 6 + 2 + 2 + 3 = 13.
    Bytes mvst = eatest::Mvst({"one", "two"});
    Bytes mvmt = eatest::Mvmt({"a", "bb", "c"});
    // Typed entries keep their type and get a new length word; asciiz text is cut at its first
    // zero and ends with one zero. In the raw cases the text replaces the header as well: FE FF 01
    // 00 and "!" become the type, the length 1 and the data of a binary entry. In the asn.1 case
    // the group's count stays 2, since one entry still stands for one.
    const SpliceCase cases[] = {
        {"ascii of 5 by 12", Value().Typed(kEatAscii, "hello"), 0, 0, "hello, world", Value().Typed(kEatAscii, "hello, world"), {}},
        {"binary emptied", Value().Typed(kEatBinary, "\x01\x02"), 0, 0, "", Value().Typed(kEatBinary, ""), {}},
        {"mvmt's second entry", mvmt, 6 + 5, 0, "xyz", eatest::Mvmt({"a", "xyz", "c"}), {}},
        {"mvst's first entry through its common type", mvst, 6, 0, "1", eatest::Mvst({"1", "two"}), {}},
        {"mvst's untyped entry", mvst, 6 + 2 + 2 + 3, 0, "zwei", eatest::Mvst({"one", "zwei"}), {}},
        {"asciiz keeps one zero", Value().W(kEatAsciiz).Z("abc"), 0, 0, std::string("new\0tail", 8),
         Value().W(kEatAsciiz).Z("new"), {}},
        {"a whole value shown raw", Value().Typed(kEatAscii, "hi"), 0, 0, std::string("\xFE\xFF\x01\x00!", 5),
         Value().Typed(kEatBinary, "!"), {0, 6, false}},
        {"an unknown type from its type word", Value().Typed(0x9000, "ab"), 0, 0, "\x11\x22",
         Value().Raw({0x11, 0x22}), {}},
        {"no type word: the value shown whole", Value().Typed(0x1234, "ab"), 0, 0, "\x11\x22\x33",
         Value().Raw({0x11, 0x22, 0x33}), {0, 6, false}},
        {"an asn.1 group raw", Value().W(kEatMvmt).W(2).Typed(kEatAsn1, "\x30\x00").Typed(kEatAscii, "k"), 4, 0,
         std::string("\xDD\xFF\x01\x00\x05", 5), Value().W(kEatMvmt).W(2).Raw({0xDD, 0xFF, 0x01, 0x00, 0x05}).Typed(kEatAscii, "k"), {}},
    };
    // As hex strings, a failed comparison prints both values readably.
    for (const SpliceCase& c : cases) EXPECT_EQ(eatest::Hex(Splice(c.value, c.at, c.groupAt, c.text, c.shown)), eatest::Hex(c.expected)) << c.what;
}

TEST(FeaSplice, ElementsThatAreNotThereAndValuesThatWouldPass64K) {
    Bytes mvst = eatest::Mvst({"one"});
    Element e;
    std::string reason;
    // An untyped entry needs its EAT_MVST.
    Bytes untyped = Value().W(3).S("abc");
    EXPECT_FALSE(DescribeElement(Span(untyped), 0, 0, {}, &e, &reason));
    EXPECT_EQ(reason, "Invalid pointer.");
    // The offset equals the size, 13, so it is just behind the last byte and no element starts
    // there.
    EXPECT_FALSE(DescribeElement(Span(mvst), mvst.size(), 0, {}, &e, &reason));
    EXPECT_FALSE(DescribeElement(Span(mvst), 0, 0, {2, mvst.size(), false}, &e, &reason));
    // The value's limit: 65535 bytes in all.
    Bytes ascii = Value().Typed(kEatAscii, "x");
    // Must succeed before going on, since both replacements below use e.
    ASSERT_TRUE(DescribeElement(Span(ascii), 0, 0, {}, &e, &reason));
    // With the 4 bytes of type and length, 65531 gives exactly 65535, and 65532 gives 65536, one
    // more than 16 bits can hold.
    std::string big(65531, 'b'), bigger(65532, 'b');
    Bytes out;
    EXPECT_TRUE(ReplaceElement(ascii, e, reinterpret_cast<const BYTE*>(big.data()), big.size(), &out));
    EXPECT_EQ(out.size(), 65535u);
    EXPECT_FALSE(ReplaceElement(ascii, e, reinterpret_cast<const BYTE*>(bigger.data()), bigger.size(), &out));
}

TEST(FeaSplice, AnEmptyEntryGoesBehindTheSelectedOneAndRaisesTheCount) {
    Bytes mvmt = eatest::Mvmt({"a", "bb", "c"});
    Bytes out;
    // Offset 11 is the 6-byte header plus the 5 bytes of "a". The new entry goes in there, before
    // "bb", and the count rises from 3 to 4.
    ASSERT_TRUE(InsertEntry(mvmt, 0, 6 + 5, Value().W(kEatAscii).W(0), &out));
    EXPECT_EQ(eatest::Hex(out), eatest::Hex(Value().W(kEatMvmt).W(437).W(4).Typed(kEatAscii, "a").Typed(kEatAscii, "")
                                                .Typed(kEatAscii, "bb").Typed(kEatAscii, "c")));
    Bytes mvst = Value().W(kEatMvst).W(2).W(kEatBinary).W(1).S("x");  // short form: the count is the second word
    // The offset may be the end of the value, here 9. An mvst entry carries no type, so an empty
    // one is a lone length word of 0.
    ASSERT_TRUE(InsertEntry(mvst, 0, mvst.size(), Value().W(0), &out));
    EXPECT_EQ(eatest::Hex(out), eatest::Hex(Value().W(kEatMvst).W(3).W(kEatBinary).W(1).S("x").W(0)));
    Bytes ascii = Value().Typed(kEatAscii, "x");
    // A plain ascii value has no count to raise, so nothing can be inserted.
    EXPECT_FALSE(InsertEntry(ascii, 0, 2, Value().W(0), &out));
}

TEST(FeaSplice, ASecondGroupWrapsTheValueAndTheGroupsAreCountedByWalkingThem) {
    // Data words equal to the type word inside an entry must not count as groups.
    Bytes one = Value().W(kEatMvmt).W(437).W(1).Typed(kEatBinary, "\xDF\xFF\xDF\xFF\xDF\xFF");
    // An empty ascii entry in a group of its own, 10 bytes long.
    Bytes group = Value().W(kEatMvmt).W(0).W(1).W(kEatAscii).W(0);
    Bytes out;
    size_t at = 0;
    bool wrapped = false;
    ASSERT_TRUE(AppendGroup(one, group, &out, &at, &wrapped));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(eatest::Hex(out), eatest::Hex(Value().W(kEatMvmt).W(2).Append(one).Append(group)));
    // at is where the new group starts: behind the wrapper's 4-byte header and the 16 bytes of the
    // old value, so 20.
    EXPECT_EQ(at, 4 + one.size());
    // A search for the type word's bytes would find six: the wrapper, the two groups and three in
    // the binary data.
    EXPECT_EQ(CountGroups(Span(out)), 2);
    // A wrapper already: its count goes up.
    Bytes three;
    ASSERT_TRUE(AppendGroup(out, group, &three, &at, &wrapped));
    // wrapped was true from the call before, so the false comes from this one.
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(eatest::Hex(three), eatest::Hex(Value().W(kEatMvmt).W(3).Append(one).Append(group).Append(group)));
    // A group that does not walk is not wrapped into a wrong count.
    Bytes corrupt = Value().W(kEatMvmt).W(437).W(2).Typed(kEatAscii, "only one");
    // The count says 2 but the bytes end after one entry, so the walk fails and the append is
    // refused.
    EXPECT_FALSE(AppendGroup(corrupt, group, &out, &at, &wrapped));
}

}  // namespace
