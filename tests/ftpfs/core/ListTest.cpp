#include "ftpfs/items/List.h"

#include "tests/ftpfs/support/RecordingAnnouncer.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace skiffd;

namespace {

// Plain elements: non-freeable items that live on the test's heap.
struct Element : Item {
    Element() : Item(kTypeNone, "Element", false, false) {}
};

struct ListFixture : ::testing::Test {
    RecordingAnnouncer announcer;
    List* list = nullptr;
    std::vector<std::unique_ptr<Element>> elements;
    void SetUp() override {
        list = MakeItem<List>(true).release();
    }
    void TearDown() override { list->Unlock(); }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            elements.push_back(std::make_unique<Element>());
            list->Add(elements.back().get());
        }
    }
};

}  // namespace

TEST_F(ListFixture, RemovingMovesTheLastElementIntoThePlace) {
    Fill(10);
    uint32_t removed = elements[3]->Id();
    list->RemoveAt(3);
    EXPECT_EQ(list->GetCount(), 9);
    EXPECT_EQ(list->ElementAt(3), elements[9].get());
    EXPECT_EQ(announcer.Count("done", removed), 1);
    EXPECT_EQ(announcer.Count("done", elements[9]->Id()), 0);
}

TEST_F(ListFixture, RemovingTheLastElementMovesNothing) {
    Fill(5);
    list->RemoveAt(4);
    EXPECT_EQ(list->GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->ElementAt(i), elements[size_t(i)].get());
}

TEST_F(ListFixture, OutOfRangeAndAbsentChangeNothing) {
    Fill(3);
    Element stranger;
    list->Remove(&stranger);
    list->RemoveAt(-1);
    list->RemoveAt(3);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(announcer.Count("done", stranger.Id()), 0);
    EXPECT_EQ(list->ElementAt(3), nullptr);
    EXPECT_EQ(list->ElementAt(-1), nullptr);
    EXPECT_EQ(list->IndexOf(&stranger), -1);
}

TEST_F(ListFixture, OverflowListHoldsElementsFromOneHundredOn) {
    Fill(99);
    EXPECT_FALSE(list->HasOverflow());
    Fill(1);
    EXPECT_FALSE(list->HasOverflow());  // 100 elements fit the slots
    Fill(1);
    EXPECT_TRUE(list->HasOverflow());
    EXPECT_EQ(list->ElementAt(100), elements[100].get());
    EXPECT_EQ(list->IndexOf(elements[100].get()), 100);
    EXPECT_EQ(announcer.Count("new", elements[100]->Id()), 1);
}

TEST_F(ListFixture, OverflowListStaysDownToSeventyFive) {
    Fill(120);
    while (list->GetCount() > 75) list->RemoveAt(0);
    EXPECT_TRUE(list->HasOverflow());
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCount(), 74);
    EXPECT_FALSE(list->HasOverflow());
    // The survivors are still all there, packed.
    for (int i = 0; i < 74; ++i) EXPECT_NE(list->ElementAt(i), nullptr);
}

TEST_F(ListFixture, RemovingFromTheMiddleOfAnOverflowingList) {
    Fill(150);
    list->RemoveAt(10);
    EXPECT_EQ(list->ElementAt(10), elements[149].get());
    list->RemoveAt(120);
    EXPECT_EQ(list->ElementAt(120), elements[148].get());
    EXPECT_EQ(list->GetCount(), 148);
}

TEST_F(ListFixture, FindByNameIgnoresCase) {
    Fill(2);
    EXPECT_EQ(list->FindByName("ELEMENT"), 0);
    EXPECT_EQ(list->FindByName("other"), -1);
}
