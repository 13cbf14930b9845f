/*
 * Tests how resources are found by module handle, type and id, and how their bytes become strings,
 * menus, dialogs, accelerators, bitmaps and pointers. Most tests read the resources of the test
 * program itself; two register a module by name, bind a handle to it and look resources up through
 * that handle. The registry outlives a single test, so these two unregister their module at the
 * end. For templates the size and the data are fetched separately, parsed into a structure and
 * checked there, and the data is then freed.
 */
#include "tests/os2/gpi/PaintTarget.h"
#include "os2/errors.h"
#include "os2/pmwin.h"
#include "os2/internal/BitmapAccess.h"
#include "os2/internal/ResourceRegistry.h"
#include "os2/internal/ResourceTemplates.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

// The test program's own resources (TestResources.rc) are the
// executable's: module handle NULLHANDLE.
namespace {

// The result is the length without the terminator, and 0 stands for a string that is not there as
// well as for an unknown module.
TEST(Resources, StringsAndMessagesByModuleHandle) {
    char buffer[64];
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 1, sizeof buffer, buffer), 5);
    EXPECT_STREQ(buffer, "Hello");
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 17, sizeof buffer, buffer), 13);
    EXPECT_STREQ(buffer, "Seventeen\tTab");
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 18, sizeof buffer, buffer), 5);
    // The text is in code page 850 with one byte for each character, hence the length 5. The
    // literal is split because the final e would otherwise be read as another hex digit of the
    // escape before it.
    EXPECT_STREQ(buffer, "Gr\x81\xE1" "e");
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 2, sizeof buffer, buffer), 0);  // a gap in the bundle
    // A missing string also empties the buffer, so the text of the previous load does not linger.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 999, sizeof buffer, buffer), 0);
    // Of the 5 bytes one is kept for the terminator, so 4 characters fit.
    EXPECT_EQ(WinLoadString(1, NULLHANDLE, 17, 5, buffer), 4);  // cut to the buffer
    EXPECT_STREQ(buffer, "Seve");
    EXPECT_EQ(WinLoadMessage(1, NULLHANDLE, 4000, sizeof buffer, buffer), 34);
    EXPECT_STREQ(buffer, "Font list memory allocation error.");
    EXPECT_EQ(WinLoadString(1, 0x999, 1, sizeof buffer, buffer), 0);  // unknown module
}

TEST(Resources, DosGetResourceCopiesAndFrees) {
    PVOID data = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_RCDATA, 7, &data), NO_ERROR);
    const unsigned char expected[] = {1, 0, 0, 0, 1, 0, 'a', 'b'};
    ULONG size = 0;
    EXPECT_EQ(DosQueryResourceSize(NULLHANDLE, RT_RCDATA, 7, &size), NO_ERROR);
    ASSERT_EQ(size, sizeof expected);
    EXPECT_EQ(std::memcmp(data, expected, size), 0);
    EXPECT_EQ(DosFreeResource(data), NO_ERROR);
    // Freeing the same pointer twice must be noticed and refused.
    EXPECT_EQ(DosFreeResource(data), ERROR_INVALID_PARAMETER);
    // The codes tell the cases apart: an id missing from a known module is an invalid parameter,
    // an unknown module is an invalid handle.
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_RCDATA, 8, &data), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosGetResource(0x4711, RT_RCDATA, 7, &data), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_RCDATA, 7, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(Resources, BoundModuleHandlesFindTheirModule) {
    static const unsigned char bytes[] = {'x'};
    static const os2::ResourceRecord records[] = {{RT_RCDATA, 5, bytes, 1}};
    os2::RegisterModuleResources("Quillpad", records, 1);
    // The module was registered in another spelling, so names must match without regard to case,
    // here and when it is unregistered.
    os2::BindModuleHandle(0x1234, "QUILLPAD");
    ULONG size = 0;
    EXPECT_EQ(DosQueryResourceSize(0x1234, RT_RCDATA, 5, &size), NO_ERROR);
    EXPECT_EQ(size, 1u);
    os2::UnregisterModuleResources("QUILLPAD");
    // The handle was bound and never unbound, yet without its module it counts as invalid.
    EXPECT_EQ(DosQueryResourceSize(0x1234, RT_RCDATA, 5, &size), ERROR_INVALID_HANDLE);
}

