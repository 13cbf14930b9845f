#include "MatchWildcard.h"

#include <gtest/gtest.h>

using namespace skiffd;

namespace {

struct WildCase {
    const char* name;
    const char* pattern;
    bool matches;
};

const WildCase kCases[] = {
    {"readme", "*.*", true},       {"a.b.c", "*.*", true},       {"A.TXT", "*.TXT", true},
    {"A.TXT.TXT", "*.TXT", true},  {"a.txt", "*.TXT", true},     {"a.txtx", "*.TXT", false},
    {"ABC", "ABC?", true},         {"ABCD", "ABC?", true},       {"ABCDE", "ABC?", false},
    {"ABC", "", false},            {"", "", false},              {"Anything", "A.*", true},
    {"A", "A.*", true},            {"B.x", "A.*", false},        {"x", "*", true},
    {"", "*", true},               {"abcabd", "*abd", true},     {"abcab", "*abd", false},
    {"ab", "a*?", true},           {"a", "a*?", true},           {"abc", "a?c", true},
    {"ac", "a?c", false},          {"mississippi", "m*iss*ppi", true}, {"mississippi", "m*iss*ppx", false},
    {"file.tar.gz", "*.tar.*", true}, {"a", "a*b", false},
};

TEST(MatchWildcard, Table) {
    for (const auto& c : kCases) {
        std::string pattern = c.pattern;
        EXPECT_EQ(MatchWildcard(c.name, pattern) == 0, c.matches) << c.name << " ~ " << c.pattern;
    }
}

TEST(MatchWildcard, UpperCasesThePatternInPlace) {
    std::string pattern = "*.txt";
    EXPECT_EQ(MatchWildcard("A.TXT", pattern), 0);
    EXPECT_EQ(pattern, "*.TXT");
}

}  // namespace
