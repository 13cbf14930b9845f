// A host for the listing tests: listings come from a table in memory, a
// listing can be held back until the test lets it go, and every open is counted.
#pragma once
#include "ftpfs/listing/DirCacheList.h"
#include "ftpfs/listing/ListingHost.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

class FakeListingHost : public skiffd::ListingHost {
public:
    FakeListingHost();
    ~FakeListingHost() override;

    void SetListing(const std::string& path, std::string text);
    void RemoveListing(const std::string& path);
    // A listing that stops early (the transfer breaks off after the text).
    void SetBrokenListing(const std::string& path, std::string text);
    void SetDirectories(std::set<std::string> directories) { directories_ = std::move(directories); }
    void SetKind(skiffd::ListingKind kind) { kind_ = kind; }
    // Opens wait until Release() while held.
    void Hold();
    void Release();
    // Waits until `count` opens are waiting in Hold (generous time-out); false on time-out.
    bool WaitForWaiting(int count);

    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string& path) override;
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string& path) override { return caches.Get(path); }
    int CheckCwd(const std::string& directory) override { return directories_.count(directory) ? 250 : 550; }
    skiffd::ListingKind GetListingKind() const override { return kind_; }

    std::atomic<int> opens{0};
    // Bytes one read of the stream answers at most.
    std::atomic<int> chunk{1024};
    skiffd::DirCacheList caches{this, 0x1234};

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::pair<std::string, bool>> listings_;  // text, complete
    std::set<std::string> directories_;
    skiffd::ListingKind kind_ = skiffd::ListingKind::Lines;
    bool held_ = false;
    int waiting_ = 0;
};