// Several sets of records can belong to one module name. Registering adds to what is there, and a
// lookup has to search every set.
TEST(Resources, AModuleOfSeveralDescriptionsFindsEachOnesResources) {
    static const unsigned char a[] = {'a'}, b[] = {'b', 'b'};
    static const os2::ResourceRecord first[] = {{RT_RCDATA, 1, a, 1}};
    static const os2::ResourceRecord second[] = {{RT_RCDATA, 2, b, 2}};
    os2::RegisterModuleResources("TwParts", first, 1);
    os2::RegisterModuleResources("TWPARTS", second, 1);
    os2::RegisterModuleResources("TwParts", first, 1);  // loaded again: no second copy
    os2::BindModuleHandle(0x2345, "TWPARTS");
    ULONG size = 0;
    EXPECT_EQ(DosQueryResourceSize(0x2345, RT_RCDATA, 1, &size), NO_ERROR);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(DosQueryResourceSize(0x2345, RT_RCDATA, 2, &size), NO_ERROR);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(DosQueryResourceSize(0x2345, RT_RCDATA, 3, &size), ERROR_INVALID_PARAMETER);
    // One call removes all sets of the module. The error for id 2 therefore changes to an invalid
    // handle, where the missing id 3 gave an invalid parameter while the module was still known.
    os2::UnregisterModuleResources("TwParts");
    EXPECT_EQ(DosQueryResourceSize(0x2345, RT_RCDATA, 2, &size), ERROR_INVALID_HANDLE);
}

TEST(Resources, MenuTemplateRoundTrip) {
    PVOID data;
    ULONG size;
    // DosGetResource yields only a pointer, so the size has to be asked for separately; the parser
    // needs it to know where the bytes end.
    ASSERT_EQ(DosQueryResourceSize(NULLHANDLE, RT_MENU, 21000, &size), NO_ERROR);
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_MENU, 21000, &data), NO_ERROR);
    os2::MenuTemplate menu;
    ASSERT_TRUE(os2::ParseMenuTemplate(data, size, &menu));
    EXPECT_EQ(menu.codePage, 850);
    ASSERT_EQ(menu.items.size(), 2u);
    const auto& file = menu.items[0];
    EXPECT_EQ(file.text, "~File");
    EXPECT_EQ(file.id, 100);
    EXPECT_EQ(file.style, 0x11);  // MIS_TEXT | MIS_SUBMENU
    ASSERT_EQ(file.submenu.size(), 3u);
    EXPECT_EQ(file.submenu[0].text, "~Open...\tF3");
    EXPECT_EQ(file.submenu[1].style, 0x4);  // MIS_SEPARATOR
    EXPECT_EQ(file.submenu[2].attribute, 0x4000);  // MIA_DISABLED
    EXPECT_EQ(menu.items[1].style, 0x81);  // MIS_HELP | MIS_TEXT
    // Encoding the parsed menu must give back the very same bytes, which shows that parser and
    // encoder agree on the layout and that parsing drops nothing.
    EXPECT_EQ(os2::EncodeMenuTemplate(menu), std::vector<unsigned char>(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size));
    // Damaged bytes never parse.
    for (ULONG cut = 0; cut < size; ++cut) EXPECT_FALSE(os2::ParseMenuTemplate(data, cut, &menu)) << cut;
    DosFreeResource(data);
}

TEST(Resources, AcceleratorTable) {
    PVOID data;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_ACCELTABLE, 1, &data), NO_ERROR);
    // An accelerator resource has the layout of ACCELTABLE itself, so it is read through a cast
    // without a parser.
    auto* table = static_cast<PACCELTABLE>(data);
    // The count is asserted before the entries are indexed, since it says how many follow the
    // header.
    ASSERT_EQ(table->cAccel, 3);
    EXPECT_EQ(table->codepage, 850);
    EXPECT_EQ(table->aaccel[0].fs, AF_VIRTUALKEY);
    EXPECT_EQ(table->aaccel[0].key, 34);  // VK_F3
    EXPECT_EQ(table->aaccel[0].cmd, 101);
    EXPECT_EQ(table->aaccel[1].fs, AF_CHAR | AF_CONTROL);
    EXPECT_EQ(table->aaccel[1].key, 'x');
    EXPECT_EQ(table->aaccel[2].fs, AF_CHAR | AF_ALT);
    DosFreeResource(data);
}

