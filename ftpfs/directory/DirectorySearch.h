// Directory searches: a search is an FtpDirectory over the cached listing,
// named by its item identifier in the search handle, alive from the first
// request to the close.
#pragma once
#include "ftpfs/listing/FindBuffer.h"
#include "ftpfs/listing/FtpDirectory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skiffd {

// The buffer and counts of one find request.
struct FindRequest {
    uint8_t* buffer = nullptr;
    size_t size = 0;
    uint32_t wanted = 0;
    uint32_t level = 1;
    bool withPositions = false;
    uint32_t count = 0;  // out
};

// The attribute a search keeps: 0x40 cleared, 0x20 set in the low byte.
uint16_t SearchAttribute(uint16_t requested);

// Starts a search for the pattern after the remote path's last '/' in the
// directory before it; `atRoot` leaves out "." and "..". On 0 `search`
// holds the directory's identifier (locked for the search). 3 when the
// directory could not be listed to its end; else as FindNext.
uint32_t FindFirst(ListingHost& host, const std::string& remotePath, bool atRoot, uint16_t attribute,
                   FindRequest& request, uint32_t& search);
// Continues a search: 0 with entries, 18 no more, 111 buffer too small, 50
// level above 3, 6 an unknown search.
uint32_t FindNext(uint32_t search, uint16_t attribute, FindRequest& request);
// Continues from a position that an earlier request returned.
uint32_t FindFromName(uint32_t search, uint16_t attribute, uint32_t position, FindRequest& request);
// Ends a search (unknown searches are ignored).
void FindClose(uint32_t search);

// Every entry of a directory at once (a file-system front end holds them
// from opening the directory to closing it): 0, or 3 when the directory
// could not be listed to its end.
uint32_t ListWholeDirectory(ListingHost& host, const std::string& directory, bool withDots,
                            std::vector<DirEntry>& entries);

}  // namespace skiffd
