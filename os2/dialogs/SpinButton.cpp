// The spin button (WC_SPINBUTTON, "#32"): an entry field of its own (a
// child, subclassed for the spin keys and the numeric-only filter) beside
// a pair of arrows. The value, the limits or the array of texts, and the
// master-servant links live here; the text lives in the entry field.
#include "os2/dialogs/ControlSupport.h"
#include "os2/pm/WindowSystem.h"
#include "os2/pmdlg.h"
#include "os2/pmspin.h"
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::dlg {

namespace {

// Messages come in through SpinButtonWndProc, whose handlers look up the window's Spin record and
// change it inside With. The stored value can lag behind what is typed, so a step first reads the
// field, then moves the value and writes the text back. That write comes back from the entry field
// as a WM_CONTROL change, which OnControl passes to the owner. A press on an arrow picks its
// target once, then capture and a timer repeat the step until the release. Links between two
// buttons are changed under WithAll, because both records must agree.
constexpr ULONG kRepeatTimer = 1;
// Steps wrap, so a page step on a short range can land where it began: with limits 0 to 4, ten
// steps from 3 end at 3.
constexpr LONG kPageSteps = 10;

enum Arrow { kNone = 0, kUp = 1, kDown = 2 };

// isArray decides how value is read: as an index into items, or as a number between lower and
// upper. The defaults leave 0 as the only valid number until limits arrive. pressed and spinning
// are set together on a press and cleared together on the release.
struct Spin {
    bool isArray = false;
    std::vector<std::string> items;
    LONG lower = 0, upper = 0;
    LONG value = 0;  // the number, or the index into items
    // Also the width to which SPBS_PADWITHZEROS fills a number.
    size_t textLimit = 32;
    HWND edit = 0;
    HWND master = 0;             // a servant's master
    std::vector<HWND> servants;  // a master's servants
    Arrow pressed = kNone;       // arrow held with the mouse
    HWND spinning = 0;           // the spin button that arrow steps
    Arrow keyHeld = kNone;       // spin key held down
    ULONG pressedAt = 0;         // when the arrow went down (fast spin)
};

// Made on first use, so it does not depend on the order of static initialisation, and never
// deleted, so windows closing late in the process still find it.
ControlRecords<Spin>& Spins() {
    static auto* spins = new ControlRecords<Spin>;
    return *spins;
}

// The entry field's own class procedure, which the spin keys fall back on.
std::atomic<PFNWP> editClassProc{nullptr};

// The plain auto return type drops references, so callers get copies rather than references into a
// record.
template <class F>
auto With(HWND h, F f) {
    return Spins().With(h, f);
}

ULONG Style(HWND h) { return WinQueryWindowULong(h, QWL_STYLE); }
bool HasArrows(HWND h) { return Style(h) & SPBS_MASTER; }

void Notify(HWND h, USHORT code) { NotifyOwner(h, code); }

HWND EditOf(HWND h) { return With(h, [](Spin& s) { return s.edit; }); }

// Two thirds of the height, held between 9 and 20: a height of 24 gives 16, a height of 40 gives
// 20. Zero means no arrows; hit testing, painting and layout all take their width from here.
LONG ArrowWidth(HWND h) {
    if (!HasArrows(h)) return 0;
    RECTL r;
    WinQueryWindowRect(h, &r);
    return std::clamp<LONG>((r.yTop - r.yBottom) * 2 / 3, 9, 20);
}

std::string TextOf(const Spin& s, ULONG style) {
    // An index outside the array, as with an empty one, shows as empty text.
    if (s.isArray) return s.value >= 0 && s.value < LONG(s.items.size()) ? s.items[size_t(s.value)] : std::string();
    char buf[32];
    // A text limit of 5 shows 42 as 00042. Limits of 20 and more, or 0, fall back to the plain
    // form, which keeps the padded text well inside buf.
    if ((style & SPBS_PADWITHZEROS) && s.textLimit > 0 && s.textLimit < 20) {
        int width = int(s.textLimit) - (s.value < 0 ? 1 : 0);
        std::snprintf(buf, sizeof(buf), "%0*ld", std::max(width, 1), long(s.value));
    } else {
        std::snprintf(buf, sizeof(buf), "%ld", long(s.value));
    }
    return buf;
}

std::string FieldText(HWND edit) {
    LONG len = WinQueryWindowTextLength(edit);
    // One more byte for the closing null; the resize below then cuts the string at the first null,
    // so comparisons see only the real text.
    std::string text(size_t(std::max<LONG>(len, 0)) + 1, '\0');
    WinQueryWindowText(edit, LONG(text.size()), text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The value a text stands for; false when it is not valid for this spin button.
bool Parse(const Spin& s, const std::string& text, LONG* out) {
    // The text must match an item exactly, case included, and the first of equal items wins. On
    // failure out is left alone.
    if (s.isArray) {
        for (size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i] == text) { *out = LONG(i); return true; }
        return false;
    }
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    std::string t = text.substr(b, e - b + 1);
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // The whole text must be a number: 12x, a lone minus sign and a value too big for long long
    // all fail.
    if (errno || !end || *end || end == t.c_str()) return false;
    // Checked while still 64 bits wide, so the narrowing to LONG after it loses nothing.
    if (v < s.lower || v > s.upper) return false;
    *out = LONG(v);
    return true;
}

// Writes the value into the field (EN_CHANGE then brings SPBN_CHANGE).
void ShowValue(HWND h) {
    ULONG style = Style(h);
    std::string text;
    HWND edit = With(h, [&](Spin& s) { text = TextOf(s, style); return s.edit; });
    // Equal text is not written again, which spares the owner a change notification for nothing.
    // The write is made outside With because it sends messages back to this window.
    if (edit && FieldText(edit) != text) WinSetWindowText(edit, text.c_str());
}

// The value of the field's text when valid, else the stored value.
void TakeFieldValue(HWND h) {
    // Typing alone does not touch the stored value, so Step calls this first. With limits 0 to 100
    // and 5 stored, a typed 40 steps up to 41, while a typed abc is ignored and steps up to 6.
    HWND edit = EditOf(h);
    if (!edit) return;
    std::string text = FieldText(edit);
    With(h, [&](Spin& s) {
        LONG v;
        if (Parse(s, text, &v)) s.value = v;
        return 0;
    });
}

// Steps the value by n (negative: down), wrapping at the ends.
void Step(HWND h, LONG n) {
    TakeFieldValue(h);
    With(h, [&](Spin& s) {
        // 64-bit arithmetic, since the full LONG range holds more values than a LONG can count.
        int64_t first = s.isArray ? 0 : s.lower, last = s.isArray ? int64_t(s.items.size()) - 1 : s.upper;
        int64_t count = last - first + 1;
        // An empty array has nothing to step through.
        if (count <= 0) return 0;
        // The second modulo brings a negative remainder back into range. With limits 1 to 10, one
        // step down from 1 gives -1, then 9, so the value becomes 10; one step up from 10 gives 0,
        // so it becomes 1.
        int64_t at = ((int64_t(s.value) - first + n) % count + count) % count;
        s.value = LONG(first + at);
        return 0;
    });
    ShowValue(h);
}

// A master's arrows step the servant (or the master) that has the focus.
HWND SpinTarget(HWND h) {
    // The focus normally sits in a servant's entry field rather than in the servant itself, hence
    // the test for a child.
    HWND focus = WinQueryFocus(HWND_DESKTOP);
    return With(h, [&](Spin& s) {
        for (HWND sv : s.servants)
            if (focus && (focus == sv || WinIsChild(focus, sv))) return sv;
        return h;
    });
}

// The step comes before the notification, so an owner that queries the value on SPBN_UPARROW or
// SPBN_DOWNARROW gets the new one.
void UserStep(HWND target, Arrow arrow, LONG steps) {
    Step(target, arrow == kUp ? steps : -steps);
    Notify(target, arrow == kUp ? SPBN_UPARROW : SPBN_DOWNARROW);
}

Arrow ArrowAt(HWND h, MPARAM mp1) {
    LONG aw = ArrowWidth(h);
    if (!aw) return kNone;
    RECTL r;
    WinQueryWindowRect(h, &r);
    LONG x = SHORT(SHORT1FROMMP(mp1)), y = SHORT(SHORT2FROMMP(mp1));
    if (x < r.xRight - aw || x >= r.xRight) return kNone;
    // y grows upwards, so the upper half is the up arrow; the middle line belongs to it.
    return y >= (r.yTop + r.yBottom) / 2 ? kUp : kDown;
}

ULONG RepeatInterval(HWND h) {
    ULONG rate = os2::pm::SysValue(SV_SCROLLRATE);
    if (!(Style(h) & SPBS_FASTSPIN)) return rate;
    // Fast spin doubles the speed every two seconds the arrow is held.
    ULONG held = os2::pm::Now() - With(h, [](Spin& s) { return s.pressedAt; });
    // The shift stops at 4 and the interval at 10. A rate of 100 held for 4500 ms is shifted by 2
    // and gives 25.
    ULONG shift = std::min<ULONG>(held / 2000, 4);
    return std::max<ULONG>(rate >> shift, 10);
}

MRESULT OnButtonDown(HWND h, MPARAM mp1) {
    if (!WinIsWindowEnabled(h)) return MRFROMLONG(TRUE);
    Arrow a = ArrowAt(h, mp1);
    if (a == kNone) return MRFROMLONG(TRUE);
    // Found before the focus moves: taking the focus here first would turn a servant's step into
    // the master's own.
    HWND target = SpinTarget(h);
    if (target == h) {
        HWND focus = WinQueryFocus(HWND_DESKTOP);
        // The focus stays put when it is already in this control, usually in the entry field.
        if (!focus || (focus != h && !WinIsChild(focus, h))) WinSetFocus(HWND_DESKTOP, h);
    }
    // Stored before the step and the timer, because OnTimer and OnButtonUp work from these fields
    // and not from the current focus.
    With(h, [&](Spin& s) { s.pressed = a; s.spinning = target; s.pressedAt = os2::pm::Now(); return 0; });
    // Brings the button release here even when the mouse has left the window.
    WinSetCapture(HWND_DESKTOP, h);
    WinInvalidateRect(h, nullptr, FALSE);
    UserStep(target, a, 1);
    // The first wait has its own length; OnTimer restarts the timer with the repeat interval after
    // that.
    WinStartTimer(0, h, kRepeatTimer, os2::pm::SysValue(SV_FIRSTSCROLLRATE));
    return MRFROMLONG(TRUE);
}

MRESULT OnButtonUp(HWND h) {
    HWND target = 0;
    With(h, [&](Spin& s) {
        // A release without a press on an arrow leaves target at 0, so no SPBN_ENDSPIN is sent and
        // the capture is left alone.
        if (s.pressed) target = s.spinning ? s.spinning : h;
        s.pressed = kNone;
        s.spinning = 0;
        return 0;
    });
    if (!target) return MRFROMLONG(TRUE);
    WinStopTimer(0, h, kRepeatTimer);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(h, nullptr, FALSE);
    // A servant may have been destroyed while the arrow was held, and Detach does not clear
    // spinning in its master.
    if (WinIsWindow(0, target)) Notify(target, SPBN_ENDSPIN);
    return MRFROMLONG(TRUE);
}

MRESULT OnTimer(HWND h, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) != kRepeatTimer) return nullptr;
    Arrow a = kNone;
    HWND target = With(h, [&](Spin& s) { a = s.pressed; return s.spinning; });
    if (a == kNone || !target || !WinIsWindow(0, target)) { WinStopTimer(0, h, kRepeatTimer); return nullptr; }
    // Restarted on each tick, since the interval shrinks during a fast spin.
    WinStartTimer(0, h, kRepeatTimer, RepeatInterval(h));
    UserStep(target, a, 1);
    return nullptr;
}

MRESULT OnPaint(HWND h) {
    PaintScope paint(h);
    LONG aw = ArrowWidth(h);
    if (!paint || !aw) return nullptr;
    const RECTL& r = paint.rect;
    Arrow pressed = With(h, [](Spin& s) { return s.pressed; });
    // ArrowAt splits the arrows at the middle too; the two must stay in step or clicks will not
    // match the picture.
    LONG mid = (r.yTop + r.yBottom) / 2;
    DrawArrowButton(h, paint.hps, RECTL{r.xRight - aw, mid, r.xRight, r.yTop}, 0, pressed == kUp);
    DrawArrowButton(h, paint.hps, RECTL{r.xRight - aw, r.yBottom, r.xRight, mid}, 1, pressed == kDown);
    return nullptr;
}

// The field is created one pixel square and gets its real size here, on WM_SIZE. It takes what the
// arrows leave, and at least one pixel of width.
void Layout(HWND h) {
    HWND edit = EditOf(h);
    if (!edit) return;
    RECTL r;
    WinQueryWindowRect(h, &r);
    WinSetWindowPos(edit, 0, 0, 0, std::max<LONG>(r.xRight - ArrowWidth(h), 1), r.yTop, SWP_MOVE | SWP_SIZE);
}

using SpinMap = std::unordered_map<HWND, Spin>;

// Takes a servant out of its master's list.
void Unlink(SpinMap& all, Spin& servant, HWND h) {
    // Runs under WithAll, as it touches the master's record as well as the servant's. Without a
    // known master only the back link is cleared.
    if (auto m = all.find(servant.master); m != all.end()) {
        auto& v = m->second.servants;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    servant.master = 0;
}

void Attach(HWND servant, HWND master) {
    Spins().WithAll([&](SpinMap& all) {
        auto it = all.find(servant);
        if (it == all.end()) return 0;
        // Leaving the old master first keeps a servant in one list at most, and once only. A null,
        // unknown or own handle as the new master therefore just ends the link.
        Unlink(all, it->second, servant);
        auto m = all.find(master);
        if (m == all.end() || master == servant) return 0;
        it->second.master = master;
        m->second.servants.push_back(servant);
        return 0;
    });
}

void Detach(HWND h) {
    Spins().WithAll([&](SpinMap& all) {
        auto it = all.find(h);
        if (it == all.end()) return 0;
        Unlink(all, it->second, h);
        // The servants lose their back links before the erase, which destroys the list being
        // walked.
        for (HWND sv : it->second.servants)
            if (auto s = all.find(sv); s != all.end()) s->second.master = 0;
        all.erase(it);
        return 0;
    });
}

// Keys of the spin button's entry field: the spin keys step the value
// (their release ends the spin), and a numeric-only field takes digits.
MRESULT EXPENTRY SpinEditProc(HWND edit, ULONG msg, MPARAM mp1, MPARAM mp2) {
    PFNWP base = editClassProc.load();
    if (msg == WM_CHAR) {
        // Keys step the spin button that owns this field, servant or master, without going through
        // SpinTarget.
        HWND spin = WinQueryWindow(edit, QW_PARENT);
        USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
        bool spinKey = (fs & KC_VIRTUALKEY) && !(fs & (KC_ALT | KC_CTRL)) &&
                       (vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN);
        if (spinKey) {
            Arrow a = vk == VK_UP || vk == VK_PAGEUP ? kUp : kDown;
            if (fs & KC_KEYUP) {
                // Read and cleared in one visit, so one release sends one SPBN_ENDSPIN, and a
                // release whose press went to another window sends none.
                bool held = With(spin, [](Spin& s) { bool was = s.keyHeld != kNone; s.keyHeld = kNone; return was; });
                if (held) Notify(spin, SPBN_ENDSPIN);
            } else {
                // Auto-repeat brings further key-downs; each one steps again and leaves keyHeld
                // set.
                With(spin, [&](Spin& s) { s.keyHeld = a; return 0; });
                UserStep(spin, a, vk == VK_PAGEUP || vk == VK_PAGEDOWN ? kPageSteps : 1);
            }
            return MRFROMLONG(TRUE);
        }
        // Control characters such as Backspace stay below the blank and reach the entry field. The
        // upper bound keeps ch within what isdigit accepts.
        bool typed = (fs & KC_CHAR) && !(fs & (KC_KEYUP | KC_CTRL | KC_ALT)) && ch >= ' ' && ch < 0x100;
        // A minus is let through at any position; whether the text makes a number is left to
        // Parse.
        if (typed && (Style(spin) & SPBS_NUMERICONLY) && !std::isdigit(ch) && ch != '-') {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return MRFROMLONG(TRUE);
        }
    }
    return base ? base(edit, msg, mp1, mp2) : WinDefWindowProc(edit, msg, mp1, mp2);
}

MRESULT OnCreate(HWND h, PSPBCDATA data) {
    // Added before the entry field is made, so that messages arriving meanwhile find a record.
    Spins().Add(h);
    ULONG style = Style(h);
    Spin init;
    // A shorter structure that ends before idMasterSpb is accepted; the master's id is read
    // further down only when cbSize covers it.
    if (data && data->cbSize >= offsetof(SPBCDATA, idMasterSpb)) {
        init.textLimit = data->ulTextLimit ? std::min<ULONG>(data->ulTextLimit, 32767) : init.textLimit;
        // The limits may come in either order: 10 and 1 give 1 to 10, starting at 1.
        init.lower = std::min(data->lLowerLimit, data->lUpperLimit);
        init.upper = std::max(data->lLowerLimit, data->lUpperLimit);
        init.value = init.lower;
    }
    ULONG editStyle = WS_VISIBLE | ES_AUTOSCROLL | ((style & SPBS_NOBORDER) ? 0 : ES_MARGIN) | ((style & SPBS_READONLY) ? ES_READONLY : 0);
    // SPBS_JUSTCENTER serves as the mask as well: all its bits mean centred, SPBS_JUSTRIGHT alone
    // means right, anything else left.
    ULONG just = style & SPBS_JUSTCENTER;
    editStyle |= just == SPBS_JUSTCENTER ? ES_CENTER : just == SPBS_JUSTRIGHT ? ES_RIGHT : ES_LEFT;
    ENTRYFDATA efd{sizeof(ENTRYFDATA), USHORT(init.textLimit), 0, 0};
    // The first value is the field's text from the start: no notification while the owner is still being made.
    HWND edit = WinCreateWindow(h, WC_ENTRYFIELD, TextOf(init, style).c_str(), editStyle, 0, 0, 1, 1, h, HWND_TOP, SPBID_EDIT, &efd, nullptr);
    if (!edit) return MRFROMLONG(TRUE);
    PFNWP base = WinSubclassWindow(edit, SpinEditProc);
    // One pointer serves all spin buttons, as their fields share a class. SpinEditProc itself must
    // not be stored, or it would call itself without end.
    if (base && base != SpinEditProc) editClassProc.store(base);
    init.edit = edit;
    // This replaces the whole record, so it has to come before Attach; afterwards it would wipe
    // the new master link.
    With(h, [&](Spin& s) { s = init; return 0; });
    if (!(style & SPBS_MASTER) && data && data->cbSize >= offsetof(SPBCDATA, pHWXCtlData) && data->idMasterSpb) {
        // The master is looked up by id among the siblings, so it must exist already; otherwise
        // the button starts unlinked.
        HWND master = WinWindowFromID(WinQueryWindow(h, QW_PARENT), data->idMasterSpb);
        if (master) Attach(h, master);
    }
    return nullptr;
}

MRESULT OnControl(HWND h, MPARAM mp1) {
    if (SHORT1FROMMP(mp1) != SPBID_EDIT) return nullptr;
    switch (SHORT2FROMMP(mp1)) {
    case EN_CHANGE: Notify(h, SPBN_CHANGE); break;
    case EN_SETFOCUS: Notify(h, SPBN_SETFOCUS); break;
    case EN_KILLFOCUS: Notify(h, SPBN_KILLFOCUS); break;
    default: break;
    }
    return nullptr;
}

// A valid text is stored unless SPBQ_DONOTUPDATE is asked for; an invalid one is replaced in the
// field only under SPBQ_ALWAYSUPDATE. With limits 0 to 100, 7 stored and 500 typed, the value
// returned is 7 and the reply FALSE either way, but SPBQ_ALWAYSUPDATE also writes 7 into the
// field.
MRESULT OnQueryValue(HWND h, MPARAM mp1, MPARAM mp2) {
    USHORT cch = SHORT1FROMMP(mp2), how = SHORT2FROMMP(mp2);
    HWND edit = EditOf(h);
    std::string text = edit ? FieldText(edit) : std::string();
    ULONG style = Style(h);
    bool valid = false;
    bool revert = false;
    std::string shown;
    LONG value = With(h, [&](Spin& s) {
        LONG v = s.value;
        valid = Parse(s, text, &v);
        if (valid && how != SPBQ_DONOTUPDATE) s.value = v;
        if (!valid && how == SPBQ_ALWAYSUPDATE) revert = true;
        shown = TextOf(s, style);
        return how == SPBQ_DONOTUPDATE && valid ? v : s.value;
    });
    if (revert && edit) WinSetWindowText(edit, shown.c_str());
    // The size in mp2 tells what mp1 points to: a LONG when it is 0, otherwise a text buffer, cut
    // to fit with its closing null.
    if (cch == 0) {
        if (mp1) *static_cast<PLONG>(mp1) = value;
    } else if (char* out = static_cast<char*>(mp1)) {
        const std::string& t = revert ? shown : text;
        size_t n = std::min<size_t>(t.size(), size_t(cch) - 1);
        std::memcpy(out, t.data(), n);
        out[n] = 0;
    }
    return MRFROMLONG(valid);
}

MRESULT OnSetArray(HWND h, MPARAM mp1, MPARAM mp2) {
    auto** texts = static_cast<PSZ*>(mp1);
    ULONG count = LONGFROMMP(mp2);
    if (count && !texts) return MRFROMLONG(FALSE);
    std::vector<std::string> items;
    // The texts are copied, so the caller may free its own afterwards. A null entry becomes an
    // empty text.
    for (ULONG i = 0; i < count; ++i) items.emplace_back(texts[i] ? texts[i] : "");
    With(h, [&](Spin& s) { s.isArray = true; s.items = std::move(items); s.value = 0; return 0; });
    ShowValue(h);
    return MRFROMLONG(TRUE);
}

// With keepValue neither the value nor the field changes, even if now out of range; the next step
// wraps it in. With 50 stored and new limits 0 to 9, one step up gives 51 modulo 10, that is 1.
MRESULT OnSetLimits(HWND h, LONG upper, LONG lower, bool keepValue) {
    if (lower > upper) return MRFROMLONG(FALSE);
    With(h, [&](Spin& s) {
        s.isArray = false;
        s.items.clear();
        s.lower = lower;
        s.upper = upper;
        if (!keepValue) s.value = std::clamp(s.value, lower, upper);
        return 0;
    });
    if (!keepValue) ShowValue(h);
    return MRFROMLONG(TRUE);
}

// The two modes treat a bad value differently: an array refuses an index it does not have, while a
// number is clamped, so 15 with limits 0 to 10 is stored as 10 and reported as success.
MRESULT OnSetCurrentValue(HWND h, LONG v) {
    bool ok = With(h, [&](Spin& s) {
        if (s.isArray) {
            if (v < 0 || v >= LONG(s.items.size())) return false;
            s.value = v;
        } else {
            s.value = std::clamp(v, s.lower, s.upper);
        }
        return true;
    });
    if (ok) ShowValue(h);
    return MRFROMLONG(ok);
}

MRESULT OnQueryLimits(HWND h, MPARAM mp1, MPARAM mp2) {
    LONG lower = 0, upper = 0;
    With(h, [&](Spin& s) {
        lower = s.isArray ? 0 : s.lower;
        // An empty array reports an upper limit of -1.
        upper = s.isArray ? LONG(s.items.size()) - 1 : s.upper;
        return 0;
    });
    if (mp1) *static_cast<PLONG>(mp1) = upper;
    if (mp2) *static_cast<PLONG>(mp2) = lower;
    return MRFROMLONG(TRUE);
}

MRESULT OnSetTextLimit(HWND h, MPARAM mp1) {
    USHORT limit = SHORT1FROMMP(mp1);
    // Kept here as well as in the field, because TextOf pads to it the next time the value is
    // written.
    HWND edit = With(h, [&](Spin& s) { s.textLimit = limit; return s.edit; });
    return edit ? WinSendMsg(edit, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID) : MRFROMLONG(FALSE);
}

MRESULT OnDestroy(HWND h) {
    WinStopTimer(0, h, kRepeatTimer);
    // Only a capture held by this window is released. The record goes last, in Detach.
    if (WinQueryCapture(HWND_DESKTOP) == h) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    Detach(h);
    return nullptr;
}

}  // namespace

MRESULT EXPENTRY SpinButtonWndProc(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(h, static_cast<PSPBCDATA>(mp1));
    case WM_DESTROY: return OnDestroy(h);
    case WM_SIZE: Layout(h); return nullptr;
    case WM_PAINT: return OnPaint(h);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return OnButtonDown(h, mp1);
    case WM_BUTTON1UP: return OnButtonUp(h);
    case WM_TIMER: return OnTimer(h, mp1);
    case WM_CONTROL: return OnControl(h, mp1);
    case WM_SETFOCUS:
        // The spin button does not keep the focus but hands it to its field, where SpinEditProc
        // sees the keys.
        if (SHORT1FROMMP(mp2) && EditOf(h)) WinSetFocus(HWND_DESKTOP, EditOf(h));
        return nullptr;
    case WM_ENABLE:
        if (HWND edit = EditOf(h)) WinEnableWindow(edit, SHORT1FROMMP(mp1));
        WinInvalidateRect(h, nullptr, FALSE);
        return WinDefWindowProc(h, msg, mp1, mp2);
    case WM_SETWINDOWPARAMS:
    case WM_QUERYWINDOWPARAMS: return ForwardTextParams(h, EditOf(h), msg, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case SPBM_OVERRIDESETLIMITS: return OnSetLimits(h, LONGFROMMP(mp1), LONGFROMMP(mp2), true);
    case SPBM_SETLIMITS: return OnSetLimits(h, LONGFROMMP(mp1), LONGFROMMP(mp2), false);
    case SPBM_QUERYLIMITS: return OnQueryLimits(h, mp1, mp2);
    case SPBM_SETTEXTLIMIT: return OnSetTextLimit(h, mp1);
    // Steps asked for by message skip UserStep, so the owner gets no arrow notification, only the
    // change of text.
    case SPBM_SPINUP: Step(h, LONG(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_SPINDOWN: Step(h, -LONG(LONGFROMMP(mp1))); return MRFROMLONG(TRUE);
    case SPBM_QUERYVALUE: return OnQueryValue(h, mp1, mp2);
    case SPBM_SETARRAY: return OnSetArray(h, mp1, mp2);
    case SPBM_SETCURRENTVALUE: return OnSetCurrentValue(h, LONGFROMMP(mp1));
    case SPBM_SETMASTER: Attach(h, HWNDFROMMP(mp1)); return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(h, msg, mp1, mp2);
    }
}

namespace {
// Registers the class during static initialisation, holding the tree lock around AddClass.
const bool registered = [] {
    os2::pm::TreeGuard g(os2::pm::TreeLock());
    os2::pm::AddClass("#32", SpinButtonWndProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_CLIPCHILDREN, 8);
    return true;
}();
}  // namespace

}  // namespace os2::dlg
