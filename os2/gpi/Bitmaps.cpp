// Bitmaps: creation, their bits, setting them into memory PSs, bit block
// transfers with raster operations, and WinDrawBitmap.
#include "os2/gpi/Bitmap.h"
#include "os2/gpi/PresentationSpace.h"
#include "os2/internal/BitmapAccess.h"
#include <cstring>
#include <new>

using namespace os2;
using namespace os2::gpi;

namespace os2::gpi {

// Keeps bitmaps in one process-wide handle table and moves pixels between callers' packed bits,
// bitmaps and PSs. Surfaces hold 32-bit pixels with the top row first, while PM coordinates and
// packed bits start at the bottom, so each path between them turns rows over. Incoming bits pass
// through ReadHeader, ReadPalette and WriteRows; drawing works out device rectangles and ends in
// Blit, which applies the raster operation to each pixel. GpiSetBitmap makes a memory PS draw
// straight into a bitmap's surface, and selectedIn keeps that bitmap from a second PS and from
// deletion meanwhile.
HandleTable<Bitmap>& Bitmaps() {
    static HandleTable<Bitmap> table(0x40000001u);
    return table;
}

}  // namespace os2::gpi

namespace {

const ULONG kMaxSide = 16384;
// Tested besides the side limit: 16384 by 4096 is exactly this many pixels and passes, while 16384
// by 4097 does not, though both sides are allowed.
const uint64_t kMaxPixels = 64u << 20;  // 256 MB of pixels at most per bitmap

// The fields of either header form: the 12-byte BITMAPINFOHEADER or the
// longer BITMAPINFOHEADER2 (of which cbFix says how much is there).
struct HeaderFields {
    ULONG cx = 0, cy = 0, bitCount = 0, colorsUsed = 0, size = 0;
    // Tells ReadPalette the size of a palette entry: 3 bytes after the old header, 4 after the
    // longer one.
    bool oldForm = false;
};

bool ReadHeader(const void* header, HeaderFields* out) {
    if (!header) return false;
    ULONG cbFix;
    std::memcpy(&cbFix, header, 4);
    // Tested before the lower bound of 16 below, which would refuse the 12-byte form.
    if (cbFix == sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, header, sizeof h);
        *out = {h.cx, h.cy, h.cBitCount, 0, cbFix, true};
        return true;
    }
    // 16 bytes reach just to the end of cBitCount, the last field that is required.
    if (cbFix < 16 || cbFix > sizeof(BITMAPINFOHEADER2)) return false;
    BITMAPINFOHEADER2 h{};
    // Only the bytes the caller vouches for are read; the fields beyond cbFix stay zero.
    std::memcpy(&h, header, cbFix);
    *out = {h.cx, h.cy, h.cBitCount, cbFix > offsetof(BITMAPINFOHEADER2, cclrUsed) ? h.cclrUsed : 0, cbFix, false};
    return true;
}

bool SupportedBitCount(ULONG bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }
// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32 = 8
// words, 32 bytes.
size_t RowBytes(ULONG cx, ULONG bits) { return ((size_t(cx) * bits + 31) / 32) * 4; }

