// The container's views: the texts of details columns, where records go
// in the name, flow and icon views, searching and sorting, and what the
// tree paints (checked in pixels of the headless desktop).
#include "os2/dialogs/ContainerFields.h"
#include "tests/os2/container/ContainerTestSupport.h"
#include "os2/internal/BitmapAccess.h"
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>

namespace {

using cnrtest::Send;
using cnrtest::SendRec;
using cnrtest::TextOf;

// A file record as a program might define it: the record core, then its data.
struct FileRec {
    // The core has to stay the first member. That lets a FileRec pointer be used as a record
    // pointer, and makes the offsets of the other members valid as column offsets, which count
    // from the start of the record.
    MINIRECORDCORE core;
    PSZ name;
    ULONG size;
    CDATE date;
    CTIME time;
    HPOINTER icon;
};

// Makes a column description with everything else zero, so it has no title and no width unless the
// caller adds them.
FIELDINFO Field(ULONG flData, size_t offset) {
    FIELDINFO f{};
    f.cb = sizeof(f);
    f.flData = flData;
    f.offStruct = ULONG(offset);
    return f;
}

TEST(ContainerDetails, ColumnTextsByType) {
    FileRec rec{};
    char name[] = "readme.txt";
    rec.name = name;
    rec.size = 4096;
    // CDATE is given as day, month, year, while the column shows the month first: 17, 12, 2026
    // becomes 12-17-2026. The time is padded to two digits and its hundredths are left out.
    rec.date = CDATE{17, 12, 2026};
    rec.time = CTIME{9, 5, 3, 0};
    // The node is filled in by hand, so the texts can be worked out without a window or a PM
    // thread.
    os2::dlg::cnr::RecordNode node;
    node.rec = reinterpret_cast<PRECORDCORE>(&rec);
    // The size of the whole record is the limit for reading a column. An offset of sizeof(FileRec)
    // - 2 leaves 2 bytes for a ULONG of 4, so that column must give an empty text.
    node.bytes = sizeof(rec);
    struct Case { ULONG flData; size_t offset; const char* text; };
    const Case cases[] = {
        {CFA_STRING | CFA_LEFT, offsetof(FileRec, name), "readme.txt"},
        {CFA_ULONG | CFA_RIGHT, offsetof(FileRec, size), "4096"},
        {CFA_DATE, offsetof(FileRec, date), "12-17-2026"},
        {CFA_TIME, offsetof(FileRec, time), "09:05:03"},
        {CFA_BITMAPORICON, offsetof(FileRec, icon), ""},
        {CFA_ULONG, sizeof(FileRec) - 2, ""},   // would read past the record
        {CFA_STRING, sizeof(FileRec) + 64, ""},  // far outside it
    };
    for (const auto& k : cases) EXPECT_EQ(os2::dlg::cnr::FieldText(Field(k.flData, k.offset), node), k.text) << k.offset;
    rec.name = nullptr;
    EXPECT_EQ(os2::dlg::cnr::FieldText(Field(CFA_STRING, offsetof(FileRec, name)), node), "") << "no string";
    FIELDINFO titled = Field(CFA_STRING, 0);
    char title[] = "Size";
    titled.pTitleData = title;
    EXPECT_EQ(os2::dlg::cnr::FieldTitle(titled), "Size");
}

// Pixels of ink (not the background) in a window rectangle.
int Ink(HWND h, const RECTL& r, ULONG background) {
    int n = 0;
    // The top and right edges are not part of the rectangle, as usual for a RECTL. Each pixel
    // whose colour differs from the background adds 1, so lines and frames count as ink just like
    // text.
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x) n += os2::pmtest::WindowPixel(h, x, y) != background;
    return n;
}

