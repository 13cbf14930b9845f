// Parse rate of long "ls -l" listings walked with FtpDirectory, and of the
// find-buffer fill on top of it (items per second = lines per second).
#include "ftpfs/listing/FindBuffer.h"
#include "ftpfs/listing/FtpDirectory.h"
#include "ftpfs/trace/Trace.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The trace would measure the terminal, not the parser.
const bool kTraceOff = (skiffd::SetTraceLevel(0), true);

// Serves one listing from memory: GetDirCache returns the same cache whatever path is asked for,
// and CheckCwd answers 250, the FTP reply for success. OpenListing has no stream to give, so the
// cache must hold the whole text from the start.
class TextHost : public skiffd::ListingHost {
public:
    explicit TextHost(const std::string& text) {
        cache_ = skiffd::MakeDirCache(this, "/big/");
        cache_->setcache(text);
        // Marked complete only after the text is in, so the flag never stands for an empty cache.
        cache_->complete.store(skiffd::DirCache::kComplete);
    }
    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string&) override { return nullptr; }
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string&) override { return cache_; }
    int CheckCwd(const std::string&) override { return 250; }
    skiffd::ListingKind GetListingKind() const override { return skiffd::ListingKind::Lines; }

private:
    std::shared_ptr<skiffd::DirCache> cache_;
};

std::string MakeLsListing(int lines) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string text;
    text.reserve(size_t(lines) * 72);
    char line[160];
    for (int i = 0; i < lines; ++i) {
        int n = i % 10 == 0
                    ? snprintf(line, sizeof line, "drwxr-xr-x    2 ftpuser  ftpgroup      4096 %s %2d %02d:%02d dir_%06d\r\n",
                               months[i % 12], 1 + i % 28, i % 24, i % 60, i)
                    : snprintf(line, sizeof line, "-rw-r--r--    1 ftpuser  ftpgroup  %8d %s %2d  %4d file_%06d.dat\r\n",
                               (i * 7919) % 99999999, months[i % 12], 1 + i % 28, 1990 + i % 30, i);
        text.append(line, size_t(n));
    }
    return text;
}

void walk_ls_listing(benchmark::State& state) {
    const int lines = int(state.range(0));
    // The text is built before the loop, so only the walk is timed. The host must outlive each
    // directory made from it.
    TextHost host(MakeLsListing(lines));
    for (auto _ : state) {
        // A directory is used up by its walk, so each iteration makes a new one over the same
        // cache.
        auto dirPtr = skiffd::MakeFtpDirectory(host, "/big/", true);
        skiffd::FtpDirectory& dir = *dirPtr;
        skiffd::DirEntry entry;
        int count = 0;
        while (dir.NextEntry(entry) == 0) ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(walk_ls_listing)->Name("parse_ls_listing")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void find_buffer_ls_listing(benchmark::State& state) {
    const int lines = int(state.range(0));
    TextHost host(MakeLsListing(lines));
    std::vector<uint8_t> buffer(65536);
    for (auto _ : state) {
        auto dirPtr = skiffd::MakeFtpDirectory(host, "/big/", true);
        skiffd::FtpDirectory& dir = *dirPtr;
        // The pattern has to be in place before the first fill.
        dir.pattern.assign(1, '*');
        uint32_t count = 0;
        // The calls share one directory and reuse one buffer until a fill returns nonzero, so all
        // the work is in the condition. The count from each call is not read; the rate comes from
        // the number of lines.
        while (skiffd::FillFindBuffer(dir, 0x0037, buffer.data(), buffer.size(), 1000, 1, true, count) == 0) {
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(find_buffer_ls_listing)->Name("find_buffer_ls_listing")->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A file lookup for every entry of a 10,000-entry listing, as a long
// "ls -l" makes one per name.
void lookup_every_entry(benchmark::State& state) {
    const int lines = int(state.range(0));
    TextHost host(MakeLsListing(lines));
    for (auto _ : state) {
        state.PauseTiming();
        // A new host for each iteration, so nothing that earlier lookups left in a cache can speed
        // up this one. It is built while the clock is stopped, which keeps the making of the text
        // out of the result.
        TextHost fresh(MakeLsListing(lines));
        state.ResumeTiming();
        skiffd::DirEntry entry;
        // Steps over the multiples of ten, which MakeLsListing writes as directories: after 9
        // comes 11. For 10,000 lines that makes 9,000 lookups.
        for (int i = 1; i < lines; i += (i % 10 == 9 ? 2 : 1)) {
            char name[40];
            // Must match the file names of MakeLsListing. The result is not checked, so a
            // different format would time failed lookups without any error.
            snprintf(name, sizeof name, "/big/file_%06d.dat", i);
            benchmark::DoNotOptimize(skiffd::FindFileInfo(name, fresh, entry));
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(lookup_every_entry)->Name("lookup_every_entry")->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