// The palette that follows a header, as 0xRRGGBB values.
std::vector<uint32_t> ReadPalette(const void* info, const HeaderFields& h) {
    std::vector<uint32_t> palette;
    if (h.bitCount > 8) return palette;
    // A count of zero means the full palette, 16 entries for 4 bits. When the header names fewer,
    // WriteRows paints pixels with a higher index black.
    size_t entries = h.colorsUsed ? h.colorsUsed : size_t(1) << h.bitCount;
    const auto* bytes = static_cast<const uint8_t*>(info) + h.size;
    size_t step = h.oldForm ? 3 : 4;
    for (size_t i = 0; i < entries; ++i) {
        // Entries are stored blue, green, red: the bytes 10 20 30 (hex) become 0x302010.
        const uint8_t* e = bytes + i * step;
        palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
    return palette;
}

// Writes rows of packed bits (bottom row first) into a surface.
void WriteRows(Surface& s, LONG scanStart, LONG scans, const uint8_t* bits, const HeaderFields& h, const std::vector<uint32_t>& palette) {
    // The row length follows from h.cx, which the callers set to the bitmap's width before they
    // come here.
    size_t rowBytes = RowBytes(h.cx, h.bitCount);
    for (LONG i = 0; i < scans; ++i) {
        LONG scan = scanStart + i;
        // A row outside the surface is skipped but still uses up its place in `bits`, as `row` is
        // counted from i.
        if (scan < 0 || scan >= s.height) continue;
        const uint8_t* row = bits + size_t(i) * rowBytes;
        // Scan 0 is the bottom row: in a surface 10 high it lands in row 9.
        uint32_t* out = &s.pixels[size_t(s.height - 1 - scan) * s.width];
        for (ULONG x = 0; x < h.cx && int(x) < s.width; ++x) {
            uint32_t rgb;
            switch (h.bitCount) {
            // The highest bit is the leftmost pixel: x = 10 is in byte 1, shifted down by 5.
            case 1: rgb = palette.size() > 1 ? palette[(row[x / 8] >> (7 - x % 8)) & 1] : 0; break;
            // The high half comes first: 0x3A gives index 3 for an even x and 10 for the odd one
            // after it.
            case 4: { size_t idx = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; rgb = idx < palette.size() ? palette[idx] : 0; break; }
            case 8: rgb = row[x] < palette.size() ? palette[row[x]] : 0; break;
            case 24: rgb = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
            default: rgb = uint32_t(row[4 * x + 2]) << 16 | uint32_t(row[4 * x + 1]) << 8 | row[4 * x]; break;
            }
            // Opaque, because Blit blends any source pixel whose alpha is below 255.
            out[x] = 0xFF000000u | rgb;
        }
    }
}

// The result of a raster operation: bit k of the rop, k = P*4 + S*2 + D.
inline uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    // Shortcuts for common operations, with the same low 24 bits as the loop below. The top byte
    // may hold anything (~d sets it), so Blit masks it off.
    switch (rop) {
    case ROP_SRCCOPY: return s;
    case ROP_PATCOPY: return p;
    case ROP_ZERO: return 0;
    case ROP_ONE: return 0xFFFFFF;
    case ROP_DSTINVERT: return ~d;
    case ROP_SRCINVERT: return s ^ d;
    case ROP_SRCAND: return s & d;
    case ROP_SRCPAINT: return s | d;
    default: break;
    }
    uint32_t out = 0;
    // Each set bit adds the pixels whose P, S and D bits spell k. ROP_NOTSRCCOPY (0x33) has bits
    // 0, 1, 4 and 5, just those with S = 0, and so yields ~s.
    for (int k = 0; k < 8; ++k) {
        if (!(rop & (1u << k))) continue;
        out |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return out;
}

// Compares the results for S = 1 with those for S = 0 at equal P and D. ROP_SRCCOPY (0xCC) gives
// 0x33 against 0, so it needs a source; ROP_PATCOPY (0xF0) gives 0x30 on both sides and needs
// none.
bool RopUsesSource(LONG rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// Copies source pixels (stretched by nearest neighbour) into the target
// rectangle through the target's clip. Source alpha below 255 blends.
void Blit(PresentationSpace& target, const Surface* source, DeviceRect dst, DeviceRect src, LONG rop, uint32_t pattern, bool halftone = false) {
    // An empty target must leave here: its width and height are divisors below.
    if (!target.CanDraw() || dst.Empty()) return;
    Surface copy;
    // Without the copy, a move down or to the right would read back pixels this loop has already
    // written.
    if (source == target.surface) { copy = *source; source = &copy; }  // overlapping moves
    int dw = dst.x1 - dst.x0, dh = dst.y1 - dst.y0;
    int sw = src.x1 - src.x0, sh = src.y1 - src.y0;
    DeviceRect bounds{0, 0, target.surface->width, target.surface->height};
    for (const auto& c : target.Clip()) {
        DeviceRect r = dst.Intersect(c).Intersect(bounds);
        for (int y = r.y0; y < r.y1; ++y) {
            uint32_t* out = &target.surface->pixels[size_t(y) * target.surface->width];
            // Counted from dst rather than the clipped r, so clipping does not shift the picture.
            // Stretching 2 rows to 4 takes source rows 0, 0, 1, 1. The product is 64-bit so that
            // large sizes do not overflow.
            int sy = source ? src.y0 + int((long long)(y - dst.y0) * sh / dh) : 0;
            for (int x = r.x0; x < r.x1; ++x) {
                // Leaves every second pixel of the target as it was, in a chequered pattern fixed
                // to the surface, not to the rectangle.
                if (halftone && ((x + y) & 1)) continue;
                uint32_t s = 0, alpha = 255;
                if (source) {
                    int sx = src.x0 + int((long long)(x - dst.x0) * sw / dw);
                    // Where the source rectangle reaches beyond its surface, the target keeps its
                    // pixels.
                    if (sx < 0 || sy < 0 || sx >= source->width || sy >= source->height) continue;
                    uint32_t pixel = source->pixels[size_t(sy) * source->width + sx];
                    s = pixel & 0xFFFFFF;
                    alpha = pixel >> 24;
                    if (alpha == 0 && rop == ROP_SRCCOPY) continue;
                }
                uint32_t value = 0xFF000000u | (Rop3(uint32_t(rop), pattern, s, out[x]) & 0xFFFFFF);
                // The source's alpha weighs the finished result of the operation against the old
                // pixel. Without a source alpha is 255, so the result is stored as it is.
                out[x] = alpha == 255 ? value : BlendPixel(out[x], value, alpha);
            }
        }
    }
}

// For a surface 100 high, y from 10 to 30 becomes rows 70 to 90.
DeviceRect SourceRect(const Surface& s, LONG x0, LONG y0, LONG x1, LONG y1) {
    // PM coordinates of the source (y up) to its top-down rows.
    return {int(x0), int(s.height - y1), int(x1), int(s.height - y0)};
}

LONG DoBitBlt(PresentationSpace& target, const Surface* source, LONG count, const POINTL* p, LONG rop) {
    // The two target points may be any opposite corners, so they are put in order first.
    RECTL t{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    DeviceRect dst = target.ToDevice(t);
    DeviceRect src{};
    if (source) {
        LONG w = t.xRight - t.xLeft, h = t.yTop - t.yBottom;
        // Four points give the source a size of its own, which Blit stretches to the target; three
        // give only its lower left corner, and the target's size is used.
        if (count >= 4) src = SourceRect(*source, std::min(p[2].x, p[3].x), std::min(p[2].y, p[3].y), std::max(p[2].x, p[3].x), std::max(p[2].y, p[3].y));
        else src = SourceRect(*source, p[2].x, p[2].y, p[2].x + w, p[2].y + h);
        if (src.Empty()) return GPI_OK;
    }
    Blit(target, source, dst, src, rop, ForegroundRGB(target));
    return GPI_OK;
}

}  // namespace

namespace os2 {

// Takes the pixels over with their alpha, so unlike bitmaps filled by WriteRows these can be
// partly transparent when drawn.
HBITMAP CreateBitmapFromSurface(Surface pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return NULLHANDLE;
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->surface = std::move(pixels);
    bitmap->bitCount = 32;
    return Bitmaps().Add(bitmap);
}

bool CopyBitmapPixels(HBITMAP hbm, Surface* out) {
    auto bitmap = Bitmaps().Find(hbm);
    if (!bitmap || !out) return false;
    *out = bitmap->surface;
    return true;
}

}  // namespace os2

extern "C" {

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData, PBITMAPINFO2 pbmiInfoTable) {
    HeaderFields h;
    if (!PresentationSpaces().Find(hps) || !ReadHeader(pbmpNew, &h)) return GPI_ERROR;
    if (h.cx == 0 || h.cy == 0 || h.cx > kMaxSide || h.cy > kMaxSide || uint64_t(h.cx) * h.cy > kMaxPixels) return GPI_ERROR;
    // A bit count of zero is let through and recorded as 24 below.
    if (h.bitCount && !SupportedBitCount(h.bitCount)) return GPI_ERROR;
    auto bitmap = std::make_shared<Bitmap>();
    // Callers expect an error value, so the exception must not leave this C function.
    try {
        bitmap->surface.Resize(int(h.cx), int(h.cy), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        return GPI_ERROR;
    }
    bitmap->bitCount = USHORT(h.bitCount ? h.bitCount : 24);
    if (flOptions & CBM_INIT) {
        HeaderFields info;
        if (!pbInitData || !ReadHeader(pbmiInfoTable, &info) || !SupportedBitCount(info.bitCount)) return GPI_ERROR;
        // The row length comes from the new bitmap's width, whatever width the info header states.
        info.cx = h.cx;
        WriteRows(bitmap->surface, 0, LONG(h.cy), pbInitData, info, ReadPalette(pbmiInfoTable, info));
    }
    return Bitmaps().Add(bitmap);
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm) {
    auto bitmap = Bitmaps().Find(hbm);
    // A memory PS that has the bitmap set draws through a plain pointer into its surface, so it
    // must be taken out first.
    if (!bitmap || bitmap->selectedIn.load()) return FALSE;
    Bitmaps().Remove(hbm);
    return TRUE;
}

HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm) {
    PsLock ps(hps);
    if (!ps || ps->windowPS) return HBM_ERROR;
    auto dc = DeviceContexts().Find(ps->dc);
    if (!dc || dc->type != OD_MEMORY) return HBM_ERROR;
    std::shared_ptr<Bitmap> bitmap;
    if (hbm) {
        bitmap = Bitmaps().Find(hbm);
        if (!bitmap) return HBM_ERROR;
        HPS expected = 0;
        // Claims the bitmap in one step, as two PSs may try at once under different locks. On
        // failure `expected` holds the present owner; setting a bitmap again into its own PS is
        // fine.
        if (!bitmap->selectedIn.compare_exchange_strong(expected, hps) && expected != hps) return HBM_ERROR;
    }
    HBITMAP previous = ps->bitmapHandle;
    // The old bitmap is released only after the new one is claimed, so a refused call changes
    // nothing. The comparison keeps a bitmap set again from losing its claim.
    if (ps->bitmap && ps->bitmap != bitmap) ps->bitmap->selectedIn = 0;
    ps->bitmap = bitmap;
    ps->bitmapHandle = hbm;
    // A plain pointer, kept valid by the shared ps->bitmap set above. Without a bitmap the PS has
    // no surface.
    ps->surface = bitmap ? &bitmap->surface : nullptr;
    ps->origin = {0, 0};
    ps->InvalidateClip();
    return previous;
}

BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
    auto bitmap = Bitmaps().Find(hbm);
    if (!bitmap || !pbmpData) return FALSE;
    pbmpData->cbFix = sizeof(BITMAPINFOHEADER);
    pbmpData->cx = USHORT(bitmap->surface.width);
    pbmpData->cy = USHORT(bitmap->surface.height);
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = bitmap->bitCount;
    return TRUE;
}

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
    auto bitmap = Bitmaps().Find(hbm);
    if (!bitmap || !pbmpData || pbmpData->cbFix < 16 || pbmpData->cbFix > sizeof(BITMAPINFOHEADER2)) return FALSE;
    BITMAPINFOHEADER2 h{};
    h.cbFix = pbmpData->cbFix;
    h.cx = ULONG(bitmap->surface.width);
    h.cy = ULONG(bitmap->surface.height);
    h.cPlanes = 1;
    h.cBitCount = bitmap->bitCount;
    // Copies no more than the caller has room for: with cbFix 16 the header ends after cBitCount.
    std::memcpy(pbmpData, &h, h.cbFix);
    return TRUE;
}

LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable) {
    PsLock ps(hps);
    HeaderFields info;
    if (!ps || !ps->bitmap || !pbBuffer || lScanStart < 0 || lScans < 0 || !ReadHeader(pbmiInfoTable, &info) || !SupportedBitCount(info.bitCount)) return GPI_ALTERROR;
    Surface& s = ps->bitmap->surface;
    // Rows beyond the top are cut off and the return value tells how many were set: height 100,
    // start 90 and 20 scans give 10.
    lScans = std::min<LONG>(lScans, s.height - lScanStart);
    if (lScans <= 0) return 0;
    info.cx = ULONG(s.width);
    WriteRows(s, lScanStart, lScans, pbBuffer, info, ReadPalette(pbmiInfoTable, info));
    return lScans;
}

LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable) {
    PsLock ps(hps);
    HeaderFields info;
    if (!ps || !ps->bitmap || !pbBuffer || lScanStart < 0 || lScans < 0 || !ReadHeader(pbmiInfoTable, &info)) return GPI_ALTERROR;
    if (info.bitCount != 24 && info.bitCount != 32) return GPI_ALTERROR;
    const Surface& s = ps->bitmap->surface;
    lScans = std::min<LONG>(lScans, s.height - lScanStart);
    if (lScans <= 0) return 0;
    size_t rowBytes = RowBytes(ULONG(s.width), info.bitCount);
    for (LONG i = 0; i < lScans; ++i) {
        uint8_t* row = pbBuffer + size_t(i) * rowBytes;
        // Clears the padding at the row's end and the fourth byte of 32-bit pixels, which the loop
        // does not write.
        std::memset(row, 0, rowBytes);
        const uint32_t* in = &s.pixels[size_t(s.height - 1 - (lScanStart + i)) * s.width];
        for (int x = 0; x < s.width; ++x) {
            uint8_t* px = row + size_t(x) * (info.bitCount / 8);
            px[0] = uint8_t(in[x]);
            px[1] = uint8_t(in[x] >> 8);
            px[2] = uint8_t(in[x] >> 16);
        }
    }
    return lScans;
}

LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
    if (!aptlPoints || lCount < 2 || lCount > 4 || lRop < 0 || lRop > 0xFF) return GPI_ERROR;
    bool usesSource = RopUsesSource(lRop);
    if (usesSource && lCount < 3) return GPI_ERROR;
    // A rop without a source never looks at hpsSource, so that handle may be anything.
    if (hpsSource == hpsTarget || !usesSource) {
        PsLock target(hpsTarget);
        if (!target) return GPI_ERROR;
        if (!usesSource) return DoBitBlt(*target, nullptr, lCount, aptlPoints, lRop);
        Surface* same = target->surface;
        if (!same) return GPI_OK;
        // Source points are in the same PS's coordinates.
        POINTL p[4];
        std::memcpy(p, aptlPoints, sizeof(POINTL) * size_t(lCount));
        // SourceRect counts from the surface's own corner, so the PS's origin is added, in a copy
        // that leaves the caller's array alone. The target points go through ToDevice instead.
        for (LONG i = 2; i < lCount; ++i) { p[i].x += target->origin.x; p[i].y += target->origin.y; }
        return DoBitBlt(*target, same, lCount, p, lRop);
    }
    // Two PSs: lock them one after the other with the source's pixels copied
    // out, so that no two PS locks are ever held together.
    Surface source;
    POINTL p[4];
    std::memcpy(p, aptlPoints, sizeof(POINTL) * size_t(lCount));
    {
        PsLock src(hpsSource);
        if (!src) return GPI_ERROR;
        if (!src->surface) return GPI_OK;
        // The whole surface is copied, as the source PS may change once its lock is released at
        // the end of this block.
        source = *src->surface;
        for (LONG i = 2; i < lCount; ++i) { p[i].x += src->origin.x; p[i].y += src->origin.y; }
    }
    PsLock target(hpsTarget);
    if (!target) return GPI_ERROR;
    return DoBitBlt(*target, &source, lCount, p, lRop);
}

LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG) {
    auto bitmap = Bitmaps().Find(hbmSource);
    PsLock target(hpsTarget);
    if (!target || !bitmap || !aptlPoints || lCount < 3 || lCount > 4 || lRop < 0 || lRop > 0xFF) return GPI_ERROR;
    // Source points are the bitmap's own coordinates, so no origin is added. If the bitmap is the
    // one set in the target, Blit works from a copy.
    return DoBitBlt(*target, &bitmap->surface, lCount, aptlPoints, lRop);
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack, ULONG fl) {
    auto bitmap = Bitmaps().Find(hbm);
    PsLock ps(hpsDst);
    if (!ps || !bitmap || !pptlDst) return FALSE;
    const Surface& s = bitmap->surface;
    RECTL src = pwrcSrc ? *pwrcSrc : RECTL{0, 0, s.width, s.height};
    RECTL dst;
    // With DBM_STRETCH the caller passes a whole RECTL through the point pointer; otherwise only a
    // corner is read and the source's size is kept.
    if (fl & DBM_STRETCH) dst = *reinterpret_cast<PRECTL>(pptlDst);
    else dst = {pptlDst->x, pptlDst->y, pptlDst->x + (src.xRight - src.xLeft), pptlDst->y + (src.yTop - src.yBottom)};
    (void)clrFore;
    (void)clrBack;
    LONG rop = (fl & DBM_INVERT) ? ROP_NOTSRCCOPY : ROP_SRCCOPY;
    // The pattern is 0 because neither of the two operations uses it.
    Blit(*ps, &s, ps->ToDevice(dst), SourceRect(s, src.xLeft, src.yBottom, src.xRight, src.yTop), rop, 0, fl & DBM_HALFTONE);
    return TRUE;
}

}  // extern "C"
