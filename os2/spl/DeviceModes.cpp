// DevPostDeviceModes: a printer's job properties, queried as its defaults
// or chosen by the user in the "Job Properties" dialog (media and sides).
#include "os2/spl/JobOptions.h"
#include "os2/dialogs/DialogState.h"
#include "os2/internal/ResourceTemplates.h"
#include "os2/internal/Spooler.h"
#include "os2/pmdlg.h"
#include <algorithm>

using namespace os2;
using namespace os2::spl;

namespace {

constexpr USHORT kJobPropertiesDlg = 0x7A00, kMediaList = 0x7A01, kSidesList = 0x7A02;

// Both pointers are borrowed from locals of DevPostDeviceModes, which stay alive because that
// function waits in WinProcessDlg until the dialog is dismissed. The dialog writes its choices
// straight into options.
struct JobPropertiesState {
    const Destination* destination;
    JobOptions* options;
};

DialogTemplateItem Item(const char* cls, const char* text, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, ULONG style) {
    return VisibleItem(cls, text, id, x, y, cx, cy, style);
}

// Positions count from the bottom left corner, so the buttons at y 6 sit below the lists. Both
// lists end 2 units under their labels: 30 + 94 and 70 + 54 give 124, and the labels start at 126.
// A label stands right before its list because its mnemonic moves the focus to the control that
// follows.
DialogTemplate JobPropertiesTemplate(const std::string& printer) {
    DialogTemplate t;
    DialogTemplateItem& d = t.dialog;
    d.className = "#1";
    d.text = "Job Properties - " + printer;
    d.id = kJobPropertiesDlg;
    d.x = 30;
    d.y = 30;
    d.cx = 220;
    d.cy = 150;
    d.style = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
    d.createFlags = FCF_TITLEBAR | FCF_SYSMENU;
    auto& c = d.children;
    c.push_back(Item("#5", "~Form:", 0xFFFF, 6, 126, 100, 8, SS_TEXT | DT_MNEMONIC));
    c.push_back(Item("#7", "", kMediaList, 6, 30, 100, 94, WS_TABSTOP | WS_GROUP));
    c.push_back(Item("#5", "~Sides:", 0xFFFE, 114, 126, 100, 8, SS_TEXT | DT_MNEMONIC));
    c.push_back(Item("#7", "", kSidesList, 114, 70, 100, 54, WS_TABSTOP | WS_GROUP));
    c.push_back(Item("#3", "~OK", DID_OK, 6, 6, 50, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP));
    c.push_back(Item("#3", "~Cancel", DID_CANCEL, 62, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    return t;
}

// Appends in the given order, so a list position equals the index in the destination's vector.
// WM_COMMAND relies on this to map a selection back, and a sorted insert would break it.
void Fill(HWND dlg, ULONG id, const std::vector<std::string>& texts, size_t chosen) {
    for (const std::string& text : texts)
        WinSendDlgItemMsg(dlg, id, LM_INSERTITEM, MPFROMSHORT(SHORT(LIT_END)), MPFROMP(text.c_str()));
    if (!texts.empty()) WinSendDlgItemMsg(dlg, id, LM_SELECTITEM, MPFROMSHORT(SHORT(chosen)), MPFROMSHORT(TRUE));
}

// With nothing selected the list answers LIT_NONE rather than a position, so the result has to be
// checked against the size of the vector before indexing.
LONG Selected(HWND dlg, ULONG id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, LM_QUERYSELECTION, MPFROMSHORT(SHORT(LIT_FIRST)), MPVOID));
}

MRESULT EXPENTRY JobPropertiesProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    auto* state = static_cast<JobPropertiesState*>(WinQueryWindowPtr(dlg, QWL_USER));
    switch (msg) {
        case WM_INITDLG: {
            state = static_cast<JobPropertiesState*>(PVOIDFROMMP(mp2));
            WinSetWindowPtr(dlg, QWL_USER, state);
            std::vector<std::string> media, sides;
            size_t chosenMedia = 0, chosenSides = 0;
            // The list shows the text of a medium while the options hold its name, so the match is
            // made on names. Without a match the index stays 0 and the first entry is preselected.
            for (const MediaSize& m : state->destination->media) {
                if (m.name == state->options->media) chosenMedia = media.size();
                media.push_back(m.text);
            }
            for (const std::string& s : state->destination->sides) {
                if (s == state->options->sides) chosenSides = sides.size();
                sides.push_back(s);
            }
            Fill(dlg, kMediaList, media, chosenMedia);
            Fill(dlg, kSidesList, sides, chosenSides);
            return MRFROMLONG(FALSE);
        }
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK && state) {
                // The choices are copied before the dialog is dismissed, as the options are read
                // once WinProcessDlg returns. A list without a valid selection leaves its option
                // as it was.
                LONG m = Selected(dlg, kMediaList), s = Selected(dlg, kSidesList);
                if (m >= 0 && size_t(m) < state->destination->media.size())
                    state->options->media = state->destination->media[size_t(m)].name;
                if (s >= 0 && size_t(s) < state->destination->sides.size())
                    state->options->sides = state->destination->sides[size_t(s)];
                WinDismissDlg(dlg, DID_OK);
                return MRFROMLONG(0);
            }
            if (SHORT1FROMMP(mp1) == DID_CANCEL) {
                WinDismissDlg(dlg, DID_CANCEL);
                return MRFROMLONG(0);
            }
            break;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}

}  // namespace

