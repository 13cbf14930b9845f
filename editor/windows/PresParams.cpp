// SavePresParams, ApplyPresParams and ApplyMenuFont over the record.
#include "editor/windows/PresParams.h"
#include <cstring>
#include "editor/startup/EditorState.h"
#include "editor/records/Main.h"
#include "editor/records/StatusWindow.h"
#include "editor/records/ToolWindow.h"

using namespace presparams;
using quillpad::Ini;

namespace {

constexpr char kDefaultBarFont[] = "11.System VIO";
constexpr char kDefaultMenuFont[] = "9.WarpSans";
constexpr LONG kLightGrey = 0xC0C0C0;

// Returns the colour set on the window itself; QPF_NOINHERIT keeps an owner's colour from being
// taken for it. Zero means black as well as not set, which is why callers record only values above
// 0.
LONG QueryColor(HWND hwnd, ULONG id) {
    LONG rgb = 0;
    if (!hwnd || WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, &rgb, QPF_NOINHERIT) != sizeof rgb) return 0;
    return rgb;
}

std::string QueryFont(HWND hwnd) {
    // Zeroed, and queried with one byte less than its size, so the text always ends in a NUL.
    char font[kFontSize] = {};
    if (!hwnd || !WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof font - 1, font, QPF_NOINHERIT)) return {};
    return std::string(font, strnlen(font, sizeof font));
}

// Clears the whole field first, so no tail of a longer old name remains, and cuts the text to size
// - 1 bytes to keep a final NUL: the 68-byte title field holds at most 67 characters. The caller
// must pass a field that lies inside the record.
void StoreFont(size_t offset, size_t size, const std::string& font) {
    uint8_t* field = Ini().presParams + offset;
    std::memset(field, 0, size);
    std::memcpy(field, font.data(), std::min(font.size(), size - 1));
}

void SetColor(HWND hwnd, ULONG id, LONG rgb) {
    // Zero passes and sets black; only negative values are skipped.
    if (hwnd && rgb >= 0) WinSetPresParam(hwnd, id, sizeof rgb, &rgb);
}

void SetFont(HWND hwnd, const std::string& font) {
    // The length passed includes the terminating NUL.
    if (hwnd && !font.empty()) WinSetPresParam(hwnd, PP_FONTNAMESIZE, ULONG(font.size() + 1), const_cast<char*>(font.c_str()));
}

// The fonts and colours of a status line or toolbar window, black on light
// grey when the record holds one colour for both. A record without either
// colour leaves the bar's own: read back by the next save, the grey would
// replace them for good.
void ApplyBar(HWND hwnd, size_t fontAt, size_t foreAt, size_t backAt) {
    std::string font = PresParamFont(fontAt, kFontSize);
    SetFont(hwnd, font.size() < 3 ? kDefaultBarFont : font);
    LONG fore = PresParamValue(foreAt), back = PresParamValue(backAt);
    if (fore == 0 && back == 0) return;
    // For example, 0x0000FF stored for both would hide the text, so black on light grey is set
    // instead. If only one of the two is 0, both are applied as stored.
    if (fore == back) {
        fore = 0;
        back = kLightGrey;
    }
    if (fore != back) {
        SetColor(hwnd, PP_FOREGROUNDCOLOR, fore);
        SetColor(hwnd, PP_BACKGROUNDCOLOR, back);
    }
}

// Each value is stored only when the window has one of its own, so whatever the user did not
// change keeps its old entry in the record.
void SaveBar(HWND hwnd, size_t fontAt, size_t foreAt, size_t backAt) {
    if (LONG back = QueryColor(hwnd, PP_BACKGROUNDCOLOR); back > 0) SetPresParamValue(backAt, back);
    if (LONG fore = QueryColor(hwnd, PP_FOREGROUNDCOLOR); fore > 0) SetPresParamValue(foreAt, fore);
    if (std::string font = QueryFont(hwnd); font.size() > 3) StoreFont(fontAt, kFontSize, font);
}

}  // namespace

int32_t PresParamValue(size_t offset) {
    int32_t v = 0;
    // The last offset that fits is 636; beyond it reads give 0 and writes are dropped. The copy
    // through memcpy needs no alignment of the byte array.
    if (offset + sizeof v <= kRecordSize) std::memcpy(&v, Ini().presParams + offset, sizeof v);
    return v;
}

void SetPresParamValue(size_t offset, int32_t value) {
    if (offset + sizeof value <= kRecordSize) std::memcpy(Ini().presParams + offset, &value, sizeof value);
}

std::string PresParamFont(size_t offset, size_t size) {
    const char* field = reinterpret_cast<const char*>(Ini().presParams + offset);
    // strnlen stops at the field's end, so a field without a NUL does not run into the next one.
    return std::string(field, strnlen(field, size));
}

