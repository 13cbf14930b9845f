// The multi-line entry field (WC_MLE, "#10"): its window procedure, the
// edits every road into the text goes through, scrolling and painting.
// The messages that only set or query live in MleMessages.cpp; keys and
// the mouse in MleInput.cpp.
#include "os2/dialogs/MleWindow.h"
#include "os2/dialogs/ClipboardText.h"
#include "os2/dialogs/ControlSupport.h"
#include "os2/dialogs/MleFormat.h"
#include "os2/dialogs/PresFont.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pm/controls/ControlPaint.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace os2::dlg {

namespace {

constexpr LONG kMargin = 2;        // pixels between the edge and the text
// Longer ranges are squeezed into this one by ToBar and stretched back by FromBar.
constexpr LONG kScrollMax = 32000; // scroll bar positions are SHORTs

// The table is allocated once and never freed, so it outlives the static destructors that run at
// exit.
WindowStates<MleState>& Mles() {
    static auto* table = new WindowStates<MleState>;
    return *table;
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }

LONG ToBar(size_t v, size_t total) { return total <= size_t(kScrollMax) ? LONG(v) : LONG(double(v) * kScrollMax / double(total)); }
// Inverse of ToBar, and right only with the same total: position 8000 of 64000 gives 16000 again.
// Negative positions become 0 before the conversion to unsigned.
size_t FromBar(LONG pos, size_t total) {
    if (pos <= 0) return 0;
    return total <= size_t(kScrollMax) ? size_t(pos) : size_t(double(pos) * double(total) / kScrollMax);
}

}  // namespace

// Null before WM_CREATE has stored a state and again after WM_DESTROY has removed it.
MleState* FindMle(HWND h) { return Mles().Find(h); }

void NotifyMle(HWND h, USHORT code) { NotifyOwner(h, code); }

// The origin is the lower left corner, so the horizontal bar raises yBottom. Bars count as soon as
// their handle is set. kMargin is not taken off here; callers that place or wrap text subtract it
// themselves.
RECTL MleTextArea(HWND h, const MleState& st) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    if (Style(h) & MLS_BORDER) { r.xLeft += 1; r.yBottom += 1; r.xRight -= 1; r.yTop -= 1; }
    if (st.vscroll) r.xRight -= LONG(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL));
    if (st.hscroll) r.yBottom += LONG(WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL));
    // A window smaller than its border and bars gives an empty rectangle, never an inverted one.
    if (r.xRight < r.xLeft) r.xRight = r.xLeft;
    if (r.yTop < r.yBottom) r.yTop = r.yBottom;
    return r;
}

// Counts whole rows only: a height of 100 with lines of 16 gives 6. The result is at least 1 even
// in a tiny window, which callers rely on when they page or subtract rows.
size_t MleRows(HWND h, const MleState& st) {
    RECTL a = MleTextArea(h, st);
    return size_t(std::max<LONG>(1, (a.yTop - a.yBottom) / std::max<LONG>(1, st.lineHeight)));
}

// Reads the font's sizes and the wrap width into the text's metrics. It starts from a copy of the
// current metrics, so a failed query keeps the old values. The wrap width depends on MleTextArea,
// so the scroll bars must exist before this runs.
void MleMeasure(HWND h, MleState& st) {
    MleMetrics m = st.text.Metrics();
    HPS hps = WinGetPS(h);
    if (hps) {
        bool own = SelectPresFont(h, hps, 1);
        FONTMETRICS fm{};
        if (GpiQueryFontMetrics(hps, sizeof(fm), &fm)) {
            st.lineHeight = std::max<LONG>(1, fm.lMaxBaselineExt);
            st.descender = fm.lMaxDescender;
        }
        LONG widths[256];
        if (GpiQueryWidthTable(hps, 0, 256, widths)) std::copy(widths, widths + 256, m.width.begin());
        // A character set that is still selected can't be deleted, so the default one goes back
        // first.
        if (own) { GpiSetCharSet(hps, 0); GpiDeleteSetId(hps, 1); }
        WinReleasePS(hps);
    }
    RECTL a = MleTextArea(h, st);
    // A wrap width of 0 means that lines are not wrapped.
    m.wrapWidth = st.wrap ? std::max<LONG>(1, a.xRight - a.xLeft - 2 * kMargin) : 0;
    st.text.SetMetrics(m);
}