TEST(ContainerDetails, ColumnsTitlesAndAlignment) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_DETAIL | CA_DETAILSVIEWTITLES);
    // Columns and records hold pointers to these texts, and painting goes on after the lambda that
    // sets them has ended, so they stand outside it.
    char nameTitle[] = "Name", sizeTitle[] = "Size", name[] = "a.txt";
    PFIELDINFO sizeField = nullptr;
    PRECORDCORE r = nullptr;
    pm.Run([&] {
        auto* f = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(t.cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), MPVOID)));
        ASSERT_NE(f, nullptr);
        f->flData = CFA_STRING | CFA_LEFT | CFA_SEPARATOR;
        f->pTitleData = nameTitle;
        // For a CFA_STRING column the offset leads to the PSZ in the record, not to the characters
        // themselves.
        f->offStruct = offsetof(FileRec, name);
        f->cxWidth = 100;
        sizeField = f->pNextFieldInfo;
        sizeField->flData = CFA_ULONG | CFA_RIGHT;
        sizeField->pTitleData = sizeTitle;
        sizeField->offStruct = offsetof(FileRec, size);
        sizeField->cxWidth = 120;
        // Both columns go in as one chain and keep their order even at CMA_FIRST: the second one
        // allocated is the one found at CMA_LAST.
        FIELDINFOINSERT fi{sizeof(fi), reinterpret_cast<PFIELDINFO>(CMA_FIRST), TRUE, 2};
        EXPECT_EQ(Send(t.cnr, CM_INSERTDETAILFIELDINFO, f, &fi), 2);
        EXPECT_EQ(PVOIDFROMMR(WinSendMsg(t.cnr, CM_QUERYDETAILFIELDINFO, MPVOID, MPFROMSHORT(CMA_LAST))), sizeField);
        // The extra bytes are what FileRec adds to the record core, so the cast below covers
        // memory that was really allocated. The members are set before the insert, so the record
        // is complete when it is first shown.
        r = t.Make("", sizeof(FileRec) - sizeof(MINIRECORDCORE));
        auto* fr = reinterpret_cast<FileRec*>(r);
        fr->name = name;
        fr->size = 7;
        t.Insert(r);
    });
    // Pixels may be read only after the paints caused by the inserts have run.
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL row = pm.Run([&] { return t.RecordRect(r); });
    ULONG back = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0);
    // The number stands at the right of its column (x from 100 to 220).
    LONG left = row.xLeft;
    // The name column is 100 wide and the size column 120, so the latter is split in the middle at
    // 160. A single digit set to the right leaves the left half empty; if it were set to the left,
    // both checks would fail.
    RECTL sizeLeft{left + 100, row.yBottom, left + 160, row.yTop}, sizeRight{left + 160, row.yBottom, left + 220, row.yTop};
    EXPECT_EQ(Ink(t.cnr, sizeLeft, back), 0);
    EXPECT_GT(Ink(t.cnr, sizeRight, back), 3);
    // Stops 2 pixels short of the column's width of 100, so that a separator line at its edge is
    // not counted as text.
    RECTL nameCell{left, row.yBottom, left + 98, row.yTop};
    EXPECT_GT(Ink(t.cnr, nameCell, back), 3) << "the name column";
    // Coordinates grow upwards, so the titles above the first row lie beyond its yTop.
    RECTL headings{left, row.yTop + 2, left + 98, row.yTop + 20};
    EXPECT_GT(Ink(t.cnr, headings, back), 3) << "column titles above the rows";
    pm.Run([&] {
        CNRINFO ci{};
        Send(t.cnr, CM_QUERYCNRINFO, &ci, MPFROMSHORT(sizeof(ci)));
        EXPECT_EQ(ci.cFields, 2u);
        // The first call frees the column, so the array then holds a pointer to memory that is
        // gone. The second call must therefore be answered by comparing the pointer with the
        // columns still there, without reading through it. It gives -1, whereas the first gave the
        // one column left.
        PFIELDINFO gone[] = {sizeField};
        EXPECT_EQ(Send(t.cnr, CM_REMOVEDETAILFIELDINFO, gone, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE)), 1);
        EXPECT_EQ(Send(t.cnr, CM_REMOVEDETAILFIELDINFO, gone, MPFROM2SHORT(1, CMA_FREE)), -1) << "not a column any more";
    });
}

