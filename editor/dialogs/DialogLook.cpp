// Close button, dialog font and custom colours of the editor's dialogs.
#include "editor/dialogs/DialogLook.h"

#include <cstring>
#include "editor/startup/EditorState.h"
#include "os2.h"

namespace {

// TARNCORE's close button, found in its module once: a TARNCORE without
// it gives dialogs without a close button (their system menu and Esc
// still close them).
using CloseButtonCall = HWND(APIENTRY*)(HWND);
CloseButtonCall CloseButtonEntry() {
    HMODULE core = quillpad::Editor().hmodCore;
    if (!core) return nullptr;
    PFN entry = nullptr;
    if (DosQueryProcAddr(core, 0, "CreateCloseBtn", &entry) != NO_ERROR) return nullptr;
    return reinterpret_cast<CloseButtonCall>(entry);
}

// Prepares the window's presentation space for RGB colours, as the
// colour calls need; false without one.
bool PrepareRgb(HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    if (!hps) return false;
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
    WinReleasePS(hps);
    return true;
}

void SetColor(HWND hwnd, ULONG id, ULONG rgb) { WinSetPresParam(hwnd, id, sizeof rgb, &rgb); }

}  // namespace

HWND AddCloseButton(HWND dialog) {
    static CloseButtonCall entry = CloseButtonEntry();
    return entry ? entry(dialog) : 0;
}

const char* DialogFontName() {
    const IniData* ini = quillpad::Editor().ini;
    return ini && ini->szDlgFont[0] ? ini->szDlgFont : "";
}

void ApplyDialogFont(HWND window) {
    const char* font = DialogFontName();
    if (*font) WinSetPresParam(window, PP_FONTNAMESIZE, ULONG(std::strlen(font) + 1), const_cast<char*>(font));
}

void SetWindowColors(HWND hwnd, ULONG first, ULONG second) {
    if (!PrepareRgb(hwnd)) return;
    SetColor(hwnd, PP_FOREGROUNDCOLOR, first);
    SetColor(hwnd, PP_BACKGROUNDCOLOR, second);
    SetColor(hwnd, PP_HILITEFOREGROUNDCOLOR, second);
    SetColor(hwnd, PP_HILITEBACKGROUNDCOLOR, first);
}

void SetHiliteColors(HWND hwnd, ULONG first, ULONG second) {
    if (!PrepareRgb(hwnd)) return;
    SetColor(hwnd, PP_HILITEFOREGROUNDCOLOR, first);
    SetColor(hwnd, PP_HILITEBACKGROUNDCOLOR, second);
}

bool CustomColorsOn() {
    const IniData* ini = quillpad::Editor().ini;
    return ini && ini->fOwnColors;
}

void ColorDialogItems(HWND dialog, std::initializer_list<ULONG> fields, std::initializer_list<ULONG> buttons) {
    const IniData* ini = quillpad::Editor().ini;
    if (!CustomColorsOn()) return;
    for (ULONG id : buttons)
        if (HWND h = WinWindowFromID(dialog, id)) SetWindowColors(h, ini->rgbButtonFore, ini->rgbButtonBack);
    for (ULONG id : fields)
        if (HWND h = WinWindowFromID(dialog, id)) {
            SetWindowColors(h, ini->rgbTextFore, ini->rgbTextBack);
            SetHiliteColors(h, ini->rgbHiliteFore, ini->rgbHiliteBack);
        }
}