void MleScrollToCursor(HWND h, MleState& st) {
    size_t line = st.text.LineOf(st.cursor), rows = MleRows(h, st);
    if (line < st.topLine) st.topLine = line;
    if (line >= st.topLine + rows) st.topLine = line - rows + 1;
    if (st.wrap) { st.xOffset = 0; return; }
    RECTL a = MleTextArea(h, st);
    LONG width = std::max<LONG>(1, a.xRight - a.xLeft - 2 * kMargin);
    LONG x = st.text.XOf(st.cursor);
    if (x < st.xOffset) st.xOffset = std::max<LONG>(0, x - width / 4);
    // With a width of 200 and offset 0, a cursor at 500 gives offset 350 and so appears 150 pixels
    // in, leaving a quarter of the width free ahead of it.
    if (x > st.xOffset + width - 1) st.xOffset = x - width * 3 / 4;
}

// Also pulls topLine back when the text has become shorter, so callers must run it before they use
// topLine for drawing or for the cursor.
void MleUpdateScrollBars(HWND h, MleState& st) {
    if (st.refreshOff) return;
    size_t lines = st.text.LineCount(), rows = MleRows(h, st);
    size_t last = lines > rows ? lines - rows : 0;
    st.topLine = std::min(st.topLine, std::max(last, size_t(0)));
    if (st.vscroll) {
        WinSendMsg(st.vscroll, SBM_SETSCROLLBAR, MPFROMSHORT(ToBar(st.topLine, last)), MPFROM2SHORT(0, ToBar(last, last)));
        WinSendMsg(st.vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(ToBar(rows, lines), ToBar(lines, lines)), MPVOID);
    }
    if (st.hscroll) {
        RECTL a = MleTextArea(h, st);
        LONG width = std::max<LONG>(1, a.xRight - a.xLeft);
        // The current view counts as part of the width. Otherwise the offset could lie outside the
        // bar's range once the longest line has been shortened.
        LONG widest = std::max(st.text.WidestLine() + 2 * kMargin, st.xOffset + width);
        LONG lastX = std::max<LONG>(0, widest - width);
        WinSendMsg(st.hscroll, SBM_SETSCROLLBAR, MPFROMSHORT(ToBar(size_t(st.xOffset), size_t(lastX))),
                   MPFROM2SHORT(0, ToBar(size_t(lastX), size_t(lastX))));
        WinSendMsg(st.hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(ToBar(size_t(width), size_t(widest)), ToBar(size_t(widest), size_t(widest))), MPVOID);
    }
}

// Acts only for the window with the focus, so a change made by the program in another field can't
// take the cursor away from its owner.
void MlePlaceCursor(HWND h, MleState& st) {
    if (st.refreshOff || WinQueryFocus(HWND_DESKTOP) != h) return;
    RECTL a = MleTextArea(h, st);
    size_t line = st.text.LineOf(st.cursor);
    LONG x = a.xLeft + kMargin + st.text.XOf(st.cursor) - st.xOffset;
    LONG y = a.yTop - LONG(line - std::min(line, st.topLine) + 1) * st.lineHeight;
    WinCreateCursor(h, x, y, 0, st.lineHeight, CURSOR_SOLID | CURSOR_FLASH, &a);
    bool shown = line >= st.topLine && line < st.topLine + MleRows(h, st) && x >= a.xLeft && x <= a.xRight;
    WinShowCursor(h, shown);
}

