// EAValue: the caller's description of one typed EA value, as the EA
// exports take it. An in-memory record: the data pointer is native.
#pragma once
#include "os2/types.h"

// EA data types of the platform.
constexpr USHORT kEatBinary = 0xFFFE, kEatAscii = 0xFFFD, kEatBitmap = 0xFFFB, kEatMetafile = 0xFFFA,
                 kEatIcon = 0xFFF9, kEatEa = 0xFFEE, kEatMvmt = 0xFFDF, kEatMvst = 0xFFDE, kEatAsn1 = 0xFFDD;

struct EAValue {
    USHORT usType;   // an EAT_ type
    USHORT cbValue;  // in: capacity of pbData; out: length of the value
    BYTE* pbData;    // the caller's data buffer
};
