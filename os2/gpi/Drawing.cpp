// Lines, boxes, single pixels and areas. Lines are one pixel wide and
// include both end points; boxes include both corners; areas are filled
// through a cairo mask with the PS's fill rule.
#include "os2/gpi/PresentationSpace.h"
#include <cairo.h>
#include <climits>
#include <cmath>
#include <cstdlib>

using namespace os2;
using namespace os2::gpi;

namespace {

// Which pixels along a line are set, one bit per pixel from the top bit.
uint16_t LinePattern(LONG lineType) {
    // In 0xF0F0 four pixels are set and four skipped, twice in sixteen. Two results have a special
    // meaning in DrawLine: 0 draws nothing, and 0xFFFF allows the rectangle shortcut. Unlisted
    // types are solid.
    switch (lineType) {
    case LINETYPE_DOT: return 0xAAAA;
    case LINETYPE_SHORTDASH: return 0xF0F0;
    case LINETYPE_DASHDOT: return 0xFF18;
    case LINETYPE_DOUBLEDOT: return 0xA0A0;
    case LINETYPE_LONGDASH: return 0xFFF0;
    case LINETYPE_DASHDOUBLEDOT: return 0xFF24;
    case LINETYPE_INVISIBLE: return 0x0000;
    case LINETYPE_ALTERNATE: return 0xAAAA;
    default: return 0xFFFF;
    }
}

// Cuts a line to a box (Liang-Barsky), so that far-off end points cost
// nothing; false when no part of it is inside.
bool ClipLine(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX, double maxY) {
    // t0 and t1 bound the part of the line that is kept, 0 being its start and 1 its end. Each
    // edge gives the condition p * t <= q. A line from x 0 to 10 with minX 5 has p -10 and q -5,
    // so t0 becomes 0.5. The end points are changed only on success.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so it is either wholly outside or not limited by
        // it. This also avoids dividing by zero, and covers a line of no length.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // The start is copied because x0 and y0 are overwritten before the new end is worked out from
    // them.
    double sx = x0, sy = y0;
    x0 = sx + t0 * dx; y0 = sy + t0 * dy;
    x1 = sx + t1 * dx; y1 = sy + t1 * dy;
    return true;
}

void DrawLine(PresentationSpace& ps, POINTL from, POINTL to) {
    if (!ps.CanDraw()) return;
    uint16_t pattern = LinePattern(ps.attrs.lineType);
    if (pattern == 0) return;
    uint32_t rgb = ForegroundRGB(ps);
    LONG mix = EffectiveMix(ps);
    const auto& clip = ps.Clip();
    // PM counts y upwards and the surface counts rows downwards: with no origin offset, y 0 on a
    // surface 768 high is row 767. The sums are in double so that extreme coordinates cannot
    // overflow.
    double fx0 = double(from.x) + ps.origin.x, fy0 = double(ps.surface->height - 1) - (double(from.y) + ps.origin.y);
    double fx1 = double(to.x) + ps.origin.x, fy1 = double(ps.surface->height - 1) - (double(to.y) + ps.origin.y);
    double startX = fx0, startY = fy0;
    // The box reaches one pixel beyond the surface on every side, so a cut end lies just outside
    // the visible pixels.
    if (!ClipLine(fx0, fy0, fx1, fy1, -1, -1, ps.surface->width, ps.surface->height)) return;
    int x0 = int(std::lround(fx0)), y0 = int(std::lround(fy0)), x1 = int(std::lround(fx1)), y1 = int(std::lround(fy1));
    // The pattern keeps its phase from the line's real start.
    unsigned phase = unsigned(std::max(std::fabs(fx0 - startX), std::fabs(fy0 - startY)));
    // The far edges of a DeviceRect are exclusive, hence the + 1 to take in both end points. A
    // solid line of a single point comes here too.
    if (pattern == 0xFFFF && (x0 == x1 || y0 == y1)) {
        DeviceRect r{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
        FillDeviceRect(*ps.surface, clip, r, rgb, mix);
        return;
    }
    // Bresenham's method for all directions: dy is kept negative, and err weighs the x steps
    // against the y steps.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The steps start from the pixels cut away along the longer axis. A horizontal line starting
    // at -101 is cut at -1, so step is 100 and the first bit tested is 100 & 15 = 4.
    for (unsigned step = phase;; ++step) {
        if (pattern & (0x8000u >> (step & 15))) SetDevicePixel(*ps.surface, clip, x0, y0, rgb, mix);
        // Testing after the pixel is drawn includes the end point and gives a line of no length
        // one pixel.
        if (x0 == x1 && y0 == y1) break;
        // Both tests use this one value from before err changes; when both hold, the step is
        // diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void AddToArea(PresentationSpace& ps, POINTL point) {
    // With no GpiMove since GpiBeginArea, the figure starts at the current position. GpiLine
    // therefore calls this before it moves the position.
    if (ps.figures.empty()) ps.figures.push_back({ps.attrs.position});
    ps.figures.back().push_back(point);
}

void FillBoxInterior(PresentationSpace& ps, const RECTL& inclusive) {
    if (!ps.CanDraw() || ps.attrs.pattern == PATSYM_BLANK || ps.attrs.pattern == PATSYM_NOSHADE) return;
    // The box includes its far corner but the rectangle does not: x from 2 to 5 is four columns,
    // so the right edge becomes 6.
    RECTL r{inclusive.xLeft, inclusive.yBottom, inclusive.xRight + 1, inclusive.yTop + 1};
    DeviceRect d = ps.ToDevice(r);
    // Halftone is the only pattern drawn as such here; the remaining ones fill solid.
    if (ps.attrs.pattern == PATSYM_HALFTONE)
        FillDeviceRectHalftone(*ps.surface, ps.Clip(), d, ForegroundRGB(ps), EffectiveMix(ps));
    else
        FillDeviceRect(*ps.surface, ps.Clip(), d, ForegroundRGB(ps), EffectiveMix(ps));
}

void FillFigures(PresentationSpace& ps) {
    if (!ps.CanDraw() || ps.figures.empty()) return;
    // The extremes are reversed so that the first point replaces all four.
    LONG minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (const auto& figure : ps.figures)
        for (const auto& p : figure) {
            minX = std::min(minX, p.x); maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y); maxY = std::max(maxY, p.y);
        }
    // The mask covers the figures' box cut to the surface.
    DeviceRect box = ps.ToDevice({minX, minY, maxX + 1, maxY + 1}).Intersect({0, 0, ps.surface->width, ps.surface->height});
    // Nothing is visible, and the outline lies in the same box, so it can be skipped as well.
    if (box.Empty()) return;
    int w = box.x1 - box.x0, h = box.y1 - box.y0;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // Without antialiasing a mask pixel is either in or out, which suits mixes that work on whole
    // pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, (ps.areaOptions & BA_WINDING) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& figure : ps.figures) {
        bool first = true;
        for (const auto& p : figure) {
            // Corners are placed at pixel centres, relative to the mask: device x 12 in a box
            // starting at 10 becomes 2.5.
            double x = ps.DeviceX(p.x) - box.x0 + 0.5, y = ps.DeviceY(p.y) - box.y0 + 0.5;
            if (first) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
            first = false;
        }
        // A figure the program left open is closed back to its first point.
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(mask);
    MaskView view{cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask)};
    DrawMask(*ps.surface, ps.Clip(), view, box.x0, box.y0, ForegroundRGB(ps), EffectiveMix(ps));
    // The view points into the mask's own pixels, so the mask has to last until DrawMask is done.
    cairo_surface_destroy(mask);
    // Boundary pixels belong to the area, as on PM.
    for (const auto& figure : ps.figures)
        for (size_t i = 0; i < figure.size(); ++i) DrawLine(ps, figure[i], figure[(i + 1) % figure.size()]);
}

}  // namespace