// The order matters: scrolling sets topLine, the bars may still clamp it, and the cursor is placed
// from the final value. While refreshOff is set nothing happens at all, not even the scrolling.
// Pass toCursor as false to leave the view where it is.
void MleRefresh(HWND h, MleState& st, bool toCursor) {
    if (st.refreshOff) return;
    if (toCursor) MleScrollToCursor(h, st);
    MleUpdateScrollBars(h, st);
    WinInvalidateRect(h, nullptr, FALSE);
    MlePlaceCursor(h, st);
}

// Clamps the range, cuts the insertion to the limit, records the undo step, changes the text and
// then repaints and notifies. It doesn't look at readOnly, so callers must. False means that
// nothing was changed, though MLN_OVERFLOW may have been sent.
bool MleEdit(HWND h, MleState& st, size_t pos, size_t count, std::string insert, MleEditKind kind) {
    const size_t len = st.text.Length();
    pos = std::min(pos, len);
    count = std::min(count, len - pos);
    bool overflow = false;
    // Whole and Undo pass the limit by, so an undo can always bring back the text it recorded.
    if (st.limit != SIZE_MAX && kind != MleEditKind::Whole && kind != MleEditKind::Undo) {
        // The removed characters make room first: with limit 10, length 8 and 3 replaced, 5 remain
        // and 5 may come in. What doesn't fit is cut off, and the removal still goes ahead.
        size_t rest = len - count;
        size_t room = st.limit > rest ? st.limit - rest : 0;
        if (insert.size() > room) { insert.resize(room); overflow = true; }
    }
    if (overflow) {
        NotifyMle(h, MLN_OVERFLOW);
        if (kind == MleEditKind::Typed) WinAlarm(HWND_DESKTOP, WA_WARNING);
    }
    if (!count && insert.empty()) return false;
    std::string removed = st.text.Text().substr(pos, count);
    if (!(Style(h) & MLS_DISABLEUNDO) && kind != MleEditKind::Undo) {
        MleUndo& u = st.undo;
        // Typing grows one record as long as each insertion starts where the last one ended: "a",
        // "b" and "c" at 5, 6 and 7 become "abc" at 5. A removal, a moved cursor or an undo in
        // between starts a new record.
        bool merge = kind == MleEditKind::Typed && !count && u.valid && !u.redo && u.typing && u.pos + u.inserted.size() == pos;
        if (merge) {
            u.inserted += insert;
        } else {
            u = MleUndo{true, false, kind == MleEditKind::Typed, pos, removed, insert};
        }
    }
    st.text.Replace(pos, count, insert);
    // Positions behind the change move with it.
    auto shift = [&](size_t p) {
        // For 3 characters at 4 replaced by 5: position 4 stays, 5 goes to 9, the end of the
        // insertion, and 10 goes to 12.
        if (p <= pos) return p;
        if (p < pos + count) return pos + insert.size();
        return p - count + insert.size();
    };
    // Edits by the program keep the selection on the text it was on; the others collapse it behind
    // the insertion.
    if (kind == MleEditKind::Program || kind == MleEditKind::Whole) {
        st.anchor = shift(st.anchor);
        st.cursor = shift(st.cursor);
    } else {
        st.anchor = st.cursor = pos + insert.size();
    }
    st.changed = true;
    // -1 drops the column remembered for moving between lines.
    st.wantedX = -1;
    MleRefresh(h, st, kind != MleEditKind::Program && kind != MleEditKind::Whole);
    // Sent last, so an owner that queries the field from the notification sees the finished edit.
    NotifyMle(h, MLN_CHANGE);
    return true;
}