TEST(ContainerViews, NameFlowAndIconLayouts) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_NAME);
    std::vector<PRECORDCORE> recs;
    pm.Run([&] {
        // Forty records are more than fit below each other in the window, which the flow view
        // needs before it starts another column.
        for (int i = 0; i < 40; ++i) recs.push_back(t.Add("item " + std::to_string(i)));
    });
    // Asks anew on every call, so that the checks after setView see the new layout and not a
    // stored rectangle.
    auto rect = [&](int i) { return pm.Run([&] { return t.RecordRect(recs[size_t(i)]); }); };
    EXPECT_EQ(rect(1).xLeft, rect(0).xLeft) << "one column";
    EXPECT_LT(rect(1).yTop, rect(0).yTop) << "downwards";
    auto setView = [&](ULONG attr) {
        pm.Run([&] {
            CNRINFO ci{};
            // The mask CMA_FLWINDOWATTR says which member counts; the others stay zero and are not
            // taken over.
            ci.flWindowAttr = attr;
            Send(t.cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
        });
    };
    setView(CV_NAME | CV_FLOW);
    EXPECT_GT(rect(39).xLeft, rect(0).xLeft) << "the records flow into more columns";
    setView(CV_ICON);
    EXPECT_GT(rect(1).xLeft, rect(0).xLeft) << "icons go side by side";
    EXPECT_EQ(rect(1).yTop, rect(0).yTop);
}

TEST(ContainerViews, FontFromThePresentationParameter) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_TEXT);
    PRECORDCORE r = nullptr;
    pm.Run([&] { r = t.Add("Idle"); });
    auto height = [&] {
        RECTL rc = pm.Run([&] { return t.RecordRect(r); });
        return rc.yTop - rc.yBottom;
    };
    LONG normal = height();
    // The length of a presentation parameter includes the closing zero, which sizeof of a literal
    // does as well.
    pm.Run([&] { WinSetPresParam(t.cnr, PP_FONTNAMESIZE, sizeof("24.Helv"), const_cast<char*>("24.Helv")); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_GT(height(), normal) << "24 points are taller";
    // Set while the 24 point font is in use, so a height equal to the first one proves a return to
    // the default font; simply keeping the previous font would fail.
    pm.Run([&] { WinSetPresParam(t.cnr, PP_FONTNAMESIZE, sizeof("8.NoSuchFace"), const_cast<char*>("8.NoSuchFace")); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_EQ(height(), normal) << "an unknown face leaves the default font";
}

// The sign of strcmp is turned round for a descending order. The comparison goes by character
// codes, where small letters come after capitals, so "apple" is put before "Apps".
SHORT EXPENTRY ByTextDescending(PRECORDCORE a, PRECORDCORE b, PVOID) { return SHORT(-std::strcmp(a->pszIcon, b->pszIcon)); }

TEST(ContainerViews, SearchAndSort) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE c = t.Add("C:");
        t.Add("Apps", c);
        t.Add("apple", c);
        t.Add("D:");
        struct Case { const char* text; ULONG prefix; ULONG caseSensitive; const char* found; };
        // The records are searched in tree order: C:, Apps, apple, D:. Without regard to case
        // "app" stops at Apps; with it, Apps is passed over and apple is found. "pl" occurs inside
        // apple but begins no record, so the prefix search for it comes back empty.
        const Case cases[] = {
            {"app", TRUE, FALSE, "Apps"}, {"app", TRUE, TRUE, "apple"}, {"pl", FALSE, FALSE, "apple"},
            {"pl", TRUE, FALSE, ""},       {"d:", TRUE, FALSE, "D:"},
        };
        for (const auto& k : cases) {
            SEARCHSTRING ss{sizeof(ss), const_cast<PSZ>(k.text), k.prefix, k.caseSensitive, CV_TREE};
            EXPECT_EQ(TextOf(SendRec(t.cnr, CM_SEARCHSTRING, &ss, reinterpret_cast<PRECORDCORE>(CMA_FIRST))), k.found) << k.text;
        }
        SEARCHSTRING again{sizeof(again), const_cast<PSZ>("ap"), TRUE, FALSE, CV_TREE};
        PRECORDCORE first = SendRec(t.cnr, CM_SEARCHSTRING, &again, reinterpret_cast<PRECORDCORE>(CMA_FIRST));
        // The search begins behind the given record. first is Apps, which matches too, and would
        // be found again for ever if the start were included.
        EXPECT_EQ(TextOf(SendRec(t.cnr, CM_SEARCHSTRING, &again, first)), "apple") << "from a found record on";
        // Sorting works on each level by itself: D: and C: change places at the root, and the
        // children of C: change places below it.
        EXPECT_TRUE(Send(t.cnr, CM_SORTRECORD, reinterpret_cast<PVOID>(ByTextDescending), MPVOID));
        EXPECT_EQ(t.Shape(), "D: C:(apple Apps)");
        CNRINFO ci{};
        // CM_SORTRECORD arranged the records already there. Setting pSortRecord makes later
        // inserts follow the order as well: E: lands in front and A: at the end, although both are
        // added without a place.
        ci.pSortRecord = reinterpret_cast<PVOID>(ByTextDescending);
        Send(t.cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_PSORTRECORD));
        t.Add("E:");
        t.Add("A:");
        EXPECT_EQ(t.Shape(), "E: D: C:(apple Apps) A:") << "inserts keep the order";
    });
}