void SavePresParams(MainWindow* main) {
    Main* m = MainObject();
    if (!main || !main->hWndFrame || (m && m->Closing) || main->Loading) return;
    HWND title = WinWindowFromID(main->hWndFrame, FID_TITLEBAR);
    if (LONG c = QueryColor(title, PP_ACTIVECOLOR); c > 0) SetPresParamValue(kTitleActive, c);
    if (LONG c = QueryColor(title, PP_ACTIVETEXTBGNDCOLOR); c > 0) SetPresParamValue(kTitleTextBack, c);
    if (LONG c = QueryColor(title, PP_ACTIVETEXTFGNDCOLOR); c > 0) SetPresParamValue(kTitleTextFore, c);
    if (std::string font = QueryFont(title); font.size() > 3) StoreFont(kTitleFont, kTitleFontSize, font);
    if (HWND menu = main->hMenuCurrent) {
        if (LONG c = QueryColor(menu, PP_MENUBACKGROUNDCOLOR); c > 0) SetPresParamValue(kMenuBack, c);
        if (LONG c = QueryColor(menu, PP_MENUFOREGROUNDCOLOR); c > 0) SetPresParamValue(kMenuFore, c);
        if (std::string font = QueryFont(menu); font.size() > 3) StoreFont(kMenuFont, kFontSize, font);
    }
    // A hidden bar is skipped and its stored entries stay as they are.
    if (main->StatusWnd && main->hWndStatus && WinIsWindowVisible(main->hWndStatus) && main->StatusHeight > 0)
        SaveBar(main->StatusWnd->hWndClient, kStatusFont, kStatusFore, kStatusBack);
    if (main->ToolWnd && main->hWndTool && WinIsWindowVisible(main->hWndTool) && main->ToolHeight > 0)
        SaveBar(main->ToolWnd->hWndClient, kToolFont, kToolFore, kToolBack);
}

void ApplyPresParams(MainWindow* main, HWND frame) {
    if (!main || !frame || main->PresParamsApplied) return;
    // Set before anything is applied, so a call arriving meanwhile returns at once.
    main->PresParamsApplied = 1;
    const LONG wasOn = main->PresParamsOn;
    main->PresParamsOn = 0;  // what is applied here is not a change to record
    HWND title = WinWindowFromID(frame, FID_TITLEBAR);
    // Unlike the bars, the title bar gets no default font: with an entry of three characters or
    // fewer it keeps its own.
    if (std::string font = PresParamFont(kTitleFont, kTitleFontSize); font.size() > 3) SetFont(title, font);
    if (LONG c = PresParamValue(kTitleActive); c > 0) SetColor(title, PP_ACTIVECOLOR, c);
    if (LONG c = PresParamValue(kTitleTextBack); c > 0) SetColor(title, PP_ACTIVETEXTBGNDCOLOR, c);
    if (LONG c = PresParamValue(kTitleTextFore); c > 0) SetColor(title, PP_ACTIVETEXTFGNDCOLOR, c);
    if (StatusWindow* s = main->StatusWnd) {
        // The buttons are windows of their own, so each gets the font and colours separately. A
        // null handle is harmless, since SetFont and SetColor test it.
        for (HWND h : {s->hWndClient, s->hButtonWrap, s->hButtonLC, s->hButtonNP}) ApplyBar(h, kStatusFont, kStatusFore, kStatusBack);
    }
    if (ToolWindow* t = main->ToolWnd) ApplyBar(t->hWndClient, kToolFont, kToolFore, kToolBack);
    main->PresParamsOn = wasOn;
}

void ApplyMenuFont(MainWindow* main, HWND menu) {
    if (!menu) return;
    // PresParamsOn is 0 while the menu is changed and gets its former value back at the end, as in
    // ApplyPresParams. A menu without a main window is accepted.
    const LONG wasOn = main ? main->PresParamsOn : 0;
    if (main) main->PresParamsOn = 0;
    std::string font = PresParamFont(kMenuFont, kFontSize);
    SetFont(menu, font.size() <= 3 ? kDefaultMenuFont : font);
    LONG fore = PresParamValue(kMenuFore), back = PresParamValue(kMenuBack);
    // Equal colours would make the text unreadable, and a record with neither colour holds 0 for
    // both; in either case the menu keeps its own colours.
    if (fore != back) {
        SetColor(menu, PP_MENUBACKGROUNDCOLOR, back);
        // Disabled items have a separate background colour, set alike so that they match the rest
        // of the menu.
        SetColor(menu, PP_MENUDISABLEDBGNDCOLOR, back);
        SetColor(menu, PP_MENUFOREGROUNDCOLOR, fore);
    }
    if (main) main->PresParamsOn = wasOn;
}

void ForgetPresParamsApplied(MainWindow* main) {
    if (main) main->PresParamsApplied = 0;
}
