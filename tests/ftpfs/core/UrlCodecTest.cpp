#include "ftpfs/http/UrlCodec.h"

#include <gtest/gtest.h>

using namespace skiffd;

TEST(UrlCodec, EncodeTable) {
    struct Case { std::string in, out; } cases[] = {
        {"a b", "a%20b"},
        {"100%", "100%25"},
        {"<>\"{}|\\^[]`", "%3C%3E%22%7B%7D%7C%5C%5E%5B%5D%60"},
        {"\x1b", "%1B"},
        {"a\r\nHost: evil", "a%0D%0AHost:%20evil"},
        {"file#1?x;type=a", "file%231%3Fx%3Btype=a"},
        {"\x7f\x80\xff", "%7F%80%FF"},
        {std::string("a\0b", 3), "a%00b"},
        {"/dir/file.txt", "/dir/file.txt"},
    };
    for (auto& c : cases) EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

TEST(UrlCodec, UserInfoEncodeTable) {
    struct Case { std::string in, out; } cases[] = {
        {"user", "user"},
        {"A-z.0_9~", "A-z.0_9~"},
        {"p@ss:w/rd#?", "p%40ss%3Aw%2Frd%23%3F"},
        {"a\r\nHost: x", "a%0D%0AHost%3A%20x"},
        {"%", "%25"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(UrlEncodeUserInfo(c.in), c.out) << c.in;
}

TEST(UrlCodec, DecodeTable) {
    struct Case { std::string in, out; } cases[] = {
        {"a%2fb", "a/b"}, {"a%2Fb", "a/b"}, {"end%", "end%"}, {"bad%zz", "bad%zz"},
        {"short%2", "short%2"}, {"%41%42", "AB"}, {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

TEST(UrlCodec, RoundTripOfEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    EXPECT_EQ(UrlDecode(UrlEncode(all)), all);
    EXPECT_EQ(UrlDecode(UrlEncodeUserInfo(all)), all);
}
