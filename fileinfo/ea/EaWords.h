// The little-endian words and longs of EA values and icon data, read and
// written at any alignment.
#pragma once
#include "os2/types.h"
#include <cstddef>

namespace tw::ea {

inline USHORT Word(const BYTE* p) { return USHORT(p[0] | (p[1] << 8)); }
inline ULONG Long(const BYTE* p) { return ULONG(Word(p)) | (ULONG(Word(p + 2)) << 16); }
inline void PutWord(BYTE* p, USHORT v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

}  // namespace tw::ea
