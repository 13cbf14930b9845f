/*
 * Serves listings from a table in memory in place of an FTP server. OpenListing counts the open,
 * waits while the host is held, then looks the path up and hands its text to a TextStream, which
 * gives it out in chunks. One mutex guards the table, the held flag and the number of waiting
 * opens, and one condition variable signals changes in both directions between test and openers.
 */
#include "tests/ftpfs/listing/FakeListingHost.h"

#include "ftpfs/trace/Trace.h"

#include <chrono>
#include <cstring>

namespace {

class TextStream : public skiffd::ListingStream {
public:
    TextStream(std::string text, bool complete, int chunk) : text_(std::move(text)), complete_(complete), chunk_(chunk) {}
    // At the end of the text a complete listing answers 0 and a broken one -1. Only the empty read
    // sets ended_, so reading the last byte is not yet the end.
    int Read(uint8_t* buffer, int size) override {
        size_t n = std::min({size_t(size), size_t(chunk_), text_.size() - pos_});
        std::memcpy(buffer, text_.data() + pos_, n);
        pos_ += n;
        if (n == 0) ended_ = complete_;
        return n == 0 && !complete_ ? -1 : int(n);
    }
    bool ReachedEnd() const override { return ended_; }

private:
    std::string text_;
    bool complete_;
    int chunk_;
    size_t pos_ = 0;
    bool ended_ = false;
};

}  // namespace

FakeListingHost::FakeListingHost() {
    // The trace is tested on its own; here it would only fill the output.
    skiffd::SetTraceLevel(0);
}

// Opens still held must be let go first, or they would wait on while the caches shut down. The
// caches are shut down here because they are declared before the mutex and the table, and so are
// destroyed after them.
FakeListingHost::~FakeListingHost() {
    Release();
    caches.Shutdown();
}

void FakeListingHost::SetListing(const std::string& path, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    listings_[path] = {std::move(text), true};
}

void FakeListingHost::SetBrokenListing(const std::string& path, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    listings_[path] = {std::move(text), false};
}

void FakeListingHost::RemoveListing(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    listings_.erase(path);
}

void FakeListingHost::Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
}

void FakeListingHost::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
    changed_.notify_all();
}

// Lets a test know that openers have arrived before it acts, without sleeping for a guessed time.
bool FakeListingHost::WaitForWaiting(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ >= count; });
}

std::unique_ptr<skiffd::ListingStream> FakeListingHost::OpenListing(const std::string& path) {
    ++opens;
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    // The lock is given up during the wait, so listings can be changed while an open is held. The
    // lookup comes afterwards and sees the changed table.
    changed_.wait(lock, [&] { return !held_; });
    --waiting_;
    auto it = listings_.find(path);
    if (it == listings_.end()) return nullptr;
    return std::make_unique<TextStream>(it->second.first, it->second.second, chunk.load());
}
