// SizeQuery: the running totals of a directory-branch count.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct SizeQuery {
    BYTE reserved0[20];
    ULONG ulFiles;
    ULONG ulBytes;
    ULONG ulAllocated;
    BYTE reserved1[4];
    ULONG fAbort;
    HEV hevDone;  // posted when a count ends
};
#pragma pack(pop)

static_assert(sizeof(SizeQuery) == 44);
static_assert(offsetof(SizeQuery, ulFiles) == 20);
static_assert(offsetof(SizeQuery, ulBytes) == 24);
static_assert(offsetof(SizeQuery, ulAllocated) == 28);
static_assert(offsetof(SizeQuery, fAbort) == 36);
static_assert(offsetof(SizeQuery, hevDone) == 40);
