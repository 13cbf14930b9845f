// Thousands of random edits against a plain string model; every undo step
// must bring back the exact earlier text, and redo must replay it.
#include <gtest/gtest.h>
#include <random>
#include "EngineFixture.h"

namespace {

std::string Snapshot(EngineWorld& w) {
    std::string s(static_cast<size_t>(w.buf()->TextLen), '\0');
    CopyTextOut(w.buf(), 0, w.buf()->TextLen, s.data());
    return s;
}

std::string RandomBytes(std::mt19937& rng, size_t n) {
    static const char alphabet[] = "abc \t\r\n\nxyz\0";
    std::string s(n, ' ');
    for (char& c : s) c = alphabet[rng() % (sizeof alphabet - 1)];
    return s;
}

// One random change (sometimes a group of changes); returns false when it
// changed nothing.
bool RandomChange(EngineWorld& w, std::mt19937& rng, std::string& model) {
    auto len = [&] { return static_cast<LONG>(model.size()); };
    auto pickLength = [&] {
        switch (rng() % 4) {
            case 0: return static_cast<LONG>(1 + rng() % 3);
            case 1: return static_cast<LONG>(1 + rng() % 200);
            case 2: return static_cast<LONG>(1 + rng() % 9000);
            default: return static_cast<LONG>(8192);
        }
    };
    LONG off = static_cast<LONG>(rng() % (model.size() + 1));
    switch (rng() % 3) {
        case 0: {
            std::string s = RandomBytes(rng, static_cast<size_t>(pickLength()));
            EXPECT_TRUE(InsertText(&w.cursor, off, s.data(), static_cast<LONG>(s.size()), 1, 0));
            model.insert(static_cast<size_t>(off), s);
            return true;
        }
        case 1: {
            if (off >= len()) return false;
            LONG n = std::min(pickLength(), len() - off);
            EXPECT_TRUE(DeleteText(&w.cursor, off, n, 1, 0));
            model.erase(static_cast<size_t>(off), static_cast<size_t>(n));
            return true;
        }
        default: {
            LONG n = std::min(pickLength(), len() - off);
            std::string s = RandomBytes(rng, static_cast<size_t>(pickLength() % 300));
            if (n == 0 && s.empty()) return false;
            BeginUndoGroup(w.buf());
            EXPECT_TRUE(ReplaceRange(&w.cursor, off, n, s.data(), static_cast<LONG>(s.size()), 1));
            EndUndoGroup(w.buf());
            model.replace(static_cast<size_t>(off), static_cast<size_t>(n), s);
            return true;
        }
    }
}

void RunModel(unsigned seed, LONG undoKb, int steps, bool ringKeepsAll) {
    EngineWorld w;
    Settings().UndoMaxSize = undoKb;
    std::mt19937 rng(seed);
    std::string model = RandomBytes(rng, 20000);
    w.Load(model);
    std::vector<std::string> history{model};
    for (int i = 0; i < steps; ++i) {
        if (!RandomChange(w, rng, model)) continue;
        ASSERT_EQ(Snapshot(w), model) << "step " << i;
        w.CheckChain();
        if (::testing::Test::HasFatalFailure()) return;
        history.push_back(model);
    }
    // Undo: each step must land exactly on an earlier state, in order.
    size_t at = history.size() - 1;
    int undos = 0;
    while (UndoStep(w.buf())) {
        ASSERT_GT(at, 0u);
        --at;
        ASSERT_EQ(Snapshot(w), history[at]) << "undo " << undos;
        w.CheckChain();
        if (::testing::Test::HasFatalFailure()) return;
        ++undos;
    }
    if (ringKeepsAll) {
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(w.buf()->Modified, 0);
    } else {
        EXPECT_GT(at, 0u) << "the small ring was expected to drop records";
        EXPECT_EQ(w.buf()->Modified, 1) << "records were dropped: the text is not the file";
    }
    // Redo replays every undone step.
    for (int i = 0; i < undos; ++i) {
        RedoStep(w.buf());
        ++at;
        ASSERT_EQ(Snapshot(w), history[at]) << "redo " << i;
    }
    EXPECT_FALSE(CanRedo(w.buf()));
}

TEST(RandomEdits, UndoRestoresEveryStateWithALargeRing) { RunModel(1234, 8192, 2500, true); }

TEST(RandomEdits, UndoStopsCleanlyWhenTheRingDropsRecords) { RunModel(99, 16, 1500, false); }

TEST(RandomEdits, SeveralSeedsWithASmallRing) {
    for (unsigned seed : {1u, 2u, 3u}) {
        RunModel(seed, 40, 400, false);
        if (HasFatalFailure()) return;
    }
}

} // namespace
