// The help window: a frame whose client shows one page (a panel, the
// contents, the index or search results) as wrapped text with links, under
// a row of Contents, Index, Back and Search buttons and a search field.
// Tab and Shift+Tab pick a link, Enter follows it, Backspace goes back,
// the arrows scroll; a click on a link follows it. The client's window
// text is the page as plain text.
#include "os2/dialogs/HelpInstance.h"
#include "os2/pm/controls/ControlPaint.h"
#include "os2/pmdlg.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>

namespace os2::help {

namespace {

const char kViewerClass[] = "#HelpViewer";
// The button ids double as the command codes that OnCommand receives.
enum : USHORT { kContents = 101, kIndex = 102, kBack = 103, kSearch = 104, kSearchField = 105 };
const LONG kButtonRow = 28, kMargin = 8;
const LONG kTextRgb = 0x000000, kLinkRgb = 0x0000C0, kPageRgb = 0xFFFFFF;

// A word (or the blank after it) placed on the page.
struct Piece {
    std::string text;
    int link = -1;  // index into Viewer::links
    bool title = false;
    // x and cx are pixels from the left margin; line counts text lines from the heading's first,
    // 0, and becomes a height only in PieceRect.
    LONG x = 0, line = 0, cx = 0;
};

// One help window's state, built in stages: page and settings are the input, Compose derives
// heading, runs and links from them, and Layout derives pieces. A change to an earlier stage needs
// the later ones run again. Piece::link and selected both index links, so its order must match
// that of the link runs.
struct Viewer {
    HelpWindowSettings settings;
    HelpPage page;
    // Pages left behind, the latest at the back.
    std::vector<HelpPage> history;
    std::vector<HelpRun> runs;     // the page's body
    std::string heading;
    bool list = false;             // one item per line, no paragraph gaps
    std::vector<USHORT> links;     // target of each link on the page
    std::vector<Piece> pieces;
    int selected = -1;             // link picked with Tab
    LONG lineHeight = 16, descender = 4, top = 0;  // top: first line shown
};

// Guards the map, not the Viewer records. Find hands out a pointer that is used after the lock is
// released, which holds because the records stay with the window's thread and unordered_map does
// not move its elements when it grows.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::unordered_map<HWND, Viewer>& Viewers() {  // by client window; used on the window's thread
    static auto* m = new std::unordered_map<HWND, Viewer>;
    return *m;
}
// Null until ShowHelpPage has added the record, so messages sent while the window is being created
// find none.
Viewer* Find(HWND client) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Viewers().find(client);
    return it == Viewers().end() ? nullptr : &it->second;
}

// An empty needle matches nothing. Adding its size to i, rather than subtracting it from the
// length, keeps a needle longer than hay from wrapping round.
bool ContainsNoCase(const std::string& hay, const std::string& needle) {
    if (needle.empty()) return false;
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (strncasecmp(hay.c_str() + i, needle.c_str(), needle.size()) == 0) return true;
    return false;
}

// Builds the runs of the page the viewer is to show.
void Compose(Viewer& v) {
    const HelpLibrary& lib = *v.settings.library;
    v.runs.clear();
    v.list = v.page.kind != HelpPage::Panel;
    // A list entry is an optional indentation run, a link and a paragraph end; Layout and
    // PagePlainText count on that end to break the line.
    auto item = [&](std::string lead, USHORT target, std::string text) {
        if (!lead.empty()) v.runs.push_back({HelpRun::Text, 0, lead});
        v.runs.push_back({HelpRun::Link, target, std::move(text)});
        v.runs.push_back({HelpRun::ParagraphEnd, 0, ""});
    };
    switch (v.page.kind) {
    case HelpPage::Panel: {
        const HelpPanel* p = lib.Find(v.page.panel);
        v.heading = p ? p->title : "";
        if (p && v.settings.showPanelIds) v.heading = std::to_string(p->id) + "  " + v.heading;
        if (p) v.runs = p->runs;
        break;
    }
    case HelpPage::Contents:
        v.heading = "Contents";
        // Three blanks for each level below the first: level 1 gets 0, level 3 gets 6. The max
        // treats level 0 as 1, as a negative count would turn into a huge size_t.
        for (const auto& p : lib.panels) item(std::string(size_t(3 * (std::max<USHORT>(p.level, 1) - 1)), ' '), p.id, p.title);
        break;
    case HelpPage::Index: {
        v.heading = "Index";
        // Sorts a copy, as the library is const here. The stable sort keeps terms that differ only
        // in case in their source order.
        auto terms = lib.index;
        std::stable_sort(terms.begin(), terms.end(), [](const auto& a, const auto& b) { return strcasecmp(a.term.c_str(), b.term.c_str()) < 0; });
        for (const auto& t : terms) item("", t.panel, t.term);
        break;
    }
    case HelpPage::Search: {
        v.heading = "Search: " + v.page.query;
        for (const auto& p : lib.panels)
            if (ContainsNoCase(p.title, v.page.query) || ContainsNoCase(PlainText(p), v.page.query)) item("", p.id, p.title);
        if (v.runs.empty()) v.runs.push_back({HelpRun::Text, 0, "No panel contains \"" + v.page.query + "\"."});
        break;
    }
    }
    // Collected in run order, the same order in which Layout numbers the links.
    v.links.clear();
    for (const auto& r : v.runs)
        if (r.kind == HelpRun::Link) v.links.push_back(r.target);
    // The picked link and the scroll position belonged to the page before.
    v.selected = -1;
    v.top = 0;
}

