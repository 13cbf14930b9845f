#include "ftpfs/listing/MatchWildcard.h"

#include "os2/internal/WildcardMatch.h"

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

// The file system's searches and the daemon's walk the same way and part
// only where their rules do: the daemon reads a dot as any character and a
// trailing ".*" as "*", a "*" there takes up the "?" after it, and OS/2
// keeps "?" off the dot and reads a trailing "." as "no extension".
TEST(MatchWildcard, FileSystemAndDaemonPartOnlyWhereTheirRulesDo) {
    struct Case {
        const char* pattern;
        const char* name;
        bool local;  // os2::fs::WildcardMatch, as DosFindFirst matches
        bool ftp;    // MatchWildcard, as an FTP drive's search matches
    } cases[] = {
        {"A.*", "ABC", false, true},             // ".*" turned into "*"
        {"..*", ".A", false, true},
        {"README?.TXT", "README.TXT", true, false},  // "?" for nothing before the dot
        {"X??.T", "X.T", true, false},
        {"A?A", "A.A", false, true},             // "?" for the dot
        {"A??", "A.B", false, true},
        {"NOEXT.", "NOEXT", true, false},        // trailing "." as no extension
        {"A*.", "AB", true, false},
        {"*?X", "X", false, true},               // "?" taken up by the "*"
        {"", "", true, false},                   // an empty pattern
        // Alike in both: the backtracking "*", case, "*.*" and "abc.*".
        {"*.TXT", "A.TXT.TXT", true, true},
        {"*.txt", "A.TXT", true, true},
        {"*.*", "NOEXT", true, true},
        {"ABC.*", "ABC", true, true},
        {"ABC.*", "ABC.D", true, true},
        {"A?C", "AC", false, false},
        {"ABC?", "ABC", true, true},
    };
    for (const auto& c : cases) {
        std::string pattern = c.pattern;
        EXPECT_EQ(os2::fs::WildcardMatch(c.pattern, c.name), c.local) << c.pattern << " ~ " << c.name;
        EXPECT_EQ(MatchWildcard(c.name, pattern) == 0, c.ftp) << c.pattern << " ~ " << c.name;
    }
}

}  // namespace
