/*
 * Exercises the memory calls at three levels: private blocks, shared blocks found by name, and a
 * pool laid over an allocated block. The results of freeing are tested as closely as those of
 * allocating, because a second free has to be told apart from a first. The pool test depends on
 * its order: allocate the memory, set up the pool, take and return blocks, take the pool down,
 * then free the memory under it.
 */
#include "os2.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

TEST(Memory, AllocIsAlignedZeroedAndFreedOnce) {
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocMem(&p, 10000, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_TILE), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % sysconf(_SC_PAGESIZE), 0u);
    auto* bytes = static_cast<unsigned char*>(p);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(bytes[i], 0);
    std::memset(p, 0xAB, 10000);
    ULONG cb = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(bytes + 100, &cb, &flags), NO_ERROR);
    // The query starts 100 bytes into the block, so 10000 - 100 = 9900 bytes are left at least;
    // whole pages may make it more.
    EXPECT_GE(cb, 9900u);
    // PAG_BASE is in the mask but not in the expected value: an address inside the block must not
    // be reported as its base.
    EXPECT_EQ(flags & (PAG_BASE | PAG_READ | PAG_WRITE | PAG_COMMIT), ULONG(PAG_READ | PAG_WRITE | PAG_COMMIT));
    EXPECT_EQ(DosFreeMem(bytes + 100), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
}

TEST(Memory, BadFlagsAndSizesAreRefused) {
    PVOID p;
    EXPECT_EQ(DosAllocMem(&p, 0, PAG_READ), ERROR_INVALID_PARAMETER);
    // PAG_COMMIT alone names no kind of access, so it is not enough.
    EXPECT_EQ(DosAllocMem(&p, 16, PAG_COMMIT), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocMem(&p, 16, PAG_READ | 0x80000000), ERROR_INVALID_PARAMETER);
}

TEST(Memory, NamedSharedMemoryIsFoundByName) {
    PVOID p, q;
    ASSERT_EQ(DosAllocSharedMem(&p, "\\SHAREMEM\\TW\\TEST", 100, PAG_READ | PAG_WRITE | PAG_COMMIT), NO_ERROR);
    EXPECT_EQ(DosAllocSharedMem(&q, "\\sharemem\\tw\\test", 100, PAG_READ | PAG_WRITE), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(DosGetNamedSharedMem(&q, "\\SHAREMEM\\TW\\TEST", PAG_READ), NO_ERROR);
    EXPECT_EQ(p, q);
    EXPECT_EQ(DosGiveSharedMem(p, 1, PAG_READ), ERROR_INVALID_PROCID);
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    EXPECT_EQ(DosFreeMem(q), NO_ERROR);  // the second holder's free ends it
    EXPECT_EQ(DosGetNamedSharedMem(&q, "\\SHAREMEM\\TW\\TEST", PAG_READ), ERROR_FILE_NOT_FOUND);
}

TEST(SubAllocation, BlocksComeFromThePoolAndSizesAreChecked) {
    constexpr ULONG kSize = 4096;
    PVOID base;
    ASSERT_EQ(DosAllocMem(&base, kSize, PAG_READ | PAG_WRITE | PAG_COMMIT), NO_ERROR);
    ASSERT_EQ(DosSubSetMem(base, DOSSUB_INIT | DOSSUB_SERIALIZE, kSize), NO_ERROR);
    PVOID a, b, c;
    ASSERT_EQ(DosSubAllocMem(base, &a, 100), NO_ERROR);
    ASSERT_EQ(DosSubAllocMem(base, &b, 13), NO_ERROR);
    char* lo = static_cast<char*>(base);
    // The pool's first 64 bytes are not handed out, which is why kSize - 64 is the largest request
    // that succeeds below.
    EXPECT_GE(static_cast<char*>(a), lo + 64);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 104);  // rounded to 8
    EXPECT_EQ(DosSubAllocMem(base, &c, kSize), ERROR_DOSSUB_NOMEM);
    EXPECT_EQ(DosSubAllocMem(base, &c, 0), ERROR_DOSSUB_BADSIZE);
    EXPECT_EQ(DosSubFreeMem(base, a, 200), ERROR_DOSSUB_BADSIZE);
    // This range lies inside the first block, which must be freed from its start.
    EXPECT_EQ(DosSubFreeMem(base, static_cast<char*>(a) + 8, 8), ERROR_DOSSUB_OVERLAP);
    EXPECT_EQ(DosSubFreeMem(base, a, 100), NO_ERROR);
    EXPECT_EQ(DosSubFreeMem(base, a, 100), ERROR_DOSSUB_OVERLAP);
    EXPECT_EQ(DosSubFreeMem(base, b, 13), NO_ERROR);
    // Everything free again: one block takes the whole pool.
    ASSERT_EQ(DosSubAllocMem(base, &c, kSize - 64), NO_ERROR);
    EXPECT_EQ(DosSubFreeMem(base, c, kSize - 64), NO_ERROR);
    EXPECT_EQ(DosSubSetMem(base, DOSSUB_GROW, 2048), ERROR_DOSSUB_SHRINK);
    EXPECT_EQ(DosSubUnsetMem(base), NO_ERROR);
    EXPECT_EQ(DosSubAllocMem(base, &c, 8), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosFreeMem(base), NO_ERROR);
}

}  // namespace