bool MleReplaceSelection(HWND h, MleState& st, const std::string& insert, MleEditKind kind) {
    size_t lo = std::min(st.anchor, st.cursor), hi = std::max(st.anchor, st.cursor);
    // Overtyping is done by widening the empty selection over the next character. A line end is
    // not overtyped, so typing there lengthens the line. MleEdit cuts a range that runs past the
    // end.
    if (kind == MleEditKind::Typed && !st.insertMode && lo == hi && hi < st.text.Length() && st.text.Text()[hi] != '\n') hi += insert.size();
    // Program would only shift the selection; as Inserted the cursor ends up behind the new text.
    return MleEdit(h, st, lo, hi - lo, insert, kind == MleEditKind::Program ? MleEditKind::Inserted : kind);
}

// The anchor may lie behind the cursor; users of the pair sort it themselves. keepColumn is for
// moves that must not lose the remembered column.
void MleSelect(HWND h, MleState& st, size_t anchor, size_t cursor, bool keepColumn) {
    st.anchor = std::min(anchor, st.text.Length());
    st.cursor = std::min(cursor, st.text.Length());
    if (!keepColumn) st.wantedX = -1;
    MleRefresh(h, st, true);
}

// False covers both an empty selection and a clipboard failure, and only the failure is notified.
// A caller that wants to delete the selection afterwards must check the result.
bool MleCopy(HWND h, MleState& st) {
    size_t lo = std::min(st.anchor, st.cursor), hi = std::max(st.anchor, st.cursor);
    if (lo == hi) return false;
    if (!SetClipboardText(WinQueryAnchorBlock(h), ExportText(st.text, lo, hi, MLFIE_CFTEXT))) {
        NotifyMle(h, MLN_CLPBDFAIL);
        return false;
    }
    return true;
}

bool MlePaste(HWND h, MleState& st) {
    if (st.readOnly) return false;
    std::string text = ImportText(QueryClipboardText(WinQueryAnchorBlock(h)), MLFIE_CFTEXT);
    // As Inserted, a paste makes an undo record of its own and doesn't sound the alarm when it
    // overflows.
    return !text.empty() && MleReplaceSelection(h, st, text, MleEditKind::Inserted);
}

// Undo and redo are the same step. After "abc" was typed at 5, the first call removes it and
// stores a record with removed and inserted swapped; the second call puts it back from there.
bool MleUndoLast(HWND h, MleState& st) {
    MleUndo u = st.undo;
    if (!u.valid) return false;
    MleEdit(h, st, u.pos, u.inserted.size(), u.removed, MleEditKind::Undo);
    // An edit of kind Undo leaves the record alone, so it is turned round here. With typing false,
    // later typing can't be merged into it.
    st.undo = MleUndo{true, !u.redo, false, u.pos, u.inserted, u.removed};
    return true;
}

// Limits top to the last full page, but x only at zero; the caller has to supply the upper bound.
// An unchanged position causes neither a repaint nor a notification.
void MleScrollTo(HWND h, MleState& st, size_t top, LONG x) {
    size_t lines = st.text.LineCount(), rows = MleRows(h, st);
    top = std::min(top, lines > rows ? lines - rows : 0);
    x = std::max<LONG>(0, x);
    bool vert = top != st.topLine, horz = x != st.xOffset;
    if (!vert && !horz) return;
    st.topLine = top;
    st.xOffset = x;
    // Going to the cursor here would undo the scrolling whenever the cursor is out of view.
    MleRefresh(h, st, false);
    if (vert) NotifyMle(h, MLN_VSCROLL);
    if (horz) NotifyMle(h, MLN_HSCROLL);
}

