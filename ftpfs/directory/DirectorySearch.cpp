/*
 * Runs a directory search as an item that outlives the request that started it. FindFirst splits
 * the path, builds an FtpDirectory over the host's listing and hands out its Id; FindNext and
 * FindFromName look that Id up again and fill the caller's buffer from the same object. searchOpen
 * tells whether the Id still counts as a search, and FindClose clears it and drops the reference
 * that FindFirst left behind.
 */
#include "ftpfs/directory/DirectorySearch.h"

#include "ftpfs/listing/ListingTrace.h"

namespace skiffd {
namespace {

constexpr uint32_t kInvalidHandle = 6;  // ERROR_INVALID_HANDLE
constexpr size_t kMaxPattern = 999;

uint32_t Fill(FtpDirectory& directory, uint16_t attribute, FindRequest& request) {
    return FillFindBuffer(directory, attribute, request.buffer, request.size, request.wanted, request.level,
                          request.withPositions, request.count);
}

}  // namespace

// The high byte passes through unchanged: 0x0157 loses 0x40 and gains 0x20, which gives 0x0137.
uint16_t SearchAttribute(uint16_t requested) { return uint16_t((requested & ~0x0040) | 0x0020); }

uint32_t FindFirst(ListingHost& host, const std::string& remotePath, bool atRoot, uint16_t attribute,
                   FindRequest& request, uint32_t& search) {
    search = 0;
    request.count = 0;
    size_t slash = remotePath.rfind('/');
    std::string directory = slash == std::string::npos ? std::string("/") : remotePath.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? remotePath : remotePath.substr(slash + 1);
    if (pattern.size() > kMaxPattern) pattern.resize(kMaxPattern);
    auto dir = MakeFtpDirectory(host, directory, atRoot);
    if (uint32_t failure = ListingFailure(dir->cache().get())) return failure;
    dir->pattern = pattern;
    uint32_t rc = Fill(*dir, attribute, request);
    if (ListingTracing()) ListingTrace("FS_FINDFIRST: Got %u entries rc=%u\n", request.count, rc);
    // Only a successful first fill gives up dir's ownership. On any other result search stays 0
    // and there is nothing to close.
    if (rc == 0) {
        dir->searchOpen.store(true);
        search = dir.release()->Id();  // the search's reference, until FindClose
    }
    return rc;
}

uint32_t FindNext(uint32_t search, uint16_t attribute, FindRequest& request) {
    request.count = 0;
    // This reference keeps the directory alive through Fill, even when a FindClose of the same
    // search drops the search's own reference meanwhile.
    ItemRef held(Item::LockById(search, kTypeFtpDirectory));
    auto* directory = static_cast<FtpDirectory*>(held.get());
    if (!directory || !directory->searchOpen.load()) return kInvalidHandle;
    return Fill(*directory, attribute, request);
}

uint32_t FindFromName(uint32_t search, uint16_t attribute, uint32_t position, FindRequest& request) {
    request.count = 0;
    ItemRef held(Item::LockById(search, kTypeFtpDirectory));
    auto* directory = static_cast<FtpDirectory*>(held.get());
    if (!directory || !directory->searchOpen.load()) return kInvalidHandle;
    directory->SetReadPosition(position);
    return Fill(*directory, attribute, request);
}

uint32_t ListWholeDirectory(ListingHost& host, const std::string& directory, bool withDots,
                            std::vector<DirEntry>& entries) {
    entries.clear();
    auto dir = MakeFtpDirectory(host, directory, !withDots);
    if (uint32_t failure = ListingFailure(dir->cache().get())) return failure;
    DirEntry entry;
    while (dir->NextEntry(entry) == 0) entries.push_back(entry);
    return 0;
}

void FindClose(uint32_t search) {
    if (ListingTracing()) ListingTrace("FS_FINDCLOSE\n");
    ItemRef held(Item::LockById(search, kTypeFtpDirectory));
    auto* directory = static_cast<FtpDirectory*>(held.get());
    // The exchange lets one close alone see true, so a repeated or concurrent FindClose cannot
    // drop a reference that belongs to someone else.
    if (directory && directory->searchOpen.exchange(false)) directory->Unlock();  // the search's own reference
}

}  // namespace skiffd