TEST(ContainerPaint, SelectionCursorAndClosedBranches) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    PRECORDCORE a = nullptr, a1 = nullptr, b = nullptr;
    pm.Run([&] {
        a = t.Add("alpha");
        a1 = t.Add("child", a);
        b = t.Add("beta");
        Send(t.cnr, CM_SETRECORDEMPHASIS, b, MPFROM2SHORT(TRUE, CRA_SELECTED));
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    ULONG back = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), hilite = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0);
    RECTL rb = pm.Run([&] { return t.RecordRect(b); });
    // yTop is just outside the rectangle, so yTop - 2 is its second row of pixels. So near the
    // corner the point should show the background of the record and not its text.
    EXPECT_EQ(os2::pmtest::WindowPixel(t.cnr, rb.xLeft + 1, rb.yTop - 2), hilite) << "the selected record";
    RECTL ra = pm.Run([&] { return t.RecordRect(a); });
    EXPECT_EQ(os2::pmtest::WindowPixel(t.cnr, ra.xLeft + 1, ra.yTop - 2), back);
    RECTL child = pm.Run([&] { return t.RecordRect(a1); });
    EXPECT_GT(Ink(t.cnr, child, back), 3) << "the child shows";
    // The strip to the left of the child's text and below alpha's row, where no record text
    // stands, so ink here comes from the tree's own drawing.
    RECTL line{ra.xLeft - 30, child.yBottom, child.xLeft, ra.yBottom};
    EXPECT_GT(Ink(t.cnr, line, back), 3) << "tree lines and the button";
    pm.Run([&] { Send(t.cnr, CM_COLLAPSETREE, a); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL nowB = pm.Run([&] { return t.RecordRect(b); });
    // The child's rectangle was taken before the branch was closed, so this compares beta's new
    // place with the child's old one.
    EXPECT_EQ(nowB.yTop, child.yTop) << "beta moves up into the child's place";
    // beta's old row lies in this area. Ink here would mean that the place it left was not erased.
    EXPECT_EQ(Ink(t.cnr, RECTL{0, 20, 380, nowB.yBottom - 2}, back), 0) << "nothing below the last record";
}

// Callers give a plain RGB value and the alpha byte is set to opaque here. The bitmap belongs to
// the caller, who has to delete it.
HBITMAP Solid(LONG cx, LONG cy, uint32_t rgb) { return os2::CreateBitmapFromSurface(os2::Surface(cx, cy, 0xFF000000u | rgb)); }

// The monitor's tree: a picture for each record and bitmaps for the tree's
// open and closed buttons, all drawn at the sizes the container was given.
TEST(ContainerPaint, RecordPicturesAndTreeBitmaps) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_TREE | CV_TEXT | CA_DRAWICON | CA_TREELINE);
    // Three different colours, so that a single pixel tells which bitmap was drawn. The picture is
    // 32 by 32 but the container is told 20 by 20, so an icon height of 20 shows that the
    // container's size wins.
    HBITMAP open = Solid(15, 15, 0xFF0000), closed = Solid(15, 15, 0x0000FF), picture = Solid(32, 32, 0x00FF00);
    PRECORDCORE host = nullptr;
    pm.Run([&] {
        CNRINFO ci{};
        ci.slBitmapOrIcon = SIZEL{20, 20};
        ci.slTreeBitmapOrIcon = SIZEL{15, 15};
        ci.hbmExpanded = open;
        ci.hbmCollapsed = closed;
        Send(t.cnr, CM_SETCNRINFO, &ci, MPFROMLONG(CMA_SLBITMAPORICON | CMA_TREEBITMAP | CMA_SLTREEBITMAPORICON));
        host = t.Make("host");
        // The picture is set between Make and Insert, so the record already has it when it is
        // first laid out and painted.
        host->hptrIcon = picture;
        t.Insert(host);
        // host needs a child, or there would be no branch to open and close and no button to look
        // at.
        t.Add("connection", host);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL button = pm.Run([&] { return t.RecordRect(host, CMA_TREEICON); }), icon = pm.Run([&] { return t.RecordRect(host, CMA_ICON); });
    EXPECT_EQ(button.xRight - button.xLeft, 15);
    EXPECT_EQ(icon.yTop - icon.yBottom, 20);
    EXPECT_EQ(os2::pmtest::WindowPixel(t.cnr, (button.xLeft + button.xRight) / 2, (button.yBottom + button.yTop) / 2), 0xFF0000u);
    EXPECT_EQ(os2::pmtest::WindowPixel(t.cnr, (icon.xLeft + icon.xRight) / 2, (icon.yBottom + icon.yTop) / 2), 0x00FF00u);
    pm.Run([&] { Send(t.cnr, CM_COLLAPSETREE, host); });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    // The button's rectangle from before the collapse still holds, because closing the branch
    // changes only what is below host.
    EXPECT_EQ(os2::pmtest::WindowPixel(t.cnr, (button.xLeft + button.xRight) / 2, (button.yBottom + button.yTop) / 2), 0x0000FFu);
    pm.Run([&] { WinDestroyWindow(t.owner); });  // before its bitmaps go
    for (HBITMAP b : {open, closed, picture}) GpiDeleteBitmap(b);
}

TEST(ContainerPaint, TenThousandRecords) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_TREE | CV_TEXT);
    PRECORDCORE last = nullptr;
    pm.Run([&] {
        // All 10000 records come from one request as a chain. The loop gives each its text and
        // leaves last at the end of the chain, which is needed further down.
        auto* first = SendRec(t.cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(10000));
        ASSERT_NE(first, nullptr);
        // Static, because all the records share this text and the container still paints it after
        // the lambda has returned.
        static char text[] = "record";
        for (PRECORDCORE r = first; r; r = r->preccNextRecord) {
            r->pszIcon = text;
            last = r;
        }
        RECORDINSERT ri{sizeof(ri), reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, 10000};
        EXPECT_EQ(Send(t.cnr, CM_INSERTRECORD, first, &ri), 10000);
    });
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    pm.Run([&] {
        // Key presses go to the window with the focus, so without this the End key would not reach
        // the container.
        WinSetFocus(HWND_DESKTOP, t.cnr);
        // The cursor is already on the last record when End is pressed. What counts is where the
        // view ends up: the record has to lie inside the viewport from bottom to top.
        Send(t.cnr, CM_SETRECORDEMPHASIS, last, MPFROM2SHORT(TRUE, CRA_CURSORED));
    });
    os2::pmtest::PressKey(VK_END);
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    RECTL r = pm.Run([&] { return t.RecordRect(last); });
    RECTL view{};
    pm.Run([&] { Send(t.cnr, CM_QUERYVIEWPORTRECT, &view, MPFROM2SHORT(CMA_WINDOW, FALSE)); });
    EXPECT_GE(r.yBottom, view.yBottom) << "scrolled to the last record";
    EXPECT_LE(r.yTop, view.yTop);
}

}  // namespace
