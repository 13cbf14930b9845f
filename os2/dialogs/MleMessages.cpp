// The multi-line entry field's MLM_ messages and window parameters: text,
// selection, limits, states, line queries, import and export, search.
#include "os2/dialogs/MleWindow.h"
#include "os2/dialogs/MleFormat.h"
#include <algorithm>
#include <cstring>

namespace os2::dlg {

namespace {

// Answers the MLM_ messages and the window-parameter messages for one field. MleOnMessage is the
// entry: short answers are made in its switch, longer ones in the helpers, which read MleState and
// change the text through MleEdit or MleReplaceSelection. Text from the program passes ImportText
// and text going out passes ExportText, both with st.format. MLM_IMPORT and MLM_EXPORT work on the
// buffer that MLM_SETIMPORTEXPORT left in the state, so that message has to come first.
size_t Lo(const MleState& st) { return std::min(st.anchor, st.cursor); }
size_t Hi(const MleState& st) { return std::max(st.anchor, st.cursor); }

// An IPT from a message: -1 and positions past the end are the end.
size_t At(const MleState& st, MPARAM mp) {
    // The sign is tested before the conversion to size_t, since -1 would otherwise become a huge
    // position. With 10 characters, -1 and 50 both give 10.
    IPT ipt = LONGFROMMP(mp);
    return ipt < 0 ? st.text.Length() : std::min<size_t>(size_t(ipt), st.text.Length());
}

// Replaces the whole text and puts the cursor and the scroll position back to the start. The undo
// record is cleared after the edit, so a record the edit itself left goes too and MLM_UNDO cannot
// bring the old text back.
MRESULT SetWindowParams(HWND h, MleState& st, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    if (!(wp->fsStatus & WPM_TEXT)) return WinDefWindowProc(h, WM_SETWINDOWPARAMS, MPFROMP(wp), MPVOID);
    // strnlen stops at a zero byte or at cchText, whichever comes first, so the text need not end
    // in a zero.
    std::string text = wp->pszText ? std::string(wp->pszText, strnlen(wp->pszText, wp->cchText)) : std::string();
    // The whole text stays, longer than the limit or not: the limit holds new input only.
    MleEdit(h, st, 0, st.text.Length(), ImportText(text, st.format), MleEditKind::Whole);
    st.anchor = st.cursor = 0;
    st.topLine = 0;
    st.xOffset = 0;
    st.undo = MleUndo{};
    MleRefresh(h, st, false);
    return MRFROMLONG(TRUE);
}

MRESULT QueryWindowParams(HWND h, MleState& st, PWNDPARAMS wp) {
    if (!wp) return MRFROMLONG(FALSE);
    if (wp->fsStatus & WPM_TEXT) {
        std::string text = ExportText(st.text, 0, st.text.Length(), st.format);
        if (wp->pszText && wp->cchText > 0) {
            // One byte is kept for the closing zero: with cchText 4, "abcdef" comes back as "abc".
            size_t n = std::min<size_t>(text.size(), wp->cchText - 1);
            std::memcpy(wp->pszText, text.data(), n);
            wp->pszText[n] = 0;
        }
    }
    // cchText is the buffer's size on the way in and the text's length on the way out, so it may
    // be overwritten only after the copy above has used it.
    if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = ULONG(ExportLength(st.text, 0, st.text.Length(), st.format));
    ULONG rest = wp->fsStatus & ~ULONG(WPM_TEXT | WPM_CCHTEXT);
    if (rest) {
        // The default procedure gets a copy with the text flags taken out, so it cannot touch the
        // text fields already filled in. The two other lengths are then carried back.
        WNDPARAMS other = *wp;
        other.fsStatus = rest;
        WinDefWindowProc(h, WM_QUERYWINDOWPARAMS, MPFROMP(&other), MPVOID);
        wp->cbPresParams = other.cbPresParams;
        wp->cbCtlData = other.cbCtlData;
    }
    return MRFROMLONG(TRUE);
}

// Inserts the buffer's text at *at, or at the cursor when *at is negative, and moves *at behind it
// so that the next call goes on from there. No more than ieSize bytes are read, whatever the
// caller asks for.
MRESULT Import(HWND h, MleState& st, PIPT at, ULONG bytes) {
    if (!at || !st.ieBuffer) return MRFROMLONG(0);
    std::string text = ImportText(std::string_view(st.ieBuffer, std::min(bytes, st.ieSize)), st.format);
    size_t pos = *at < 0 ? st.cursor : std::min<size_t>(size_t(*at), st.text.Length());
    size_t before = st.text.Length();
    MleEdit(h, st, pos, 0, text, MleEditKind::Program);
    // The growth of the text tells how much went in, because the text limit may cut the insertion.
    // If 3 of 5 characters fit at position 10, the answer is 3 and *at becomes 13.
    size_t taken = st.text.Length() - before;
    *at = IPT(pos + taken);
    return MRFROMLONG(LONG(taken));
}

// Exports as many whole characters as the buffer holds (a line end's CR LF
// is never split); *from moves on and *count drops by the characters done.
MRESULT Export(MleState& st, PIPT from, PULONG count) {
    // In CFTEXT, "a", LF, "b" with a 3-byte buffer writes a, CR, LF and stops: *from becomes 2, a
    // *count of 3 drops to 1, and the answer is 3 bytes. Positions count characters of the text,
    // the answer counts bytes of the format.
    if (!from || !count || !st.ieBuffer) return MRFROMLONG(0);
    size_t pos = *from < 0 ? 0 : std::min<size_t>(size_t(*from), st.text.Length());
    size_t end = std::min<size_t>(st.text.Length(), pos + *count);
    size_t written = 0, done = pos;
    // Whole lines at a time keep the conversion cheap; the last one is cut to fit.
    while (done < end) {
        size_t line = st.text.LineOf(done);
        // done + 1 makes sure that each round moves on, and end cuts the last line to the count
        // asked for.
        size_t stop = std::min(end, std::max(done + 1, st.text.LineStart(line + 1)));
        std::string piece = ExportText(st.text, done, stop, st.format);
        if (written + piece.size() > st.ieSize) {
            // Character by character up to the room left.
            while (done < stop) {
                std::string one = ExportText(st.text, done, done + 1, st.format);
                // The test is made on the converted character, so a line end that needs two bytes
                // stays out when one byte is left.
                if (written + one.size() > st.ieSize) break;
                std::memcpy(st.ieBuffer + written, one.data(), one.size());
                written += one.size();
                ++done;
            }
            break;
        }
        std::memcpy(st.ieBuffer + written, piece.data(), piece.size());
        written += piece.size();
        done = stop;
    }
    *count -= ULONG(done - pos);
    *from = IPT(done);
    return MRFROMLONG(LONG(written));
}

// Compares in place without copying. The length test comes first and keeps text[at + k] inside the
// text; the UCHAR casts keep tolower within its allowed range.
bool Matches(const std::string& text, size_t at, const std::string& find, bool caseSensitive) {
    if (at + find.size() > text.size()) return false;
    for (size_t k = 0; k < find.size(); ++k) {
        char a = text[at + k], b = find[k];
        if (caseSensitive ? a != b : std::tolower(UCHAR(a)) != std::tolower(UCHAR(b))) return false;
    }
    return true;
}

// Looks from iptStart (the cursor when negative) up to iptStop (the text's end when negative) and
// reports a match in iptStart and cchFound. With MLFSEARCH_CHANGEALL it goes on replacing until no
// match is left, and iptStart then holds the last one.
MRESULT Search(HWND h, MleState& st, ULONG flags, PMLE_SEARCHDATA sd) {
    if (!sd || !sd->pchFind) return MRFROMLONG(FALSE);
    // A length of zero or less means that the string ends in a zero byte.
    std::string find(sd->pchFind, sd->cchFind > 0 ? size_t(sd->cchFind) : std::strlen(sd->pchFind));
    if (find.empty()) return MRFROMLONG(FALSE);
    std::string replace;
    if (sd->pchReplace) replace.assign(sd->pchReplace, sd->cchReplace > 0 ? size_t(sd->cchReplace) : std::strlen(sd->pchReplace));
    bool cs = flags & MLFSEARCH_CASESENSITIVE;
    size_t pos = sd->iptStart < 0 ? st.cursor : std::min<size_t>(size_t(sd->iptStart), st.text.Length());
    bool found = false;
    for (;;) {
        // The end is worked out anew in each round, because a replacement changes the text's
        // length.
        size_t stop = sd->iptStop < 0 ? st.text.Length() : std::min<size_t>(size_t(sd->iptStop), st.text.Length());
        size_t at = pos;
        while (at + find.size() <= stop && !Matches(st.text.Text(), at, find, cs)) ++at;
        if (at + find.size() > stop) break;
        found = true;
        sd->iptStart = IPT(at);
        sd->cchFound = USHORT(find.size());
        if (!(flags & MLFSEARCH_CHANGEALL)) {
            if (flags & MLFSEARCH_SELECTMATCH) MleSelect(h, st, at, at + find.size());
            break;
        }
        MleEdit(h, st, at, find.size(), replace, MleEditKind::Program);
        // The stop position moves with the text behind the match: replacing 2 characters by 4
        // turns a stop of 20 into 22, so the same text stays in range.
        if (sd->iptStop >= 0) sd->iptStop += IPT(replace.size()) - IPT(find.size());
        // The search goes on behind the new text. Replacing "a" by "aa" would never end if the
        // replacement were searched again.
        pos = at + replace.size();
    }
    return MRFROMLONG(found);
}

// QPF_NOINHERIT asks for the window's own parameter, not an owner's. The answer is -1 when none of
// the right size is set.
LONG ColorIndexParam(HWND h, ULONG idIndex) {
    LONG value = 0;
    ULONG id = 0;
    return WinQueryPresParam(h, idIndex, 0, &id, sizeof(value), &value, QPF_NOINHERIT) == sizeof(value) ? value : -1;
}

MRESULT SetColorIndex(HWND h, ULONG idIndex, MPARAM mp1) {
    // The old index has to be read before the new one is stored, since it is the message's answer.
    LONG previous = ColorIndexParam(h, idIndex);
    LONG index = LONGFROMMP(mp1);
    WinSetPresParam(h, idIndex, sizeof(index), &index);
    WinInvalidateRect(h, nullptr, FALSE);
    return MRFROMLONG(previous);
}

}  // namespace

// Sorts a message to its answer. Where a message sets a state, the handler changes MleState and,
// for wrap and read-only, the window's style bit as well; the two must stay in step, because a
// program can read the style.
MRESULT MleOnMessage(HWND h, MleState& st, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SETWINDOWPARAMS: return SetWindowParams(h, st, static_cast<PWNDPARAMS>(mp1));
    case WM_QUERYWINDOWPARAMS: return QueryWindowParams(h, st, static_cast<PWNDPARAMS>(mp1));
    case MLM_SETTEXTLIMIT: {
        LONG limit = LONGFROMMP(mp1);
        // A negative limit means none and is kept as SIZE_MAX, which MLM_QUERYTEXTLIMIT turns back
        // into -1. Text already longer than the new limit is not cut here; the answer 1 reports
        // it.
        st.limit = limit < 0 ? SIZE_MAX : size_t(limit);
        return MRFROMLONG(st.text.Length() > st.limit ? 1 : 0);
    }
    case MLM_QUERYTEXTLIMIT: return MRFROMLONG(st.limit == SIZE_MAX ? -1 : LONG(st.limit));
    case MLM_SETWRAP:
        st.wrap = SHORT1FROMMP(mp1) != 0;
        WinSetWindowBits(h, QWL_STYLE, st.wrap ? MLS_WORDWRAP : 0, MLS_WORDWRAP);
        // st.wrap has to be set before measuring, because MleMeasure takes the wrap width again
        // and lays the lines out by it.
        MleMeasure(h, st);
        MleRefresh(h, st, true);
        return MRFROMLONG(TRUE);
    case MLM_QUERYWRAP: return MRFROMLONG(st.wrap);
    case MLM_SETTABSTOP: {
        // The metrics are changed in a copy and handed back, as SetMetrics compares them with the
        // old ones and lays out again only on a difference. At least one pixel is kept, since
        // Advance divides by the tab stop.
        MleMetrics m = st.text.Metrics();
        m.tabStop = std::max<LONG>(1, LONGFROMMP(mp1));
        st.text.SetMetrics(m);
        MleRefresh(h, st, false);
        return MRFROMLONG(m.tabStop);
    }
    case MLM_QUERYTABSTOP: return MRFROMLONG(st.text.Metrics().tabStop);
    case MLM_SETREADONLY: {
        bool was = st.readOnly;
        st.readOnly = SHORT1FROMMP(mp1) != 0;
        WinSetWindowBits(h, QWL_STYLE, st.readOnly ? MLS_READONLY : 0, MLS_READONLY);
        return MRFROMLONG(was);
    }
    case MLM_QUERYREADONLY: return MRFROMLONG(st.readOnly);
    case MLM_QUERYCHANGED: return MRFROMLONG(st.changed);
    case MLM_SETCHANGED: {
        bool was = st.changed;
        st.changed = SHORT1FROMMP(mp1) != 0;
        return MRFROMLONG(was);
    }
    case MLM_QUERYLINECOUNT: return MRFROMLONG(LONG(st.text.LineCount()));
    case MLM_CHARFROMLINE: {
        LONG line = LONGFROMMP(mp1);
        // A negative line number asks for the line the cursor is in; a number past the last line
        // gives -1.
        if (line < 0) return MRFROMLONG(LONG(st.text.LineStart(st.text.LineOf(st.cursor))));
        return MRFROMLONG(size_t(line) < st.text.LineCount() ? LONG(st.text.LineStart(size_t(line))) : -1);
    }
    case MLM_LINEFROMCHAR: {
        IPT ipt = LONGFROMMP(mp1);
        // A position equal to the length is valid: it is the place behind the last character.
        if (ipt > IPT(st.text.Length())) return MRFROMLONG(-1);
        return MRFROMLONG(LONG(st.text.LineOf(ipt < 0 ? st.cursor : size_t(ipt))));
    }
    case MLM_QUERYLINELENGTH:
    case MLM_QUERYFORMATLINELENGTH: {
        // Here -1 means the cursor's line, while At would make it the text's end, so the sign is
        // tested first.
        size_t line = st.text.LineOf(LONG(LONGFROMMP(mp1)) < 0 ? st.cursor : At(st, mp1));
        size_t s = st.text.LineStart(line), e = std::min(st.text.LineStart(line + 1), st.text.Length());
        return MRFROMLONG(LONG(msg == MLM_QUERYLINELENGTH ? e - s : ExportLength(st.text, s, e, st.format)));
    }
    case MLM_QUERYTEXTLENGTH: return MRFROMLONG(LONG(st.text.Length()));
    case MLM_QUERYFORMATTEXTLENGTH: {
        size_t from = At(st, mp1);
        LONG n = LONGFROMMP(mp2);
        size_t to = n < 0 ? st.text.Length() : std::min(st.text.Length(), from + size_t(n));
        return MRFROMLONG(LONG(ExportLength(st.text, from, to, st.format)));
    }
    case MLM_FORMAT: {
        // As a ULONG, a negative format becomes a large number and is refused by the same test.
        ULONG f = LONGFROMMP(mp1);
        if (f > MLFIE_WINFMT) return MRFROMLONG(FALSE);
        st.format = f;
        return MRFROMLONG(TRUE);
    }
    case MLM_SETIMPORTEXPORT:
        st.ieBuffer = static_cast<char*>(mp1);
        // The buffer stays the program's and is not copied, so it has to live as long as imports
        // and exports use it. A null buffer gets size 0, and both then answer 0.
        st.ieSize = st.ieBuffer ? ULONG(LONGFROMMP(mp2)) : 0;
        return MRFROMLONG(TRUE);
    case MLM_QUERYIMPORTEXPORT:
        if (mp1) *static_cast<PULONG>(mp1) = ULONG(reinterpret_cast<uintptr_t>(st.ieBuffer));
        if (mp2) *static_cast<PULONG>(mp2) = st.ieSize;
        return MRFROMLONG(st.format);
    case MLM_IMPORT: return Import(h, st, static_cast<PIPT>(mp1), ULONG(LONGFROMMP(mp2)));
    case MLM_EXPORT: return Export(st, static_cast<PIPT>(mp1), static_cast<PULONG>(mp2));
    case MLM_DELETE: {
        size_t from = At(st, mp1), before = st.text.Length();
        LONG n = LONGFROMMP(mp2);
        // A negative count passes the whole length. That may reach past the end, and
        // MleText::Replace clamps it to what is left.
        MleEdit(h, st, from, n < 0 ? before : size_t(n), "", MleEditKind::Program);
        return MRFROMLONG(LONG(before - st.text.Length()));
    }
    case MLM_INSERT: {
        if (!mp1) return MRFROMLONG(0);
        std::string text = ImportText(static_cast<const char*>(mp1), st.format);
        // The selection is replaced, so its length is taken off first: with 10 characters, 4 of
        // them selected and 3 inserted, the text ends at 9 and 9 - 6 gives 3.
        size_t before = st.text.Length() - (Hi(st) - Lo(st));
        MleReplaceSelection(h, st, text, MleEditKind::Inserted);
        return MRFROMLONG(LONG(st.text.Length() - before));
    }
    // At turns -1 into the text's end, so 0 and -1 select everything with the cursor at the end.
    case MLM_SETSEL: MleSelect(h, st, At(st, mp1), At(st, mp2)); return MRFROMLONG(TRUE);
    case MLM_QUERYSEL:
        switch (SHORT1FROMMP(mp1)) {
        case MLFQS_MINSEL: return MRFROMLONG(LONG(Lo(st)));
        case MLFQS_MAXSEL: return MRFROMLONG(LONG(Hi(st)));
        case MLFQS_ANCHORSEL: return MRFROMLONG(LONG(st.anchor));
        case MLFQS_CURSORSEL: return MRFROMLONG(LONG(st.cursor));
        // The two ends share one result of 16 bits each. Positions above 65535 do not fit and have
        // to be asked for one at a time.
        default: return MRFROM2SHORT(USHORT(Lo(st)), USHORT(Hi(st)));
        }
    case MLM_QUERYSELTEXT: {
        std::string text = ExportText(st.text, Lo(st), Hi(st), st.format);
        // The buffer must hold the exported length and a closing zero; no size is passed in. A
        // null pointer gets the length alone, so a program can ask for it first.
        if (char* out = static_cast<char*>(mp1)) {
            std::memcpy(out, text.data(), text.size());
            out[text.size()] = 0;
        }
        return MRFROMLONG(LONG(text.size()));
    }
    case MLM_QUERYUNDO:
        if (!st.undo.valid) return MRFROMLONG(0);
        // The second half is TRUE while the record undoes a change, and FALSE once it has been
        // undone and would redo it.
        return MRFROM2SHORT(st.undo.typing ? MLE_UNDOTYPING : MLE_UNDOCLEAR, st.undo.redo ? FALSE : TRUE);
    case MLM_UNDO: return MRFROMLONG(MleUndoLast(h, st));
    case MLM_RESETUNDO: st.undo = MleUndo{}; return MRFROMLONG(TRUE);
    case MLM_SETTEXTCOLOR: return SetColorIndex(h, PP_FOREGROUNDCOLORINDEX, mp1);
    case MLM_QUERYTEXTCOLOR: return MRFROMLONG(ColorIndexParam(h, PP_FOREGROUNDCOLORINDEX));
    case MLM_SETBACKCOLOR: return SetColorIndex(h, PP_BACKGROUNDCOLORINDEX, mp1);
    case MLM_QUERYBACKCOLOR: return MRFROMLONG(ColorIndexParam(h, PP_BACKGROUNDCOLORINDEX));
    case MLM_QUERYFIRSTCHAR: return MRFROMLONG(LONG(st.text.LineStart(st.topLine)));
    case MLM_SETFIRSTCHAR: MleScrollTo(h, st, st.text.LineOf(At(st, mp1)), st.xOffset); return MRFROMLONG(TRUE);
    // The order matters: a read-only field copies nothing, and a failed copy leaves the text as it
    // is.
    case MLM_CUT: return MRFROMLONG(!st.readOnly && MleCopy(h, st) && MleReplaceSelection(h, st, "", MleEditKind::Inserted));
    case MLM_COPY: return MRFROMLONG(MleCopy(h, st));
    case MLM_PASTE: return MRFROMLONG(MlePaste(h, st));
    case MLM_CLEAR: return MRFROMLONG(!st.readOnly && Hi(st) > Lo(st) && MleReplaceSelection(h, st, "", MleEditKind::Inserted));
    case MLM_DISABLEREFRESH: ++st.refreshOff; return MRFROMLONG(TRUE);
    case MLM_ENABLEREFRESH:
        // Disabling nests, and the repaint waits for the last enable. An enable without a matching
        // disable does nothing.
        if (st.refreshOff > 0 && --st.refreshOff == 0) MleRefresh(h, st, true);
        return MRFROMLONG(TRUE);
    case MLM_SEARCH: return Search(h, st, ULONG(LONGFROMMP(mp1)), static_cast<PMLE_SEARCHDATA>(mp2));
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

}  // namespace os2::dlg
