// WinLoadString and WinLoadMessage: a string out of a bundle of sixteen.
#include "os2/resources.h"
#include "os2/internal/ResourceRegistry.h"
#include <cstring>

using namespace os2;

// Strings are stored sixteen to a bundle, with bundle numbers from 1: id 35 is slot 3 of bundle 3.
// Each slot is a length byte followed by that many bytes, so earlier slots must be stepped over
// one by one. The buffer is left as an empty string whenever the lookup fails.
static LONG LoadFromBundle(ULONG type, HMODULE hmod, ULONG id, LONG cchMax, PSZ buffer) {
    if (!buffer || cchMax <= 0) return 0;
    buffer[0] = 0;
    const unsigned char* data;
    ULONG size;
    if (!FindResourceData(hmod, type, id / 16 + 1, &data, &size)) return 0;
    ULONG at = 2;  // after the code page
    for (ULONG slot = 0; slot < id % 16; ++slot) {
        if (at >= size) return 0;
        at += 1 + data[at];
    }
    if (at >= size) return 0;
    ULONG cb = data[at];
    // The length counts the closing zero, so 1 means an empty string. A length of 6 with cchMax 4
    // copies three characters and a zero.
    if (cb <= 1 || at + 1 + cb > size) return 0;
    LONG length = LONG(cb - 1);
    if (length > cchMax - 1) length = cchMax - 1;
    std::memcpy(buffer, data + at + 1, size_t(length));
    buffer[length] = 0;
    return length;
}

extern "C" {

LONG APIENTRY WinLoadString(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    return LoadFromBundle(RT_STRING, hmod, id, cchMax, pchBuffer);
}

LONG APIENTRY WinLoadMessage(HAB, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer) {
    return LoadFromBundle(RT_MESSAGE, hmod, id, cchMax, pchBuffer);
}

}  // extern "C"
