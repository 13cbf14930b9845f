/*
 * Loads a small test library through the module calls and follows it from name to handle, from
 * handle to exports, and from a code address back to the module. Loads are counted per module, so
 * each one needs its own DosFreeModule before the handle goes stale. The last test registers
 * resources under the module's name first and then finds them through the loaded handle.
 */
#include "os2.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Modules, LoadByPlatformNameAndCallExports) {
    HMODULE h = 0, again = 0;
    char failed[64] = "";
    ASSERT_EQ(DosLoadModule(failed, sizeof failed, "TWDOSTESTMOD", &h), NO_ERROR) << failed;
    ASSERT_EQ(DosLoadModule(failed, sizeof failed, "twdostestmod.dll", &again), NO_ERROR);
    EXPECT_EQ(h, again);
    PFN fn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(h, 0, "TwTestAnswer", &fn), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<int (*)()>(fn)(), 42);
    // With a null name the number selects the export: ordinal 7 is a function that turns 21 into
    // 42.
    ASSERT_EQ(DosQueryProcAddr(h, 7, nullptr, &fn), NO_ERROR);
    EXPECT_EQ(reinterpret_cast<int (*)(int)>(fn)(21), 42);
    EXPECT_EQ(DosQueryProcAddr(h, 3, nullptr, &fn), ERROR_INVALID_ORDINAL);
    EXPECT_EQ(DosQueryProcAddr(h, 0, "NoSuchExport", &fn), ERROR_PROC_NOT_FOUND);
    char name[512];
    ASSERT_EQ(DosQueryModuleName(h, sizeof name, name), NO_ERROR);
    EXPECT_NE(std::string(name).find("libtwdostestmod.so"), std::string::npos);
    // Three bytes cannot hold the name, so the call reports the length instead of cutting the
    // name.
    EXPECT_EQ(DosQueryModuleName(h, 3, name), ERROR_BAD_LENGTH);
    HMODULE found = 0;
    EXPECT_EQ(DosQueryModuleHandle("TWDOSTESTMOD", &found), NO_ERROR);
    EXPECT_EQ(found, h);
    HMODULE owner = 0;
    ULONG obj = 9;
    ULONG_PTR offset = 0;
    // The address is still the one from ordinal 7: the two failed queries above must not have
    // replaced it, or the owner would not be found.
    ASSERT_EQ(DosQueryModFromEIP(&owner, &obj, sizeof name, name, &offset, reinterpret_cast<ULONG_PTR>(fn)), NO_ERROR);
    EXPECT_EQ(owner, h);
    EXPECT_STREQ(name, "libtwdostestmod.so");
    // Both loads gave the same handle, so freeing h twice balances h and again.
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("TWDOSTESTMOD", &found), NO_ERROR);  // loaded twice
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    EXPECT_EQ(DosQueryModuleHandle("TWDOSTESTMOD", &found), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(DosFreeModule(h), ERROR_INVALID_HANDLE);
}

TEST(Modules, MissingModuleIsNamed) {
    HMODULE h;
    char failed[64] = "";
    EXPECT_EQ(DosLoadModule(failed, sizeof failed, "NOSUCHMOD", &h), ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(failed, "NOSUCHMOD");
}

TEST(Modules, TheProgramItselfIsHandleZero) {
    char name[512];
    ASSERT_EQ(DosQueryModuleName(0, sizeof name, name), NO_ERROR);
    EXPECT_NE(std::string(name).find("os2_dos_modules"), std::string::npos);
    PFN fn;
    // Handle 0 also finds a function of the DOS calls themselves, not just one defined in the test
    // program.
    EXPECT_EQ(DosQueryProcAddr(0, 0, "DosSleep", &fn), NO_ERROR);
}

}  // namespace

#include "os2/internal/ResourceRegistry.h"

namespace {

TEST(Modules, ALoadedModuleFindsTheResourcesRegisteredUnderItsName) {
    static const unsigned char bytes[] = {'h', 'i'};
    // The first two values are the pair looked up below: 300 with 7 finds the two bytes, 300 with
    // 8 finds nothing.
    static const os2::ResourceRecord records[] = {{300, 7, bytes, sizeof bytes}};
    os2::RegisterModuleResources("TWDOSTESTMOD", records, 1);
    HMODULE h = 0;
    char failed[64] = "";
    // The file name differs from the registered name, yet both must lead to the same module.
    ASSERT_EQ(DosLoadModule(failed, sizeof failed, "libtwdostestmod.so", &h), NO_ERROR) << failed;
    const unsigned char* data = nullptr;
    ULONG size = 0;
    EXPECT_TRUE(os2::FindResourceData(h, 300, 7, &data, &size));
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(os2::FindResourceData(h, 300, 8, &data, &size));
    EXPECT_EQ(DosFreeModule(h), NO_ERROR);
    os2::UnregisterModuleResources("TWDOSTESTMOD");
}

}  // namespace
