// FEA2LIST, GEA2LIST and DENA2 buffers to and from EA records, with every
// offset and length checked against the buffer's size.
#pragma once
#include "os2/fs/EaStore.h"
#include "os2/dosea.h"
#include <string>
#include <vector>

namespace os2::fs {

// Bytes of one FEA2 entry (without the padding to the next one).
ULONG FeaEntrySize(size_t cbName, size_t cbValue);
// Bytes of an FEA2LIST holding `eas` (4 for none).
ULONG FeaListSize(const std::vector<Ea>& eas);

// Reads a caller's FEA2LIST. ERROR_EA_LIST_INCONSISTENT for entries that
// leave the list or a missing NUL, ERROR_INVALID_EA_NAME for a bad name;
// *oError then gets the offset of the entry at fault.
APIRET ParseFeaList(const FEA2LIST* list, std::vector<Ea>* eas, ULONG* oError);
// Reads a caller's GEA2LIST into names.
APIRET ParseGeaList(const GEA2LIST* list, std::vector<std::string>* names, ULONG* oError);
// Writes `eas` as an FEA2LIST into a buffer of `room` bytes; false (and
// nothing written) when it does not fit.
bool WriteFeaList(const std::vector<Ea>& eas, void* buffer, ULONG room);
// Writes DENA2 entries for eas[first...] into the buffer, as many as fit
// and at most `wanted`; returns how many.
ULONG WriteDenaEntries(const std::vector<Ea>& eas, size_t first, ULONG wanted, void* buffer, ULONG room);

}  // namespace os2::fs