// Works in two calls: with null driver data it returns the size to allocate, then the caller
// passes a buffer with cb set, which is both input and output. Options already in it are the
// starting point for query and dialog alike. An unknown printer is an error even for the size
// call.
extern "C" LONG APIENTRY DevPostDeviceModes(HAB, PDRIVDATA pdrivDriverData, PCSZ, PCSZ pszDeviceName, PCSZ pszName,
                                            ULONG flOptions) {
    std::string printer = pszName && *pszName ? pszName : pszDeviceName ? pszDeviceName : "";
    if (printer.empty()) return DPDM_ERROR;
    Destination destination;
    std::string error;
    if (!CurrentSpooler()->FindDestination(printer, &destination, &error)) return DPDM_ERROR;
    if (!pdrivDriverData) return kDriverDataSize;
    if (pdrivDriverData->cb < kDriverDataSize) return DPDM_ERROR;
    JobOptions options;
    ReadJobOptions(pdrivDriverData, &options);
    // Driver data made for another printer are accepted: the name is replaced, and media and sides
    // are kept where this destination offers them.
    options.printer = destination.name;
    // What the printer does not offer becomes its default.
    if (std::none_of(destination.media.begin(), destination.media.end(),
                     [&](const MediaSize& m) { return m.name == options.media; }))
        options.media = destination.defaultMedia.empty() && !destination.media.empty() ? destination.media.front().name
                                                                                         : destination.defaultMedia;
    if (std::find(destination.sides.begin(), destination.sides.end(), options.sides) == destination.sides.end())
        options.sides = destination.defaultSides;
    if (flOptions == DPDM_POSTJOBPROP || flOptions == DPDM_CHANGEPROP) {
        JobPropertiesState state{&destination, &options};
        // The variable may share its name with the namespace, because a name before :: is looked
        // up among namespaces and types, not variables.
        HWND dlg = dlg::LoadDialogFromTemplate(HWND_DESKTOP, HWND_DESKTOP, JobPropertiesProc,
                                               JobPropertiesTemplate(destination.info.empty() ? destination.name
                                                                                              : destination.info),
                                               &state);
        if (!dlg) return DPDM_ERROR;
        ULONG result = WinProcessDlg(dlg);
        // WinDismissDlg ends the dialog loop but leaves the window in existence, so it is
        // destroyed here.
        if (WinIsWindow(0, dlg)) WinDestroyWindow(dlg);
        // After a cancel the caller's buffer keeps its old contents.
        if (result != DID_OK) return DPDM_NONE;
    } else if (flOptions != DPDM_QUERYJOBPROP) {
        return DPDM_ERROR;
    }
    return WriteJobOptions(options, pdrivDriverData, pdrivDriverData->cb) ? DEV_OK : DPDM_ERROR;
}
