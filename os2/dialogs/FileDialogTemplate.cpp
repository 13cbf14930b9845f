// The standard file dialog's template (dialog units), or a program's own
// template for FDS_CUSTOM.
#include "os2/dialogs/FileDialogState.h"
#include "os2/resources.h"

namespace os2::dlg {

namespace {

// Fills a DialogTemplate for the file dialog, either built in code or parsed from a dialog
// resource of the program. FileDialogTemplate clears the output, then FDS_CUSTOM decides: without
// it Standard sets the frame and appends the controls one by one, with it the resource is loaded,
// parsed and freed. The flags in FILEDLG shape the standard form, such as its title, the state of
// the file list and the optional buttons. Positions are in dialog units counted from the bottom
// left corner.
DialogTemplateItem Item(const char* cls, const char* text, USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, ULONG style) {
    return VisibleItem(cls, text, id, x, y, cx, cy, style);
}

// The drive and type lists are drop-down lists where the window system has
// combo boxes, else plain list boxes.
bool HaveComboBoxes() {
    CLASSINFO ci{};
    return WinQueryClassInfo(0, WC_COMBOBOX, &ci) != FALSE;
}

void Standard(const FILEDLG& fd, DialogTemplate* out) {
    // A dialog without FDS_SAVEAS_DIALOG is treated as an open dialog.
    bool save = (fd.fl & FDS_SAVEAS_DIALOG) != 0;
    DialogTemplateItem& d = out->dialog;
    d.className = "#1";
    d.text = fd.pszTitle ? fd.pszTitle : save ? "Save As" : "Open";
    d.id = DID_FILE_DIALOG;
    d.x = 20;
    d.y = 20;
    d.cx = 296;
    d.cy = 212;  // the title bar takes the top 12 units
    d.style = FS_NOBYTEALIGN | FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS;
    d.createFlags = FCF_TITLEBAR | FCF_SYSMENU;
    const ULONG text = SS_TEXT, list = WS_TABSTOP | WS_GROUP;
    const ULONG kDropDownList = 0x0004;  // CBS_DROPDOWNLIST
    const bool combos = HaveComboBoxes();
    const char* dropClass = combos ? "#2" : "#7";
    const ULONG drop = list | (combos ? kDropDownList : 0);
    // In a save dialog the file list is shown but disabled unless FDS_ENABLEFILELB asks for it; an
    // open dialog has it enabled.
    const ULONG files = list | ((fd.fl & FDS_MULTIPLESEL) ? LS_MULTIPLESEL : 0) |
                        (save && !(fd.fl & FDS_ENABLEFILELB) ? WS_DISABLED : 0);
    auto& c = d.children;
    c.push_back(Item("#5", save ? "Save as filename:" : "Open filename:", DID_FILENAME_TXT, 6, 186, 284, 8, text));
    c.push_back(Item("#6", "", DID_FILENAME_ED, 8, 174, 280, 8, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP));
    c.push_back(Item("#5", "Type of file:", DID_FILTER_TXT, 6, 160, 140, 8, text));
    c.push_back(Item(dropClass, "", DID_FILTER_CB, 6, 118, 140, 40, drop));
    c.push_back(Item("#5", "Drive:", DID_DRIVE_TXT, 152, 160, 138, 8, text));
    c.push_back(Item(dropClass, "", DID_DRIVE_CB, 152, 118, 138, 40, drop));
    // A drop-down list opens over the dialog: the lists below may then grow into its place.
    const SHORT labelY = combos ? 134 : 104, listCy = SHORT(labelY - 30);
    c.push_back(Item("#5", "File:", DID_FILES_TXT, 6, labelY, 140, 8, text));
    c.push_back(Item("#7", "", DID_FILES_LB, 6, 28, 140, listCy, files));
    c.push_back(Item("#5", "Directory:", DID_DIRECTORY_TXT, 152, labelY, 138, 8, text));
    c.push_back(Item("#7", "", DID_DIRECTORY_LB, 152, 28, 138, listCy, list));
    c.push_back(Item("#3", fd.pszOKButton ? fd.pszOKButton : "OK", DID_OK, 6, 6, 50, 14,
                     BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP));
    c.push_back(Item("#3", "Cancel", DID_CANCEL, 60, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
    // Buttons are 50 wide with a gap of 4, so the next free place after Cancel is 60 + 54 = 114.
    // Apply lands there, or at 168 when Help is present.
    SHORT x = 114;
    if (fd.fl & FDS_HELPBUTTON) {
        c.push_back(Item("#3", "Help", DID_HELP_PB, x, 6, 50, 14, BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_TABSTOP));
        x = SHORT(x + 54);
    }
    if (fd.fl & FDS_APPLYBUTTON) c.push_back(Item("#3", "Apply", DID_APPLY_PB, x, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP));
}

}  // namespace

bool FileDialogTemplate(const FILEDLG& fd, DialogTemplate* out) {
    *out = DialogTemplate{};
    if (!(fd.fl & FDS_CUSTOM)) {
        Standard(fd, out);
        return true;
    }
    PVOID bytes = nullptr;
    ULONG size = 0;
    // Both calls return 0 on success. The size is asked first, so a missing resource ends here
    // with nothing to free.
    if (DosQueryResourceSize(fd.hMod, RT_DIALOG, fd.usDlgId, &size) || DosGetResource(fd.hMod, RT_DIALOG, fd.usDlgId, &bytes))
        return false;
    // The parser reads straight from the resource memory, so the resource may be freed only after
    // it returns.
    bool ok = ParseDialogTemplate(bytes, size, out);
    DosFreeResource(bytes);
    // A title from the caller also replaces the one in a custom template.
    if (ok && fd.pszTitle) out->dialog.text = fd.pszTitle;
    return ok;
}

}  // namespace os2::dlg