// A list ends its items with one line break, a panel its paragraphs with two. An index of A and B
// gives "Index", an empty line, "A" and "B", without a break at the end.
std::string PagePlainText(const Viewer& v) {
    std::string body;
    for (const auto& r : v.runs) body += r.kind == HelpRun::ParagraphEnd ? (v.list ? "\n" : "\n\n") : r.text;
    while (!body.empty() && body.back() == '\n') body.pop_back();
    return v.heading + "\n\n" + body;
}

// The TXTBOX_CONCAT point is where a following string would start, so blanks count in full, which
// the bounding box alone would not promise. The zeroed array gives width 0 if the query fails.
LONG TextWidth(HPS hps, const std::string& s) {
    if (s.empty()) return 0;
    POINTL box[TXTBOX_CONCAT + 1] = {};
    GpiQueryTextBox(hps, LONG(s.size()), s.c_str(), TXTBOX_CONCAT + 1, box);
    return box[TXTBOX_CONCAT].x;
}

// Places the words of the heading and the runs in lines as wide as the client.
void Layout(HWND client, Viewer& v) {
    RECTL r;
    WinQueryWindowRect(client, &r);
    // The lower limit of 40 keeps a usable line width in a very narrow window.
    LONG width = std::max<LONG>(r.xRight - 2 * kMargin, 40);
    HPS hps = WinGetPS(client);
    // Without a presentation space the earlier pieces stay in place.
    if (!hps) return;
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof(fm), &fm) && fm.lMaxBaselineExt > 0) {
        v.lineHeight = fm.lMaxBaselineExt + 2;
        v.descender = fm.lMaxDescender;
    }
    v.pieces.clear();
    LONG x = 0, line = 0;
    auto place = [&](const std::string& word, int link, bool title) {
        LONG cx = TextWidth(hps, word);
        // With width 100, a word of 30 at x 80 would reach 110 and moves to the next line. A word
        // wider than the page stands at x 0 uncut, and a blank never causes a break.
        if (x > 0 && x + cx > width && word != " ") { x = 0; ++line; }
        // Drops the blank left over after a wrap, so that wrapped lines start flush left.
        if (x == 0 && word == " ") return;
        v.pieces.push_back({word, link, title, x, line, cx});
        x += cx;
    };
    auto words = [&](const std::string& text, int link, bool title) {
        size_t at = 0;
        while (at < text.size()) {
            size_t sp = text.find(' ', at);
            // Each blank becomes a piece of its own, so a line can break between words and double
            // blanks keep their width.
            if (sp == at) { place(" ", link, title); ++at; continue; }
            if (sp == std::string::npos) sp = text.size();
            place(text.substr(at, sp - at), link, title);
            at = sp;
        }
    };
    words(v.heading, -1, true);
    // Leaves one empty line below the heading, however many lines the heading took.
    line += 2;
    x = 0;
    int link = 0;
    for (const auto& run : v.runs) {
        if (run.kind == HelpRun::ParagraphEnd) {
            line += v.list ? 1 : 2;
            x = 0;
            continue;
        }
        // Moves x directly, because place drops blanks at the start of a line.
        if (v.list && x == 0 && !run.text.empty() && run.text[0] == ' ') {
            x = TextWidth(hps, run.text);  // the indentation of a contents line
            continue;
        }
        words(run.text, run.kind == HelpRun::Link ? link : -1, false);
        // Counts a link even when its text gave no piece, or later links would lead to the wrong
        // target.
        if (run.kind == HelpRun::Link) ++link;
    }
    WinReleasePS(hps);
}