TEST(Resources, DialogTemplate) {
    PVOID data;
    ULONG size;
    ASSERT_EQ(DosQueryResourceSize(NULLHANDLE, RT_DIALOG, 3000, &size), NO_ERROR);
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, 3000, &data), NO_ERROR);
    os2::DialogTemplate dlg;
    ASSERT_TRUE(os2::ParseDialogTemplate(data, size, &dlg));
    // The dialog window is the root of a tree: its controls are its children, and a control can
    // have children of its own, as the group below does.
    const auto& d = dlg.dialog;
    EXPECT_EQ(d.className, "#1");
    EXPECT_EQ(d.text, "Find");
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.cy, 80);
    EXPECT_EQ(d.createFlags, 0x3u);
    EXPECT_TRUE(d.style & 0x80000000u);
    // PRESPARAMS block: cb, then id 15, cb 11, "9.WarpSans".
    ASSERT_EQ(d.presParams.size(), 4u + 8 + 11);
    // The offsets follow from the block: 4 bytes of total size put the id at 4, and 8 bytes of id
    // and length put the value at 12. The value is 11 bytes, 10 characters and a terminator.
    EXPECT_EQ(d.presParams[4], 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.presParams[12])), "9.WarpSans");
    ASSERT_EQ(d.children.size(), 4u);
    EXPECT_EQ(d.children[0].className, "#5");
    EXPECT_EQ(d.children[0].style & 0xFFFF, 0x1u);  // SS_TEXT | DT_LEFT
    EXPECT_EQ(d.children[1].className, "#6");
    EXPECT_FALSE(d.children[1].style & 0x20000);  // NOT WS_TABSTOP
    EXPECT_EQ(d.children[2].id, 1);
    EXPECT_TRUE(d.children[2].style & 0x400);  // BS_DEFAULT
    const auto& group = d.children[3];
    EXPECT_EQ(group.ctlData, (std::vector<unsigned char>{5, 0, 6, 0}));
    ASSERT_EQ(group.children.size(), 1u);
    EXPECT_EQ(group.children[0].text, "~Case");
    // Every length from 0 to size - 1 has to be refused, so the parser must check the end at each
    // part it reads. The loop comes last because it parses into dlg again, and d and group refer
    // into that structure.
    for (ULONG cut = 0; cut < size; ++cut) EXPECT_FALSE(os2::ParseDialogTemplate(data, cut, &dlg)) << cut;
    DosFreeResource(data);
}

TEST(Resources, BitmapLoadsAndBlits) {
    PaintTarget t(10, 10);
    // A width and height of 0 ask for the bitmap in its own size, 4x3 here.
    HBITMAP hbm = GpiLoadBitmap(t.hps, NULLHANDLE, 10078, 0, 0);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, &info));
    EXPECT_EQ(info.cx, 4u);
    EXPECT_EQ(info.cy, 3u);
    // Drawn with its lower left corner at 1,1, the bitmap covers x 1 to 4 and y 1 to 3. Its top
    // row is therefore read at y 3 and its bottom row at y 1.
    POINTL at{1, 1};
    ASSERT_TRUE(WinDrawBitmap(t.hps, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
    EXPECT_EQ(t.Pel(1, 3), 0xFF0000u);  // top row red
    EXPECT_EQ(t.Pel(4, 2), 0x00FF00u);
    EXPECT_EQ(t.Pel(1, 1), 0x0000FFu);
    // This is the colour PaintTarget fills its surface with, so the transparent pel has left the
    // target unchanged.
    EXPECT_EQ(t.Pel(4, 1), 0x101010u);  // transparent
    GpiDeleteBitmap(hbm);
    // A size other than 0 stretches the bitmap while loading, here to twice its width and height.
    HBITMAP big = GpiLoadBitmap(t.hps, NULLHANDLE, 10078, 8, 6);
    BITMAPINFOHEADER small;
    GpiQueryBitmapParameters(big, &small);
    EXPECT_EQ(small.cx, 8);
    EXPECT_EQ(small.cy, 6);
    GpiDeleteBitmap(big);
    EXPECT_EQ(GpiLoadBitmap(t.hps, NULLHANDLE, 4242, 0, 0), NULLHANDLE);
}

TEST(Resources, PointerWithHotspot) {
    os2::Surface pixels;
    POINTL hot{};
    ASSERT_TRUE(os2::LoadPointerImage(NULLHANDLE, 1, &pixels, &hot));
    EXPECT_EQ(pixels.width, 2);
    EXPECT_EQ(hot.x, 1);
    EXPECT_EQ(hot.y, 0);
    EXPECT_EQ(pixels.At(0, 0), 0xFFFF0000u);
    // The top byte of a pel is its opacity, 0 for a transparent one and FF for the solid red
    // beside it.
    EXPECT_EQ(pixels.At(1, 0) >> 24, 0u);
    EXPECT_TRUE(os2::LoadPointerImage(NULLHANDLE, 2, &pixels, &hot));  // the icon
    EXPECT_FALSE(os2::LoadPointerImage(NULLHANDLE, 3, &pixels, &hot));
    // The signature of a bitmap file followed by zeros: the first two bytes alone must not be
    // enough for the decoder.
    unsigned char junk[100] = {'B', 'M'};
    EXPECT_FALSE(os2::DecodeImageResource(junk, sizeof junk, &pixels, &hot));
}

}  // namespace
