// Icon data read within its bounds.
#include "fileinfo/ea/IconImage.h"
#include "fileinfo/ea/EaWords.h"

namespace tw::ea {
namespace {

// Finds the images in icon data and describes them by offsets and sizes, without copying pixels.
// IconImages takes the single image or follows the array chain and calls ReadIconImage for each
// file header, which has ReadBitmap check the mask and, for colour types, the colour bitmap. The
// offsets count from the start of the data, so a result is of use only together with the same
// bytes. ChooseIconImage then picks an index from that list.
constexpr ULONG kMaxSide = 1024;  // larger than any icon a display shows

// Written as a subtraction because at + n could wrap around; the first test keeps size - at from
// doing so.
bool Inside(size_t size, size_t at, size_t n) { return at <= size && n <= size - at; }

// Rows are padded to 4 bytes: 20 pixels of 4 bits are 80 bits, so 3 units of 32 bits, 12 bytes.
size_t RowBytes(ULONG cx, ULONG bits) { return ((size_t(cx) * bits + 31) / 32) * 4; }

bool KnownImageType(USHORT type) {
    return type == kIconMono || type == kIconColor || type == kPointerMono || type == kPointerColor ||
           type == kBitmapImage;
}

// The bitmap whose file header is at `header`.
bool ReadBitmap(const BYTE* data, size_t size, size_t header, IconBitmap* out) {
    // The 4 extra bytes are the info header's length field, which decides the layout read below.
    if (!Inside(size, header, kFileHeader + 4)) return false;
    IconBitmap b;
    b.infoAt = header + kFileHeader;
    b.cbFix = Long(data + b.infoAt);
    if (b.cbFix == 12) {
        if (!Inside(size, b.infoAt, 12)) return false;
        b.cx = Word(data + b.infoAt + 4);
        b.cy = Word(data + b.infoAt + 6);
        b.bitCount = Word(data + b.infoAt + 10);
    } else if (b.cbFix == 64) {
        if (!Inside(size, b.infoAt, 64)) return false;
        b.cx = Long(data + b.infoAt + 4);
        b.cy = Long(data + b.infoAt + 8);
        b.bitCount = Word(data + b.infoAt + 14);
    } else {
        return false;
    }
    if (b.bitCount != 1 && b.bitCount != 4 && b.bitCount != 8 && b.bitCount != 24) return false;
    // The height may be twice the side limit because a mask holds its AND and XOR parts in one
    // bitmap.
    if (b.cx == 0 || b.cy == 0 || b.cx > kMaxSide || b.cy > 2 * kMaxSide) return false;
    size_t entry = b.cbFix == 12 ? 3 : 4;
    // 4 bits per pixel give 16 entries, 48 or 64 bytes; 24 bits have no table.
    b.paletteBytes = b.bitCount <= 8 ? (size_t(1) << b.bitCount) * entry : 0;
    if (!Inside(size, b.infoAt, b.cbFix + b.paletteBytes)) return false;
    b.bitsAt = Long(data + header + 10);
    b.bitsBytes = RowBytes(b.cx, b.bitCount) * b.cy;
    if (!Inside(size, b.bitsAt, b.bitsBytes)) return false;
    *out = b;
    return true;
}

}  // namespace

bool ReadIconImage(const BYTE* data, size_t size, size_t header, IconImage* out) {
    if (!data || !Inside(size, header, kFileHeader)) return false;
    IconImage image;
    image.header = header;
    image.type = Word(data + header);
    if (!KnownImageType(image.type) || !ReadBitmap(data, size, header, &image.mask)) return false;
    if (image.type == kIconColor || image.type == kPointerColor) {
        // The colour image's header follows the mask's header and colour table.
        size_t next = header + size_t(Long(data + header + 2)) + image.mask.paletteBytes;
        IconBitmap color;
        // The step must go forward. A colour image that cannot be read is left out, and the mask
        // alone still makes a valid image.
        if (next > header && ReadBitmap(data, size, next, &color) && color.bitCount != 1) {
            image.hasColor = true;
            image.color = color;
        }
    }
    *out = image;
    return true;
}

std::vector<IconImage> IconImages(const BYTE* data, size_t size) {
    std::vector<IconImage> images;
    if (!data || size < 2) return images;
    if (Word(data) != kIconArray) {
        IconImage image;
        if (ReadIconImage(data, size, 0, &image)) images.push_back(image);
        return images;
    }
    size_t at = 0;
    while (Inside(size, at, kArrayHeader)) {
        if (Word(data + at) != kIconArray) break;
        IconImage image;
        // An unreadable image is skipped, but the chain goes on behind it.
        if (ReadIconImage(data, size, at + kArrayHeader, &image)) {
            image.displayCx = Word(data + at + 10);
            image.displayCy = Word(data + at + 12);
            images.push_back(image);
        }
        size_t next = Long(data + at + 6);
        if (next == 0 || next <= at) break;  // the last header, or a chain that would not end
        at = next;
    }
    return images;
}

int ChooseIconImage(const std::vector<IconImage>& images, ULONG width) {
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].displayCx == width && images[i].displayCy == width && images[i].mask.cx == width) return int(i);
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].displayCx == 0 && images[i].displayCy == 0 && images[i].mask.cx == width) return int(i);
    // Without a match in width the first image serves, whatever its size.
    return images.empty() ? -1 : 0;
}

}  // namespace tw::ea
