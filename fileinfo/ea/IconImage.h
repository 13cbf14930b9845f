// Icon, pointer and bitmap file images as EAT_ICON values and ".ico" files
// hold them (offsets from the start of the data, little-endian):
//
//   bitmap array "BA" header, 14 bytes: type, ULONG header size, ULONG
//     offset of the next array header (0 for the last), USHORT display
//     width and height the image is meant for (0: any); the image's file
//     header follows it;
//   image file header, 14 bytes: type ("IC", "CI", "PT", "CP", "BM"),
//     ULONG size of this header with its info header, SHORT hot spot x and
//     y, ULONG offset of the image bits; then the info header: 12 bytes
//     (ULONG 12, USHORT width, height, planes, bits per pixel) or 64 bytes
//     (ULONG 64, ULONG width, height, USHORT planes, bits per pixel, ...),
//     and the colour table of 2^bits entries of 3 or 4 bytes.
//
// A colour icon or pointer ("CI", "CP") holds the mask image (twice the
// icon's height: AND mask above the XOR mask) and behind its colour table
// the header of the colour image. Everything read here is checked against
// the data's length: an offset, size or colour table that points outside,
// or a chain of array headers that does not move forward, gives no image.
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <vector>

namespace tw::ea {

constexpr USHORT kIconArray = 0x4142, kIconMono = 0x4349, kIconColor = 0x4943, kPointerMono = 0x5450,
                 kPointerColor = 0x5043, kBitmapImage = 0x4D42;
constexpr size_t kArrayHeader = 14, kFileHeader = 14;

// One bitmap of an image: where its info header, colour table and bits lie.
struct IconBitmap {
    size_t infoAt = 0;      // the info header
    ULONG cbFix = 0;        // 12 or 64
    ULONG cx = 0, cy = 0;
    USHORT bitCount = 0;
    size_t paletteBytes = 0;  // the colour table behind the info header
    size_t bitsAt = 0, bitsBytes = 0;
};

// One image of the data: a single icon, pointer or bitmap, or one of an array.
struct IconImage {
    size_t header = 0;       // the image file header
    USHORT type = 0;
    USHORT displayCx = 0, displayCy = 0;  // of its array header (0 for a single image)
    IconBitmap mask;
    bool hasColor = false;   // a colour image of more than 1 bit per pixel follows
    IconBitmap color;
};

// The image whose file header is at `header`; false when anything of it
// lies outside the data or its info header is of another size.
bool ReadIconImage(const BYTE* data, size_t size, size_t header, IconImage* out);
// Every readable image of the data in order: the one image, or the images
// along an array's chain (ended by offset 0, an offset that does not move
// forward, or an offset outside the data).
std::vector<IconImage> IconImages(const BYTE* data, size_t size);
// The image to show at `width` pixels: of an array, the first whose array
// header asks for width x width and whose bitmap has that width, else the
// first made for any display (0 x 0) with that width, else the first
// image; -1 when there is none.
int ChooseIconImage(const std::vector<IconImage>& images, ULONG width);

}  // namespace tw::ea
