// Icon data read within its bounds: both info header forms, colour icons,
// bitmap arrays of 32 and 40 pixels, chains that loop, offsets outside.
#include "tests/fileinfo/ea/IconData.h"
#include "fileinfo/ea/IconImage.h"
#include <gtest/gtest.h>

using namespace tw::ea;
using namespace eatest;

namespace {

TEST(IconImage, SingleIconsOfBothHeaderForms) {
    for (bool longForm : {false, true}) {
        Bytes icon = MonoIcon(32, longForm);
        auto images = IconImages(icon.data(), icon.size());
        ASSERT_EQ(images.size(), 1u) << longForm;
        EXPECT_EQ(images[0].type, kIconMono);
        EXPECT_EQ(images[0].mask.cbFix, longForm ? 64u : 12u);
        EXPECT_EQ(images[0].mask.cx, 32u);
        EXPECT_EQ(images[0].mask.cy, 64u);
        EXPECT_EQ(images[0].mask.paletteBytes, longForm ? 8u : 6u);
        EXPECT_EQ(images[0].mask.bitsBytes, 4u * 64);
        EXPECT_FALSE(images[0].hasColor);
        EXPECT_EQ(ChooseIconImage(images, 40), 0);  // the one there is
    }
}

TEST(IconImage, ColourIconsAndTheirMonochromeColourImage) {
    Bytes color = ColorIcon(32, 4);
    auto images = IconImages(color.data(), color.size());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].hasColor);
    EXPECT_EQ(images[0].color.bitCount, 4);
    EXPECT_EQ(images[0].color.cy, 32u);
    // A colour image of 1 bit per pixel: the icon shows from its mask alone.
    Bytes mono = ColorIcon(32, 1);
    images = IconImages(mono.data(), mono.size());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(images[0].hasColor);
}

TEST(IconImage, ArraysChooseByWidthInThreePasses) {
    Bytes any = IconArray({{32, 0, 0}, {40, 0, 0}});
    auto images = IconImages(any.data(), any.size());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[ChooseIconImage(images, 40)].mask.cx, 40u);
    EXPECT_EQ(images[ChooseIconImage(images, 32)].mask.cx, 32u);
    EXPECT_EQ(ChooseIconImage(images, 16), 0);  // no width matches: the first
    // An image meant for a 40-pixel display wins over one for any display.
    Bytes meant = IconArray({{40, 0, 0}, {40, 40, 40}});
    images = IconImages(meant.data(), meant.size());
    EXPECT_EQ(ChooseIconImage(images, 40), 1);
    EXPECT_EQ(ChooseIconImage({}, 32), -1);
}

TEST(IconImage, BadDataGivesNoImageAndLoopsEnd) {
    // A chain whose last header points back to the first ends there.
    Bytes looped = IconArray({{32, 0, 0}, {40, 0, 0}}, 14);
    EXPECT_EQ(IconImages(looped.data(), looped.size()).size(), 2u);
    Bytes self = IconArray({{32, 0, 0}}, 0);
    self[6] = 0;  // next offset 0: the last header
    EXPECT_EQ(IconImages(self.data(), self.size()).size(), 1u);
    // Bits outside the data, a cut data block, an unknown header size, a bad type.
    Bytes far = MonoIcon(32);
    far[10] = 0xFF;
    far[11] = 0xFF;
    EXPECT_TRUE(IconImages(far.data(), far.size()).empty());
    Bytes cut = MonoIcon(32);
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(IconImages(cut.data(), cut.size()).empty());
    Bytes odd = MonoIcon(32);
    odd[14] = 40;
    EXPECT_TRUE(IconImages(odd.data(), odd.size()).empty());
    Bytes text = Value().S("not an icon at all, just some text");
    EXPECT_TRUE(IconImages(text.data(), text.size()).empty());
    EXPECT_TRUE(IconImages(text.data(), 1).empty());
    EXPECT_TRUE(IconImages(nullptr, 100).empty());
    // A huge width in the long form is refused before any size is worked out.
    Bytes wide = MonoIcon(32, true);
    wide[14 + 4 + 3] = 0x7F;
    EXPECT_TRUE(IconImages(wide.data(), wide.size()).empty());
}

}  // namespace