namespace {

MRESULT OnScroll(HWND h, MleState& st, bool vertical, MPARAM mp2) {
    SHORT pos = SHORT(SHORT1FROMMP(mp2));
    USHORT cmd = SHORT2FROMMP(mp2);
    size_t lines = st.text.LineCount(), rows = MleRows(h, st);
    if (vertical) {
        size_t last = lines > rows ? lines - rows : 0, top = st.topLine;
        switch (cmd) {
        case SB_LINEUP: top = top ? top - 1 : 0; break;
        // Going past the end is harmless, as MleScrollTo clamps it. Only the upward steps need
        // their own check, because the value is unsigned.
        case SB_LINEDOWN: top = top + 1; break;
        case SB_PAGEUP: top = top > rows ? top - rows : 0; break;
        case SB_PAGEDOWN: top = top + rows; break;
        case SB_SLIDERTRACK:
        // last must be worked out as in MleUpdateScrollBars, or the slider would land on another
        // line than the one it shows.
        case SB_SLIDERPOSITION: top = FromBar(pos, last); break;
        default: return nullptr;
        }
        MleScrollTo(h, st, top, st.xOffset);
    } else {
        RECTL a = MleTextArea(h, st);
        LONG width = std::max<LONG>(1, a.xRight - a.xLeft), x = st.xOffset, step = std::max<LONG>(1, st.text.Metrics().width['x']);
        LONG widest = std::max(st.text.WidestLine() + 2 * kMargin, st.xOffset + width);
        switch (cmd) {
        case SB_LINELEFT: x -= step; break;
        case SB_LINERIGHT: x += step; break;
        case SB_PAGELEFT: x -= width; break;
        case SB_PAGERIGHT: x += width; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: x = LONG(FromBar(pos, size_t(std::max<LONG>(0, widest - width)))); break;
        default: return nullptr;
        }
        // With a widest line of 500 and a width of 200, x stops at 300.
        MleScrollTo(h, st, st.topLine, std::min(x, std::max<LONG>(0, widest - width)));
    }
    return nullptr;
}

// One run of a line's text in one pair of colours; tabs are gaps.
void DrawRun(HPS hps, const MleState& st, size_t lineStart, size_t from, size_t to, LONG left, LONG y, LONG fore) {
    const std::string& s = st.text.Text();
    GpiSetColor(hps, fore);
    size_t i = from;
    while (i < to) {
        // Each piece between tabs gets its own start from XOf, so the gaps match the measured text
        // and the cursor. The search may find a tab beyond the run, hence the min with to.
        size_t tab = s.find('\t', i);
        size_t end = std::min(to, tab == std::string::npos ? to : tab);
        if (end > i) {
            POINTL p{left + st.text.XOf(i) - st.xOffset, y};
            (void)lineStart;
            GpiCharStringAt(hps, &p, LONG(end - i), s.data() + i);
        }
        i = end == tab ? end + 1 : end;
    }
}

MRESULT OnPaint(HWND h, MleState& st) {
    HPS hps = WinBeginPaint(h, NULLHANDLE, nullptr);
    if (!hps) return nullptr;
    using namespace os2::pm;
    UseRgb(hps);
    RECTL all;
    WinQueryWindowRect(h, &all);
    bool enabled = WinIsWindowEnabled(h);
    LONG back = ControlColor(h, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_ENTRYFIELD);
    LONG fore = enabled ? ControlColor(h, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWTEXT)
                        : ControlColor(h, PP_DISABLEDFOREGROUNDCOLOR, PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_MENUDISABLEDTEXT);
    LONG hb = ControlColor(h, PP_HILITEBACKGROUNDCOLOR, PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    LONG hf = ControlColor(h, PP_HILITEFOREGROUNDCOLOR, PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
    // Background and edge are drawn before the clipping is narrowed to the text area, as they lie
    // partly outside it.
    FillRgb(hps, all, back);
    if (Style(h) & MLS_BORDER) Draw3DEdge(hps, all, false);
    RECTL a = MleTextArea(h, st);
    GpiIntersectClipRectangle(hps, &a);
    bool own = SelectPresFont(h, hps, 1);
    // The glyphs must not paint their own background over the highlight.
    GpiSetBackMix(hps, BM_LEAVEALONE);
    size_t lo = std::min(st.anchor, st.cursor), hi = std::max(st.anchor, st.cursor);
    LONG left = a.xLeft + kMargin;
    LONG top = a.yTop;
    // Runs until the area is filled, so a last row that is only partly visible is drawn too,
    // although MleRows doesn't count it.
    for (size_t line = st.topLine; line < st.text.LineCount() && top > a.yBottom; ++line, top -= st.lineHeight) {
        size_t s = st.text.LineStart(line), e = st.text.LineTextEnd(line);
        // Text is placed by its baseline: with top 100, line height 16 and descender 4 it is at
        // 88.
        LONG y = top - st.lineHeight + st.descender;
        // Clamping to the line gives an empty range on lines outside the selection, and the three
        // runs below then split the line without special cases.
        size_t sl = std::clamp(lo, s, e), sh = std::clamp(hi, s, e);
        // For a line from 10 to 15, a selection of 12 to 16 includes the end and gets a bar one
        // space wider; 12 to 15 doesn't. This also makes selected empty lines visible.
        bool endSelected = lo <= e && hi > e;  // the line end itself is in the selection
        if (sh > sl || endSelected) {
            LONG x0 = left + st.text.XOf(sl) - st.xOffset;
            LONG x1 = left + st.text.XOf(sh) - st.xOffset + (endSelected ? st.text.Metrics().width[' '] : 0);
            FillRgb(hps, RECTL{x0, top - st.lineHeight, x1, top}, hb);
        }
        DrawRun(hps, st, s, s, sl, left, y, fore);
        DrawRun(hps, st, s, sl, sh, left, y, hf);
        DrawRun(hps, st, s, sh, e, left, y, fore);
    }
    if (own) { GpiSetCharSet(hps, 0); GpiDeleteSetId(hps, 1); }
    WinEndPaint(hps);
    return nullptr;
}

// The vertical bar stands on top of the horizontal one, which stops short of it. The sizes must
// agree with what MleTextArea takes off, or text and bars would overlap.
void LayOutScrollBars(HWND h, MleState& st) {
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG b = (Style(h) & MLS_BORDER) ? 1 : 0;
    LONG cx = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL)), cy = LONG(WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL));
    LONG bottom = r.yBottom + b + (st.hscroll ? cy : 0);
    if (st.vscroll) WinSetWindowPos(st.vscroll, HWND_TOP, r.xRight - b - cx, bottom, cx, std::max<LONG>(0, r.yTop - b - bottom), SWP_MOVE | SWP_SIZE | SWP_SHOW);
    if (st.hscroll) WinSetWindowPos(st.hscroll, HWND_TOP, r.xLeft + b, r.yBottom + b, std::max<LONG>(0, r.xRight - r.xLeft - 2 * b - (st.vscroll ? cx : 0)), cy, SWP_MOVE | SWP_SIZE | SWP_SHOW);
}

