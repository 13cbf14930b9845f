#include "DirCache.h"

#include "ListingTrace.h"

#include <cstring>

namespace skiffd {

int CountSlashes(std::string_view path) {
    int count = 0;
    for (char c : path)
        if (c == '/') ++count;
    if (!path.empty() && path.back() == '/') --count;
    return count < 0 ? 0 : count;
}

DirCache::DirCache(ListingSource* host, std::string path) : host_(host), path_(std::move(path)) {}

DirCache::~DirCache() = default;

uint32_t DirCache::id() const { return TraceId(this); }

int DirCache::setcache(const uint8_t* bytes, size_t size) {
    if (ListingTracing())
        ListingTrace("%08x: DirCache::setcache %08x->%08x (state=%i size=%i)\n", id(), TraceId(text_.data()),
                     TraceId(bytes), int(state.load()), int(size));
    std::vector<uint8_t> fresh;
    if (bytes && size != 0) fresh.assign(bytes, bytes + size);
    text_.swap(fresh);
    int32_t newState = bytes ? kLoaded : kNotLoaded;
    state.store(newState);
    return newState;
}

void DirCache::Load() {
    if (state.load() != kNotLoaded) return;
    setcache(nullptr, 0);
    std::unique_ptr<ListingStream> stream = host_ ? host_->OpenListing(path_) : nullptr;
    std::vector<uint8_t> text;
    if (stream) {
        // Larger steps than a kilobyte: long listings need fewer reads.
        constexpr int kStep = 16384;
        for (;;) {
            size_t used = text.size();
            text.resize(used + kStep);
            int count = stream->Read(text.data() + used, kStep);
            text.resize(used + (count > 0 ? size_t(count) : 0));
            if (count <= 0) break;
        }
        complete.store(stream->ReachedEnd() ? kComplete : kIncomplete);
        stream.reset();  // ends the transfer and gives the connection back
    } else {
        complete.store(kIncomplete);
    }
    text.shrink_to_fit();
    text_.swap(text);
    state.store(kLoaded);
}

}  // namespace skiffd
