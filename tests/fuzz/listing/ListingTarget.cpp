// Any bytes as a directory listing: the first byte picks how the listing
// was made (lines, HTML, simple list), the rest is the listing text, walked
// to its end together with a find-buffer fill and a file lookup.
#include "ftpfs/listing/FindBuffer.h"
#include "ftpfs/listing/FtpDirectory.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class BytesHost : public skiffd::ListingHost {
public:
    BytesHost(std::string text, skiffd::ListingKind kind) : text_(std::move(text)), kind_(kind) {}
    std::unique_ptr<skiffd::ListingStream> OpenListing(const std::string&) override { return nullptr; }
    // Any path gets a new cache that already holds the whole text and is marked complete, so the
    // listing is available although OpenListing returns null.
    std::shared_ptr<skiffd::DirCache> GetDirCache(const std::string& path) override {
        auto cache = skiffd::MakeDirCache(this, path);
        cache->setcache(text_);
        cache->complete.store(skiffd::DirCache::kComplete);
        return cache;
    }
    // The parity of the path's length picks the reply, so both outcomes can be reached without a
    // server: "/d" has two characters and gives 550, "/ab" has three and gives 250.
    int CheckCwd(const std::string& directory) override { return directory.size() % 2 ? 250 : 550; }
    skiffd::ListingKind GetListingKind() const override { return kind_; }

private:
    std::string text_;
    skiffd::ListingKind kind_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const skiffd::ListingKind kinds[] = {skiffd::ListingKind::Lines, skiffd::ListingKind::Html,
                                         skiffd::ListingKind::SimpleList};
    // The first byte also steers the second walk through its bits. For example, 13 gives 13 % 3 =
    // 1, so Html, and has bits 4 and 8 set, so the directory is made with true and the pattern is
    // "*.*".
    BytesHost host(std::string(reinterpret_cast<const char*>(data + 1), size - 1), kinds[data[0] % 3]);
    {
        auto dirPtr = skiffd::MakeFtpDirectory(host, "/d", false);
        skiffd::FtpDirectory& dir = *dirPtr;
        skiffd::DirEntry entry;
        while (dir.NextEntry(entry) == 0) {
            // nameLength must index the terminating zero of the name.
            if (entry.name[entry.nameLength] != 0) __builtin_trap();
        }
    }
    {
        auto dirPtr = skiffd::MakeFtpDirectory(host, "/d", data[0] & 4);
        skiffd::FtpDirectory& dir = *dirPtr;
        dir.pattern = (data[0] & 8) ? "*.*" : "?*a*";
        uint8_t buffer[300];
        uint32_t count = 0;
        // One directory object serves all the calls, and the loop ends at the first nonzero
        // return.
        while (skiffd::FillFindBuffer(dir, data[0] & 16 ? 0x1037 : 0, buffer, sizeof buffer, 50, data[0] % 4,
                                      data[0] & 32, count) == 0) {
        }
    }
    skiffd::DirEntry info;
    skiffd::FindFileInfo("/d/x", host, info);
    return 0;
}