RECTL PieceRect(HWND client, const Viewer& v, const Piece& p) {
    RECTL r;
    WinQueryWindowRect(client, &r);
    LONG yTop = r.yTop - kButtonRow - kMargin - (p.line - v.top) * v.lineHeight;
    return RECTL{kMargin + p.x, yTop - v.lineHeight, kMargin + p.x + p.cx, yTop};
}

MRESULT OnPaint(HWND client) {
    RECTL all;
    HPS hps = WinBeginPaint(client, NULLHANDLE, &all);
    if (!hps) return nullptr;
    Viewer* v = Find(client);
    RECTL r;
    WinQueryWindowRect(client, &r);
    os2::pm::UseRgb(hps);
    os2::pm::FillRgb(hps, RECTL{0, r.yTop - kButtonRow, r.xRight, r.yTop},
                     os2::pm::ControlColor(client, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, SYSCLR_DIALOGBACKGROUND));
    os2::pm::FillRgb(hps, RECTL{0, 0, r.xRight, r.yTop - kButtonRow}, kPageRgb);
    if (v) {
        for (const auto& p : v->pieces) {
            // A line scrolled off the top would be drawn over the button row.
            if (p.line < v->top) continue;
            RECTL pr = PieceRect(client, *v, p);
            // Pieces are stored in line order, so the ones that follow lie no higher than this
            // one.
            if (pr.yBottom < 0) break;
            bool picked = p.link >= 0 && p.link == v->selected;
            if (picked) os2::pm::FillRgb(hps, pr, 0xC0C0FF);
            GpiSetColor(hps, p.link >= 0 ? kLinkRgb : kTextRgb);
            // The string is placed by its baseline: the descender above the bottom of the line,
            // plus one of the two spare pixels Layout added.
            POINTL at{pr.xLeft, pr.yBottom + v->descender + 1};
            GpiCharStringAt(hps, &at, LONG(p.text.size()), p.text.c_str());
            if (p.title) {  // a heavier heading: the text once more, one pixel on
                POINTL again{at.x + 1, at.y};
                GpiCharStringAt(hps, &again, LONG(p.text.size()), p.text.c_str());
            }
            if (p.link >= 0) {
                // The underline runs two pixels below the baseline.
                POINTL a{pr.xLeft, pr.yBottom + v->descender - 1}, b{pr.xRight - 1, a.y};
                GpiMove(hps, &a);
                GpiLine(hps, &b);
            }
        }
    }
    WinEndPaint(hps);
    return nullptr;
}

// Brings the window in line with runs and heading, so Compose must come first if the page changed.
// Layout precedes the repaint, which draws from the pieces.
void Refresh(HWND client, Viewer& v) {
    Layout(client, v);
    WinSetWindowText(client, PagePlainText(v).c_str());
    WinInvalidateRect(client, nullptr, FALSE);
    WinEnableWindow(WinWindowFromID(client, kBack), !v.history.empty());
}

void Go(HWND client, Viewer& v, const HelpPage& page, bool remember) {
    // Saves the old page before it is overwritten. Back passes false, or stepping back would put
    // the page just left on the history again.
    if (remember) v.history.push_back(v.page);
    v.page = page;
    Compose(v);
    Refresh(client, v);
}

void Follow(HWND client, Viewer& v, int link) {
    // Enter with no link picked arrives here as -1 and does nothing.
    if (link < 0 || size_t(link) >= v.links.size()) return;
    Go(client, v, {HelpPage::Panel, v.links[size_t(link)], ""}, true);
}

void Back(HWND client, Viewer& v) {
    if (v.history.empty()) return;
    // Copied before pop_back destroys the entry.
    HelpPage page = v.history.back();
    v.history.pop_back();
    Go(client, v, page, false);
}

void RunSearch(HWND client, Viewer& v) {
    char query[256] = {};
    WinQueryWindowText(WinWindowFromID(client, kSearchField), sizeof(query), query);
    // An empty field leaves the shown page and the history as they are.
    if (query[0]) Go(client, v, {HelpPage::Search, 0, query}, true);
}

