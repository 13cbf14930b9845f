/*
 * One process-wide set of host address and path pairs, behind a mutex, records the claims; a
 * pair's presence means the file is taken.
 */
#include "ftpfs/file/FileWriters.h"

#include <mutex>
#include <set>
#include <utility>

namespace skiffd {

namespace {

struct Writers {
    std::mutex mutex;  // guards files
    std::set<std::pair<const void*, std::string>> files;
};

Writers& Table() {
    static Writers* writers = new Writers;  // used by threads that may outlive static destruction
    return *writers;
}

}  // namespace

bool ClaimFileForWriting(const void* host, const std::string& path) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // Insertion fails on a pair already present, so test and claim are one step.
    return t.files.emplace(host, path).second;
}

void ReleaseFileForWriting(const void* host, const std::string& path) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // Erases whoever's claim it is; only the holder may call this.
    t.files.erase({host, path});
}

}  // namespace skiffd