MRESULT OnCreate(HWND h, PMLECTLDATA data) {
    // The text given at creation is the window's; take it over.
    WNDPARAMS wp{};
    // The first query gets only the length, so that the buffer can be sized for the second, with
    // one more byte for the terminator.
    wp.fsStatus = WPM_CCHTEXT;
    WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    std::string initial(size_t(wp.cchText) + 1, '\0');
    wp.fsStatus = WPM_TEXT;
    wp.pszText = initial.data();
    wp.cchText = ULONG(initial.size());
    WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&wp), MPVOID);
    initial.resize(std::strlen(initial.c_str()));

    MleState& st = *Mles().Add(h, std::make_unique<MleState>());
    ULONG style = Style(h);
    // Keeps the painting of the background off the scroll bars, which are child windows.
    WinSetWindowBits(h, QWL_STYLE, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
    st.readOnly = style & MLS_READONLY;
    st.wrap = style & MLS_WORDWRAP;
    // cbCtlData tells how much of the structure the creator filled in, so each group of fields is
    // read only if it is covered. A text length of 0 or -1 leaves the limit at its default.
    if (data && data->cbCtlData >= 4) st.format = data->afIEFormat;
    if (data && data->cbCtlData >= 8 && data->cchText && data->cchText != ULONG(-1)) st.limit = data->cchText;
    if (style & MLS_VSCROLL)
        st.vscroll = WinCreateWindow(h, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, h, HWND_TOP, FID_VERTSCROLL, nullptr, nullptr);
    if (style & MLS_HSCROLL)
        st.hscroll = WinCreateWindow(h, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, h, HWND_TOP, FID_HORZSCROLL, nullptr, nullptr);
    // The bars come before measuring, because they narrow the wrap width, and measuring comes
    // before the text goes in.
    LayOutScrollBars(h, st);
    MleMeasure(h, st);
    // Goes to the text directly instead of through MleEdit, so the initial text is not cut to the
    // limit, can't be undone, and sends no notification.
    st.text.Replace(0, 0, ImportText(initial, st.format));
    if (data && data->cbCtlData >= 16) {
        // Negative positions become 0 and large ones the end of the text, so this has to follow
        // the insertion.
        st.anchor = std::min<size_t>(size_t(std::max<IPT>(0, data->iptAnchor)), st.text.Length());
        st.cursor = std::min<size_t>(size_t(std::max<IPT>(0, data->iptCursor)), st.text.Length());
    }
    MleUpdateScrollBars(h, st);
    return nullptr;
}