MRESULT OnCommand(HWND client, USHORT id) {
    Viewer* v = Find(client);
    if (!v) return nullptr;
    switch (id) {
    case kContents: Go(client, *v, {HelpPage::Contents, 0, ""}, true); break;
    case kIndex: Go(client, *v, {HelpPage::Index, 0, ""}, true); break;
    case kBack: Back(client, *v); break;
    case kSearch: RunSearch(client, *v); break;
    default: break;
    }
    return nullptr;
}

MRESULT OnChar(HWND client, MPARAM mp1, MPARAM mp2) {
    Viewer* v = Find(client);
    USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
    // FALSE reports the key as not handled; releases and plain characters end here.
    if (!v || (fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return MRFROMLONG(FALSE);
    // While the search field has the focus, Tab, Backspace and the arrows are left alone, and
    // Enter starts a search instead of following a link.
    bool inField = WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(client, kSearchField);
    int n = int(v->links.size());
    switch (vk) {
    case VK_TAB:
    case VK_BACKTAB:
        if (inField || !n) return MRFROMLONG(FALSE);
        // Wraps at both ends. With 3 links, Tab goes from -1 to 0 and from 2 to 0; backwards, both
        // -1 and 0 lead to 2.
        v->selected = (vk == VK_BACKTAB || (fs & KC_SHIFT)) ? (v->selected <= 0 ? n - 1 : v->selected - 1) : (v->selected + 1) % n;
        WinInvalidateRect(client, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    case VK_ENTER:
    case VK_NEWLINE:
        if (inField) RunSearch(client, *v);
        else Follow(client, *v, v->selected);
        return MRFROMLONG(TRUE);
    case VK_BACKSPACE:
        if (inField) return MRFROMLONG(FALSE);
        Back(client, *v);
        return MRFROMLONG(TRUE);
    case VK_UP:
    case VK_DOWN:
        if (inField) return MRFROMLONG(FALSE);
        // Moves by one line, and Up stops at the heading.
        v->top = std::max<LONG>(0, v->top + (vk == VK_DOWN ? 1 : -1));
        WinInvalidateRect(client, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    default: return MRFROMLONG(FALSE);
    }
}

MRESULT OnButton1Down(HWND client, MPARAM mp1) {
    WinSetFocus(HWND_DESKTOP, client);
    Viewer* v = Find(client);
    if (!v) return MRFROMLONG(TRUE);
    // The casts keep the sign, as a coordinate can be negative.
    POINTL pt{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    for (const auto& p : v->pieces)
        if (p.link >= 0 && p.line >= v->top) {
            RECTL r = PieceRect(client, *v, p);
            if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) {
                Follow(client, *v, p.link);
                // Leaving the loop is required: Follow has rebuilt the pieces, so p and the loop's
                // iterator are no longer valid.
                break;
            }
        }
    return MRFROMLONG(TRUE);
}

MRESULT OnSize(HWND client) {
    RECTL r;
    WinQueryWindowRect(client, &r);
    LONG y = r.yTop - kButtonRow + 4, x = 4;
    for (USHORT id : {kContents, kIndex, kBack}) {
        WinSetWindowPos(WinWindowFromID(client, id), 0, x, y, 72, kButtonRow - 8, SWP_MOVE | SWP_SIZE);
        x += 76;
    }
    // The field takes what the buttons leave, but at least 60. In a client 560 wide x is 232 after
    // three buttons, the field gets 560 - 232 - 84 = 244, and Search runs from 486 to 558.
    LONG field = std::max<LONG>(60, r.xRight - x - 84);
    WinSetWindowPos(WinWindowFromID(client, kSearchField), 0, x + 4, y + 2, field, kButtonRow - 12, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(WinWindowFromID(client, kSearch), 0, x + field + 10, y, 72, kButtonRow - 8, SWP_MOVE | SWP_SIZE);
    // Line breaks depend on the width, so the words are placed anew; CS_SIZEREDRAW brings the
    // repaint.
    if (Viewer* v = Find(client)) Layout(client, *v);
    return nullptr;
}

MRESULT OnCreate(HWND client) {
    const struct { USHORT id; const char* text; } buttons[] = {{kContents, "~Contents"}, {kIndex, "~Index"}, {kBack, "~Back"}, {kSearch, "~Search"}};
    // The size of 10 by 10 is provisional, as OnSize places the controls. BS_NOPOINTERFOCUS leaves
    // the focus where it was when a button is clicked, so the page keys go on working.
    for (const auto& b : buttons)
        WinCreateWindow(client, WC_BUTTON, b.text, WS_VISIBLE | BS_PUSHBUTTON | BS_NOPOINTERFOCUS, 0, 0, 10, 10, client, HWND_TOP, b.id, nullptr, nullptr);
    WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL, 0, 0, 10, 10, client, HWND_TOP, kSearchField, nullptr, nullptr);
    return nullptr;
}

MRESULT OnDestroy(HWND client) {
    std::lock_guard<std::mutex> g(Lock());
    // Ends the life of the Viewer, and with it any pointer that Find returned.
    Viewers().erase(client);
    return nullptr;
}

MRESULT EXPENTRY ViewerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_PAINT: return OnPaint(hwnd);
    case WM_SIZE: return OnSize(hwnd);
    case WM_COMMAND: return OnCommand(hwnd, SHORT1FROMMP(mp1));
    case WM_CHAR: return OnChar(hwnd, mp1, mp2);
    case WM_BUTTON1DOWN: return OnButton1Down(hwnd, mp1);
    case WM_CLOSE: WinShowWindow(WinQueryWindow(hwnd, QW_PARENT), FALSE); return nullptr;  // help stays for the next request
    case WM_HELP: return nullptr;  // the help window has no help of its own
    case WM_DESTROY: return OnDestroy(hwnd);
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND ClientOf(HWND frame) { return frame ? WinWindowFromID(frame, FID_CLIENT) : 0; }

void Place(HWND frame, const HelpWindowSettings& s) {
    RECTL c = s.cover;
    // An empty or inverted cover selects a default place. On a 1024 by 768 screen that is 560 by
    // 420 pixels with its lower left corner at (170, 128).
    if (c.xRight <= c.xLeft || c.yTop <= c.yBottom) {
        LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        c = RECTL{cx / 6, cy / 6, cx / 6 + std::min<LONG>(560, cx * 2 / 3), cy / 6 + std::min<LONG>(420, cy * 2 / 3)};
    }
    WinSetWindowPos(frame, 0, c.xLeft, c.yBottom, c.xRight - c.xLeft, c.yTop - c.yBottom, SWP_MOVE | SWP_SIZE);
}

}  // namespace

HWND ShowHelpPage(HWND frame, const HelpWindowSettings& settings, const HelpPage& page) {
    HWND client = ClientOf(frame);
    // A frame of 0, or one whose client has no record, gets a new window; otherwise the open one
    // is reused with the settings it has, and the settings argument is not applied.
    if (!client || !Find(client)) {
        WinRegisterClass(0, kViewerClass, ViewerWndProc, CS_SIZEREDRAW | CS_CLIPCHILDREN, 0);
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kViewerClass, settings.title.c_str(), 0, 0, 0, &client);
        if (!frame || !client) return 0;
        {
            std::lock_guard<std::mutex> g(Lock());
            // The record must exist before Go below, which works on what Find returns.
            Viewers()[client].settings = settings;
        }
        Place(frame, settings);
    }
    Viewer* v = Find(client);
    // A page of kind Panel with id 0 is not remembered, so Back does not lead to it.
    Go(client, *v, page, v->page.kind != HelpPage::Panel || v->page.panel != 0);
    // Position and size are ignored here because SWP_MOVE and SWP_SIZE are not given, so a reused
    // window stays where the user put it.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinSetFocus(HWND_DESKTOP, client);
    return frame;
}

HelpPage CurrentHelpPage(HWND frame) {
    Viewer* v = Find(ClientOf(frame));
    return v ? v->page : HelpPage{};
}

void UpdateHelpWindow(HWND frame, const HelpWindowSettings& settings) {
    HWND client = ClientOf(frame);
    Viewer* v = Find(client);
    if (!v) return;
    // Compared before the settings are replaced. An unchanged cover must not undo a move made by
    // the user.
    bool moved = std::memcmp(&v->settings.cover, &settings.cover, sizeof(RECTL)) != 0;
    v->settings = settings;
    WinSetWindowText(frame, settings.title.c_str());
    if (moved) Place(frame, settings);
    // A panel absent from the new library gives way to the contents, without an entry in the
    // history.
    if (v->page.kind == HelpPage::Panel && !settings.library->Find(v->page.panel)) v->page = {HelpPage::Contents, 0, ""};
    Compose(*v);
    Refresh(client, *v);
}

}  // namespace os2::help
