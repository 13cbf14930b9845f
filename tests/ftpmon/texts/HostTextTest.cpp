// A host's record: the URL without its user part and the record's line.
#include "ftpmon/HostText.h"
#include <gtest/gtest.h>

using namespace connview;

namespace {

TEST(ShownUrl, UserPartGoes) {
    struct Case { const char* url; const char* shown; };
    const Case cases[] = {
        {"ftp://127.0.0.1:2121/", "ftp://127.0.0.1:2121/"},
        {"ftp://test:****@127.0.0.1:2121/pub", "ftp://127.0.0.1:2121/pub"},
        {"ftp://anonymous@ftp.example.org/", "ftp://ftp.example.org/"},
        {"Meta drive", "Meta drive"},
        {"ftp://host/dir@x", "ftp://host/dir@x"},  // an '@' of the start directory stays
        {"ftp://u@x/#:****@127.0.0.1:2121/", "ftp://127.0.0.1:2121/"},  // a user with '@' and '/'
        {"ftp://me@host/a@b", "ftp://host/a@b"},
        {"a@b//c", "a@b//c"},
        {"//", "//"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownUrl(c.url), c.shown) << c.url;
    EXPECT_EQ(ShownUrl("ftp://" + std::string(400, 'h')).size(), kHostUrlMax);
}

TEST(HostLine, NameAndUrlOnceKnown) {
    EXPECT_EQ(HostLine("F:", "ftp://127.0.0.1:2121/", true).value_or("-"), "F:  -  ftp://127.0.0.1:2121/");
    EXPECT_EQ(HostLine("M:", "Meta drive", false).value_or("-"), "M:");
    EXPECT_EQ(HostLine("127.0.0.1", "ftp://127.0.0.1:2121/", true).value_or("-"), "127.0.0.1  -  ftp://127.0.0.1:2121/");
    EXPECT_FALSE(HostLine("", "ftp://x/", true));
    EXPECT_FALSE(HostLine("M:", "", false)) << "a META drive waits for its URL";
    EXPECT_EQ(HostLine("F:", "", true).value_or("-"), "F:  -  ");
}

}  // namespace