MRESULT OnDestroy(HWND h) {
    if (WinQueryFocus(HWND_DESKTOP) == h) WinDestroyCursor(h);
    // The state must not be used after this.
    Mles().Remove(h);
    return nullptr;
}

// A new width can change the wrapping and with it the number of lines, so measuring comes before
// the bars are updated.
MRESULT OnSize(HWND h, MleState& st) {
    LayOutScrollBars(h, st);
    MleMeasure(h, st);
    MleRefresh(h, st, false);
    return nullptr;
}

MRESULT OnFocus(HWND h, MleState& st, bool gaining) {
    if (gaining) {
        MlePlaceCursor(h, st);
        NotifyMle(h, MLN_SETFOCUS);
    } else {
        WinDestroyCursor(h);
        // Ends a selection in progress with the mouse when the focus is lost.
        st.selecting = false;
        NotifyMle(h, MLN_KILLFOCUS);
    }
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY MleWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // WM_CREATE makes the state, so it comes before the lookup. Other messages without a state get
    // the default handling.
    if (msg == WM_CREATE) return OnCreate(h, static_cast<PMLECTLDATA>(mp1));
    MleState* st = FindMle(h);
    if (!st) return WinDefWindowProc(h, msg, mp1, mp2);
    switch (msg) {
    case WM_DESTROY: return OnDestroy(h);
    case WM_PAINT: return OnPaint(h, *st);
    case WM_SIZE: return OnSize(h, *st);
    case WM_SETFOCUS: return OnFocus(h, *st, SHORT1FROMMP(mp2) != 0);
    case WM_VSCROLL: return OnScroll(h, *st, true, mp2);
    case WM_HSCROLL: return OnScroll(h, *st, false, mp2);
    case WM_CHAR: return MleOnChar(h, *st, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: return MleOnMouse(h, *st, msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MLE);
    // The text colour depends on the enabled state, so all of it is painted again.
    case WM_ENABLE: WinInvalidateRect(h, nullptr, FALSE); return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_PRESPARAMCHANGED:
        // The font may be among the changed parameters, and line height, widths and wrapping
        // depend on it.
        MleMeasure(h, *st);
        MleRefresh(h, *st, false);
        return WinDefWindowProc(h, msg, mp1, mp2);
    default: return MleOnMessage(h, *st, msg, mp1, mp2);
    }
}

namespace {
// The class is there as soon as the library is loaded, like the other standard ones.
const bool registered = [] {
    // The guard holds the tree lock while the class is added and releases it when the lambda
    // returns.
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#10", MleWndProc, CS_PARENTCLIP | CS_SYNCPAINT, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
