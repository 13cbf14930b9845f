// The mirror list: 100 elements in place, an overflow list beyond, indexes
// kept contiguous, reference counts that delete freeable mirrors.
#include "ftpmon/MirrorList.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace connview;

namespace {

std::vector<std::unique_ptr<MirrorItem>> Items(int n) {
    std::vector<std::unique_ptr<MirrorItem>> items;
    for (int i = 0; i < n; ++i) items.push_back(std::make_unique<MirrorItem>(ULONG(1000 + i), 5, nullptr, false));
    return items;
}

TEST(MirrorList, OverflowAtHundredAndReleasedBelowSeventyFive) {
    auto items = Items(130);
    auto* list = new MirrorList;
    for (int i = 0; i < 99; ++i) list->Add(items[size_t(i)].get());
    EXPECT_FALSE(list->HasOverflow());
    list->Add(items[99].get());
    EXPECT_TRUE(list->HasOverflow()) << "the 100th element makes the overflow list";
    for (int i = 100; i < 130; ++i) list->Add(items[size_t(i)].get());
    EXPECT_EQ(list->GetCount(), 130);
    for (int i = 0; i < 130; ++i) EXPECT_EQ(list->ElementAt(i), items[size_t(i)].get()) << i;
    EXPECT_EQ(list->IndexOf(items[125].get()), 125);
    EXPECT_EQ(list->FindById(1120), items[120].get());
    EXPECT_EQ(list->FindById(7), nullptr);

    while (list->GetCount() > 75) list->RemoveAt(0);
    EXPECT_TRUE(list->HasOverflow());
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCount(), 74);
    EXPECT_FALSE(list->HasOverflow()) << "below 75 the overflow list goes";
    for (LONG i = 0; i < list->GetCount(); ++i) EXPECT_NE(list->ElementAt(i), nullptr);
    list->Release();
}

TEST(MirrorList, RemovingThreeOfAHundredAndTwentyTakesTheLast) {
    auto items = Items(120);
    auto* list = new MirrorList;
    for (auto& item : items) list->Add(item.get());
    list->RemoveAt(3);
    EXPECT_EQ(list->GetCount(), 119);
    EXPECT_EQ(list->ElementAt(3), items[119].get());
    EXPECT_EQ(list->ElementAt(118), items[118].get());
    EXPECT_EQ(list->ElementAt(119), nullptr);
    EXPECT_EQ(list->IndexOf(items[3].get()), -1);
    list->Remove(items[110].get());
    EXPECT_EQ(list->GetCount(), 118);
    EXPECT_EQ(list->ElementAt(110), items[118].get());
    list->Remove(items[117].get());  // the last one
    EXPECT_EQ(list->GetCount(), 117);
    list->RemoveAt(-1);
    list->RemoveAt(117);
    EXPECT_EQ(list->GetCount(), 117) << "out of range removes nothing";
    EXPECT_EQ(list->ElementAt(-1), nullptr);
    list->Release();
}

struct Counted : MirrorItem {
    int* deleted;
    Counted(int* d) : MirrorItem(9, 1, "nine", true), deleted(d) {}
    ~Counted() override { ++*deleted; }
};

TEST(MirrorItem, ReleaseDeletesAFreeableItemAtZero) {
    int deleted = 0;
    auto* item = new Counted(&deleted);
    EXPECT_STREQ(item->GetName(), "nine");
    item->SetName("ten");
    EXPECT_STREQ(item->GetName(), "ten");
    item->SetName(nullptr);
    EXPECT_EQ(item->GetName(), nullptr);
    item->AddRef();
    item->Release();
    EXPECT_EQ(deleted, 0);
    item->Release();
    EXPECT_EQ(deleted, 1);
    MirrorItem fixed(1, 1, nullptr, false);
    fixed.Release();
    EXPECT_EQ(fixed.RefCount(), 0) << "not freeable: stays";
}

}  // namespace