extern "C" {

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint) {
    PsLock ps(hps);
    if (!ps || !pptlPoint) return FALSE;
    ps->attrs.position = *pptlPoint;
    // Inside an area every move begins a new figure, which is how one area comes to hold several
    // outlines.
    if (ps->inArea) ps->figures.push_back({*pptlPoint});
    return TRUE;
}

BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint) { return GpiMove(hps, pptlPoint); }

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
    PsLock ps(hps);
    if (!ps || !pptlPoint) return FALSE;
    *pptlPoint = ps->attrs.position;
    return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint) {
    PsLock ps(hps);
    if (!ps || !pptlEndPoint) return GPI_ERROR;
    if (ps->inArea) AddToArea(*ps, *pptlEndPoint);
    else DrawLine(*ps, ps->attrs.position, *pptlEndPoint);
    // The position moves even when there is no surface to draw on or the line is only collected
    // for an area.
    ps->attrs.position = *pptlEndPoint;
    return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
    if (lCount < 0 || (lCount > 0 && !aptlPoints)) return GPI_ERROR;
    // GpiLine locks the PS for each segment and moves the position, so each segment starts where
    // the last one ended. No points at all is a success that leaves the position alone.
    for (LONG i = 0; i < lCount; ++i)
        if (GpiLine(hps, &aptlPoints[i]) == GPI_ERROR) return GPI_ERROR;
    return GPI_OK;
}

LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG, LONG) {
    PsLock ps(hps);
    if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
    POINTL a = ps->attrs.position, b = *pptlPoint;
    // The corners may be given in any order. The current position is not moved by a box.
    RECTL box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (ps->inArea) {
        // In an area the box is only collected as a figure, whatever lControl asks for; GpiEndArea
        // fills it.
        ps->figures.push_back({{box.xLeft, box.yBottom}, {box.xRight, box.yBottom}, {box.xRight, box.yTop}, {box.xLeft, box.yTop}});
        return GPI_OK;
    }
    // The interior goes first so that the outline is drawn over it.
    if (lControl & DRO_FILL) FillBoxInterior(*ps, box);
    if (lControl & DRO_OUTLINE) {
        POINTL corners[4] = {{box.xLeft, box.yBottom}, {box.xRight, box.yBottom}, {box.xRight, box.yTop}, {box.xLeft, box.yTop}};
        for (int i = 0; i < 4; ++i) DrawLine(*ps, corners[i], corners[(i + 1) % 4]);
    }
    return GPI_OK;
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint) {
    PsLock ps(hps);
    if (!ps || !pptlPoint) return GPI_ERROR;
    if (ps->CanDraw())
        SetDevicePixel(*ps->surface, ps->Clip(), ps->DeviceX(pptlPoint->x), ps->DeviceY(pptlPoint->y), ForegroundRGB(*ps), EffectiveMix(*ps));
    return GPI_OK;
}

LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
    PsLock ps(hps);
    if (!ps || !pptlPoint || !ps->CanDraw()) return CLR_ERROR;
    int x = ps->DeviceX(pptlPoint->x), y = ps->DeviceY(pptlPoint->y);
    // The pixel is read straight from the surface, with no clip to keep it in bounds.
    if (x < 0 || y < 0 || x >= ps->surface->width || y >= ps->surface->height) return CLR_ERROR;
    // In index mode this is the nearest table entry, so a colour outside the table does not come
    // back exactly.
    return ps->attrs.colors.IndexOf(ps->surface->At(x, y) & 0xFFFFFF);
}

BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions) {
    PsLock ps(hps);
    // Areas do not nest; a second begin fails and leaves the open one as it was.
    if (!ps || ps->inArea) return FALSE;
    ps->inArea = true;
    ps->areaOptions = flOptions;
    ps->figures.clear();
    return TRUE;
}

LONG APIENTRY GpiEndArea(HPS hps) {
    PsLock ps(hps);
    if (!ps || !ps->inArea) return GPI_ERROR;
    ps->inArea = false;
    // The colour and mix are those in force now, not those at GpiBeginArea; only the fill rule was
    // fixed there.
    FillFigures(*ps);
    ps->figures.clear();
    return GPI_OK;
}

}  // extern "C"
