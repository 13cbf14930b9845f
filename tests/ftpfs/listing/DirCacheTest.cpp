/*
 * Checks how a DirCache takes in listing bytes and what its state, size and completeness say
 * afterwards. Bytes arrive either through setcache, on a cache without a host, or through Load,
 * which fetches them from a FakeListingHost. The loading tests vary how the transfer ends:
 * normally, refused at the open, or broken off midway. CountSlashes is checked on its own.
 */
#include "ftpfs/listing/DirCache.h"

#include "tests/ftpfs/listing/FakeListingHost.h"

#include <gtest/gtest.h>

using namespace skiffd;

TEST(DirCache, NewObjectState) {
    auto cachePtr = MakeDirCache(nullptr, "/a/");
    DirCache& cache = *cachePtr;
    EXPECT_EQ(cache.state.load(), DirCache::kNotLoaded);
    EXPECT_EQ(cache.busy.load(), 0);
    EXPECT_EQ(cache.valid.load(), 1);
    EXPECT_EQ(cache.complete.load(), DirCache::kCompleteUnknown);
    EXPECT_EQ(cache.size(), 0u);
}

TEST(DirCache, SetcacheCopiesAndAnswersTheState) {
    auto cachePtr = MakeDirCache(nullptr, "/");
    DirCache& cache = *cachePtr;
    std::string bytes = "\x01host\r";
    EXPECT_EQ(cache.setcache(bytes), 1);
    // Changing the source after the call shows that the cache keeps its own copy.
    bytes[1] = 'X';
    EXPECT_EQ(cache.text(), "\x01host\r");
    EXPECT_EQ(cache.setcache(nullptr, 0), 0);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.state.load(), DirCache::kNotLoaded);
}

TEST(DirCache, LoadsAListingOfExactly2048Bytes) {
    FakeListingHost host;
    // The fake hands out at most 1024 bytes a read, so this takes two full reads. It reports its
    // end only on a further, empty read.
    host.SetListing("/x/", std::string(2048, 'a'));
    auto cachePtr = MakeDirCache(&host, "/x/");
    DirCache& cache = *cachePtr;
    cache.Load();
    EXPECT_EQ(cache.state.load(), DirCache::kLoaded);
    EXPECT_EQ(cache.size(), 2048u);
    EXPECT_EQ(cache.complete.load(), DirCache::kComplete);
    cache.Load();  // loaded already: no second transfer
    EXPECT_EQ(host.opens.load(), 1);
}

TEST(DirCache, RefusedListingIsEmptyLoadedIncomplete) {
    FakeListingHost host;
    // No listing is set for this path, so the fake answers the open with a null stream.
    auto cachePtr = MakeDirCache(&host, "/refused/");
    DirCache& cache = *cachePtr;
    cache.Load();
    EXPECT_EQ(cache.state.load(), DirCache::kLoaded);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.complete.load(), DirCache::kIncomplete);
}

TEST(DirCache, BrokenTransferKeepsWhatWasRead) {
    FakeListingHost host;
    // The stream delivers these 7 bytes and then answers -1. The bytes stay usable, and only the
    // completeness tells that more may be missing.
    host.SetBrokenListing("/b/", "partial");
    auto cachePtr = MakeDirCache(&host, "/b/");
    DirCache& cache = *cachePtr;
    cache.Load();
    EXPECT_EQ(cache.text(), "partial");
    EXPECT_EQ(cache.complete.load(), DirCache::kIncomplete);
}

// A slash at the very end does not count: "/pub/" holds two and gives 1, while "/pub/sub/file"
// gives all three.
TEST(DirCache, CountSlashes) {
    EXPECT_EQ(CountSlashes(""), 0);
    EXPECT_EQ(CountSlashes("/"), 0);
    EXPECT_EQ(CountSlashes("/pub/"), 1);
    EXPECT_EQ(CountSlashes("/pub/sub/file"), 3);
    EXPECT_EQ(CountSlashes("/a/file"), 2);
    EXPECT_EQ(CountSlashes("/host.example/"), 1);
}
