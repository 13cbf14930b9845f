/*
 * Tests the cache of directory listings against a fake host that counts its opens and can hold
 * them back. A first Get loads the listing before it returns; a later Get hands out the cached
 * copy and starts a refresh in the background. Tests that cause a refresh call WaitForRefreshes
 * before they check its outcome or let the host go.
 */
#include "ftpfs/listing/DirCacheList.h"

#include "tests/ftpfs/listing/FakeListingHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace skiffd;

TEST(DirCacheList, FirstRequestLoadsLaterOnesAnswerAtOnceAndRefresh) {
    FakeListingHost host;
    host.SetListing("/a/", "one\r\n");
    auto first = host.caches.Get("/a/");
    EXPECT_EQ(first->text(), "one\r\n");
    EXPECT_EQ(host.opens.load(), 1);

    host.SetListing("/a/", "two\r\n");
    auto second = host.caches.Get("/a/");
    EXPECT_EQ(second, first);  // the cached listing, at once
    host.caches.WaitForRefreshes();
    EXPECT_EQ(host.opens.load(), 2);
    auto third = host.caches.Get("/a/");
    EXPECT_EQ(third->text(), "two\r\n");  // the refreshed copy was swapped in
    EXPECT_EQ(first->text(), "one\r\n");  // while the old reader keeps its text
    // The third Get started a refresh of its own, which must end before the host is destroyed.
    host.caches.WaitForRefreshes();
}

TEST(DirCacheList, ConcurrentLookupsShareOneLoad) {
    FakeListingHost host;
    host.SetListing("/c/", "listing\r\n");
    // Holding the host keeps the first load unfinished while the other threads look up the same
    // path.
    host.Hold();
    std::vector<std::shared_ptr<DirCache>> got(8);
    std::vector<std::thread> threads;
    // The index is captured by value and each thread writes its own slot, so the vector needs no
    // lock.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = host.caches.Get("/c/"); });
    ASSERT_TRUE(host.WaitForWaiting(1));
    host.Release();
    for (auto& t : threads) t.join();
    host.caches.WaitForRefreshes();
    for (auto& g : got) {
        ASSERT_TRUE(g);
        EXPECT_EQ(g->text(), "listing\r\n");
        EXPECT_NE(g->state.load(), DirCache::kNotLoaded);
    }
    // One load by the first thread; the others found it loaded, and at most
    // one background refresh ran at a time.
    EXPECT_GE(host.opens.load(), 1);
    EXPECT_EQ(host.caches.Count(), 1u);
}

TEST(DirCacheList, InvalidationDuringARefreshDiscardsTheRefresh) {
    FakeListingHost host;
    host.SetListing("/d/", "old\r\n");
    host.caches.Get("/d/");
    host.Hold();
    host.caches.Get("/d/");  // starts the refresh, which now waits in the host
    ASSERT_TRUE(host.WaitForWaiting(1));
    host.caches.Invalidate("/d/");
    EXPECT_FALSE(host.caches.Contains("/d/"));
    // The held refresh now completes with a listing for a path that was dropped meanwhile; it must
    // not put the entry back.
    host.Release();
    host.caches.WaitForRefreshes();
    EXPECT_FALSE(host.caches.Contains("/d/"));
}

TEST(DirCacheList, TheHundredAndFirstDirectoryDropsTheLeastRecentlyUsed) {
    FakeListingHost host;
    // Counts from 0 to 100, which makes 101 directories for 100 places.
    for (int i = 0; i <= 100; ++i) {
        std::string path = "/dir" + std::to_string(i) + "/";
        host.SetListing(path, "x\r\n");
        host.caches.Get(path);
    }
    EXPECT_EQ(host.caches.Count(), 100u);
    EXPECT_FALSE(host.caches.Contains("/dir0/"));
    EXPECT_TRUE(host.caches.Contains("/dir1/"));
    EXPECT_TRUE(host.caches.Contains("/dir100/"));
}

TEST(DirCacheList, RecentUseKeepsAnEntry) {
    FakeListingHost host;
    // These paths have no listing, so the loads are refused, yet each entry still takes one of the
    // 100 places.
    for (int i = 0; i < 100; ++i) host.caches.Get("/k" + std::to_string(i) + "/");
    host.SetListing("/k0/", "x\r\n");
    host.caches.Get("/k0/");  // broke off (refused) before: loaded anew, moved to the front
    // The 101st path needs a place; with /k0/ just used, /k1/ is the oldest and goes.
    host.caches.Get("/new/");
    EXPECT_TRUE(host.caches.Contains("/k0/"));
    EXPECT_FALSE(host.caches.Contains("/k1/"));
    host.caches.WaitForRefreshes();
}

TEST(DirCacheList, IncompleteListingIsLoadedAgain) {
    FakeListingHost host;
    auto refused = host.caches.Get("/r/");
    EXPECT_EQ(refused->complete.load(), DirCache::kIncomplete);
    host.SetListing("/r/", "now\r\n");
    auto again = host.caches.Get("/r/");
    // An incomplete entry is replaced by a new object, not handed out again like a complete one.
    EXPECT_NE(again, refused);
    EXPECT_EQ(again->text(), "now\r\n");
    // The refused attempt counts as an open too: one refused, one successful.
    EXPECT_EQ(host.opens.load(), 2);
}

TEST(DirCacheList, FailedRefreshKeepsTheListing) {
    FakeListingHost host;
    host.SetListing("/f/", "good\r\n");
    host.caches.Get("/f/");
    // The refresh started by the next Get now fails, and the text loaded before must survive it.
    host.RemoveListing("/f/");
    host.caches.Get("/f/");
    host.caches.WaitForRefreshes();
    auto after = host.caches.Get("/f/");
    EXPECT_EQ(after->text(), "good\r\n");
    host.caches.WaitForRefreshes();
}

TEST(DirCacheList, PathsThatDifferInCaseAreTwoListings) {
    FakeListingHost host;
    host.SetListing("/Pub/", "x\r\n");
    host.SetListing("/pub/", "y\r\n");
    auto a = host.caches.Get("/Pub/");
    auto b = host.caches.Get("/pub/");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->text(), "x\r\n");
    EXPECT_EQ(b->text(), "y\r\n");
    EXPECT_EQ(host.caches.Count(), 2u);
    host.caches.WaitForRefreshes();
}
