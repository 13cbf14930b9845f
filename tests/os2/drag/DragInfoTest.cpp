// DRAGINFO use counts, items, string handles and rendering checks.
#include "os2.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Exercises the drag and drop records: the use count of a DRAGINFO, copying of items by index,
// string handles, and the checks that parse an item's rendering and type strings. Items refer to
// text only through HSTR handles, so the string tests first add a handle, store it in an item and
// delete it afterwards. The transfer test covers an array of blocks that share one allocation but
// are freed one by one.
TEST(DragInfo, SourceAndTargetUsesFreeItOnceBothAreGone) {
    PDRAGINFO info = DrgAllocDraginfo(2);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->cditem, 2);
    EXPECT_EQ(info->cbDragitem, sizeof(DRAGITEM));
    EXPECT_EQ(info->cbDraginfo, sizeof(DRAGINFO) + 2 * sizeof(DRAGITEM));
    // Allocation counts as the first use and this call adds a second. Two frees therefore succeed,
    // and the third, like a later access, is refused.
    EXPECT_TRUE(DrgAccessDraginfo(info));  // the target's use
    EXPECT_TRUE(DrgFreeDraginfo(info));
    EXPECT_EQ(DrgQueryDragitemCount(info), 2u);  // still the source's
    EXPECT_TRUE(DrgFreeDraginfo(info));
    EXPECT_FALSE(DrgFreeDraginfo(info));
    EXPECT_FALSE(DrgAccessDraginfo(info));
    EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
}

TEST(DragInfo, ItemsAreCopiedInAndOutByIndex) {
    PDRAGINFO info = DrgAllocDraginfo(1);
    DRAGITEM in{};
    in.ulItemID = 7;
    in.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
    EXPECT_TRUE(DrgSetDragitem(info, &in, sizeof in, 0));
    // The record holds one item, so index 1 is already past the end. The next call shows that the
    // size must match too: one byte less than a DRAGITEM is refused.
    EXPECT_FALSE(DrgSetDragitem(info, &in, sizeof in, 1));
    EXPECT_FALSE(DrgSetDragitem(info, &in, sizeof in - 1, 0));
    DRAGITEM out{};
    EXPECT_TRUE(DrgQueryDragitem(info, sizeof out, &out, 0));
    EXPECT_EQ(out.ulItemID, 7u);
    EXPECT_EQ(DrgQueryDragitemPtr(info, 0)->fsSupportedOps, DO_COPYABLE | DO_MOVEABLE);
    EXPECT_EQ(DrgQueryDragitemPtr(info, 1), nullptr);
    DrgFreeDraginfo(info);
}

TEST(DragStrings, TextComesBackCutToTheBuffer) {
    HSTR h = DrgAddStrHandle("QP_DRAG.TXT");
    ASSERT_NE(h, 0u);
    EXPECT_NE(DrgAddStrHandle("QP_DRAG.TXT"), h);  // every call is a handle of its own
    char buf[260];
    EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 11u);
    EXPECT_STREQ(buf, "QP_DRAG.TXT");
    EXPECT_EQ(DrgQueryStrNameLen(h), 11u);
    // Five bytes hold four characters and the terminating zero. The result counts only the
    // characters, so it is 4 here against 11 for the full text.
    EXPECT_EQ(DrgQueryStrName(h, 5, buf), 4u);
    EXPECT_STREQ(buf, "QP_D");
    EXPECT_TRUE(DrgDeleteStrHandle(h));
    EXPECT_FALSE(DrgDeleteStrHandle(h));
    EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 0u);
    EXPECT_STREQ(buf, "");
}

TEST(DragStrings, DeletingAnInfosHandlesClearsEveryItem) {
    PDRAGINFO info = DrgAllocDraginfo(1);
    PDRAGITEM item = DrgQueryDragitemPtr(info, 0);
    item->hstrType = DrgAddStrHandle(DRT_TEXT);
    item->hstrSourceName = DrgAddStrHandle("a");
    // Keep a copy, because the call below zeroes the field in the item. The copy then shows that
    // the string itself is gone, not just the reference to it.
    HSTR type = item->hstrType;
    EXPECT_TRUE(DrgDeleteDraginfoStrHandles(info));
    EXPECT_EQ(item->hstrType, 0u);
    EXPECT_EQ(DrgQueryStrNameLen(type), 0u);
    DrgFreeDraginfo(info);
}

struct RmfCase {
    const char* rmf;
    const char* mech;
    const char* fmt;
    bool offered;
};

TEST(DragStrings, RenderingMechanismsAndFormats) {
    // Angle brackets pair one mechanism with its formats, while (A,B)x(C,D) offers every
    // combination, so DRM_PRINT with DRF_TEXT matches there. A null format accepts whatever format
    // goes with the mechanism.
    const RmfCase cases[] = {
        {"<DRM_OS2FILE,DRF_TEXT>", "DRM_OS2FILE", "DRF_TEXT", true},
        {"<DRM_OS2FILE,DRF_TEXT>", "DRM_OS2FILE", "DRF_UNKNOWN", false},
        {"<DRM_OS2FILE, DRF_TEXT>", "DRM_OS2FILE", nullptr, true},
        {"<DRM_PRINT,DRF_UNKNOWN>,<DRM_OS2FILE,DRF_TEXT>", "DRM_OS2FILE", "DRF_TEXT", true},
        {"(DRM_OS2FILE,DRM_PRINT)x(DRF_TEXT,DRF_UNKNOWN)", "DRM_PRINT", "DRF_TEXT", true},
        {"(DRM_OS2FILE,DRM_PRINT)x(DRF_TEXT,DRF_UNKNOWN)", "DRM_DDE", nullptr, false},
        {"", nullptr, nullptr, false},
        {"<broken", "DRM_OS2FILE", nullptr, false},
    };
    for (const RmfCase& c : cases) {
        DRAGITEM item{};
        item.hstrRMF = DrgAddStrHandle(c.rmf);
        EXPECT_EQ(bool(DrgVerifyRMF(&item, c.mech, c.fmt)), c.offered) << c.rmf;
        DrgDeleteStrHandle(item.hstrRMF);
    }
}

TEST(DragStrings, TypesAreAListWhoseFirstIsTheTrueType) {
    DRAGITEM item{};
    item.hstrType = DrgAddStrHandle("Plain Text,Unknown");
    EXPECT_TRUE(DrgVerifyType(&item, "Plain Text"));
    EXPECT_TRUE(DrgVerifyType(&item, "Unknown"));
    // Entries are compared whole, so the beginning of "Plain Text" is no match.
    EXPECT_FALSE(DrgVerifyType(&item, "Plain"));
    EXPECT_TRUE(DrgVerifyTrueType(&item, "Plain Text"));
    EXPECT_FALSE(DrgVerifyTrueType(&item, "Unknown"));
    DrgDeleteStrHandle(item.hstrType);
}

TEST(DragTransfer, EachBlockIsFreedByItsReceiver) {
    PDRAGTRANSFER t = DrgAllocDragtransfer(2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[1].cb, sizeof(DRAGTRANSFER));
    EXPECT_TRUE(DrgFreeDragtransfer(&t[0]));
    EXPECT_FALSE(DrgFreeDragtransfer(&t[0]));
    EXPECT_TRUE(DrgFreeDragtransfer(&t[1]));  // the last one releases the memory
}

}  // namespace
