/*
 * Checks the helpers that split remote paths, refuse names with control characters and take the
 * address out of a passive reply.
 */
#include "ftpfs/directory/RemotePaths.h"

#include <gtest/gtest.h>

using namespace skiffd;

TEST(RemotePaths, Pieces) {
    EXPECT_EQ(ParentOf("/a/b/c"), "/a/b");
    EXPECT_EQ(ParentOf("/f"), "/");
    // A name without a slash has no parent, which is not the same as lying in the root.
    EXPECT_EQ(ParentOf("f"), "");
    EXPECT_EQ(ParentDirectoryKey("/a/b/c"), "/a/b/");
    EXPECT_EQ(ParentDirectoryKey("/f"), "/");
    EXPECT_EQ(NameOf("/a/b/c"), "c");
    EXPECT_EQ(NameOf("c"), "c");
}

TEST(RemotePaths, SafeNames) {
    EXPECT_TRUE(IsSafeRemotePath("/a b/é.txt"));
    EXPECT_FALSE(IsSafeRemotePath("/a\rb"));
    EXPECT_FALSE(IsSafeRemotePath("/a\nb"));
    // The length is given because the literal would otherwise end at its zero byte.
    EXPECT_FALSE(IsSafeRemotePath(std::string("/a\0b", 4)));
    EXPECT_FALSE(IsSafeRemotePath("/a\x1b"));
}

TEST(RemotePaths, PassiveReplies) {
    EXPECT_EQ(PassiveAddress("227 Entering Passive Mode (127,0,0,1,195,80)."), "127,0,0,1,195,80");
    EXPECT_EQ(PassiveAddress("227 no address"), "");
    EXPECT_TRUE(IsPortArgument("127,0,0,1,195,80"));
    // The address is passed on in a PORT command, so exactly six numbers from 0 to 255 are
    // accepted and nothing after them.
    for (const char* bad : {"", "1,2,3,4,5", "1,2,3,4,5,6,7", "1,2,3,4,5,256", "1,2,3,4,5,6\r\nDELE x", "1,,3,4,5,6",
                            "a,2,3,4,5,6", "1,2,3,4,5,6,", "1234,2,3,4,5,6"})
        EXPECT_FALSE(IsPortArgument(bad)) << bad;
}
