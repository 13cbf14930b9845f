// Where the window opens: its saved place while that is plausible.
#include "ftpmon/WindowPlacement.h"
#include <gtest/gtest.h>

using namespace connview;

namespace {

TEST(Placement, SavedPlaceWithinItsLimitsElseTheDefault) {
    const LONG screenX = 1024, screenY = 768;
    struct Case { LONG cx, cy; bool saved; };
    const Case cases[] = {
        {101, 21, true},     {100, 300, false},   {300, 20, false},  {1023, 767, true},
        {1024, 300, false},  {300, 768, false},   {0, 0, false},     {-500, 300, false},
    };
    for (const Case& c : cases) {
        SWPREC swp{};
        swp.x = 33;
        swp.y = 44;
        swp.cx = c.cx;
        swp.cy = c.cy;
        Placement p = PlaceConnectionsWindow(&swp, screenX, screenY, screenX, screenY);
        if (c.saved) {
            EXPECT_EQ(p.x, 33) << c.cx << "x" << c.cy;
            EXPECT_EQ(p.cx, c.cx);
            EXPECT_EQ(p.cy, c.cy);
        } else {
            EXPECT_EQ(p.x, 128) << c.cx << "x" << c.cy;
            EXPECT_EQ(p.y, 96);
            EXPECT_EQ(p.cx, 682) << "a third, then doubled";
            EXPECT_EQ(p.cy, 192);
        }
    }
    Placement none = PlaceConnectionsWindow(nullptr, screenX, screenY, 1000, 700);
    EXPECT_EQ(none.x, 125);
    EXPECT_EQ(none.y, 87);
    EXPECT_EQ(none.cx, 666);
    EXPECT_EQ(none.cy, 175);
}

}  // namespace
