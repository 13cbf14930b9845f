// BranchSums: the caller's record of a directory-branch count (GetBranchSum,
// CountAllFiles). ULONG fields at fixed offsets.
#pragma once
#include "tarncore/BlockTypes.h"

#pragma pack(push, 1)
struct BranchSums {
    ULONG ulGrandBytes;  // bytes over all counts made with this record
    BYTE reserved0[4];
    ULONG ulGrandFiles;  // files over all counts made with this record
    BYTE reserved1[4];
    ULONG ulDirBytes;  // bytes of the directory CountAllFiles counted last
    ULONG ulDirAlloc;  // allocated bytes of that directory (same unit)
    ULONG ulBytes;  // byte total of the branch
    ULONG ulFiles;  // file total of the branch
    ULONG ulAlloc;  // allocated total of the branch
    ULONG fKilobytes;  // 1 when ulBytes and ulAlloc count kilobytes
};
#pragma pack(pop)

static_assert(sizeof(BranchSums) == 40);
static_assert(offsetof(BranchSums, ulGrandBytes) == 0);
static_assert(offsetof(BranchSums, ulGrandFiles) == 8);
static_assert(offsetof(BranchSums, ulDirBytes) == 16);
static_assert(offsetof(BranchSums, ulDirAlloc) == 20);
static_assert(offsetof(BranchSums, ulBytes) == 24);
static_assert(offsetof(BranchSums, ulFiles) == 28);
static_assert(offsetof(BranchSums, ulAlloc) == 32);
static_assert(offsetof(BranchSums, fKilobytes) == 36);
