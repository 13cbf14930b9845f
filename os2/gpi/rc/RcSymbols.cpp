/*
 * Translates the names in a resource description into numbers or window class strings, using two
 * constant tables that are built on first use and kept until the program ends. The parser asks for
 * a number while it evaluates an expression, and also to decide whether an optional value follows
 * at all, so the set of names affects parsing as well as results. Class names have a table of
 * their own because their values are text. Both lookups are exact and case-sensitive, and report
 * an unknown name by returning false.
 */
#include "os2/gpi/rc/RcSymbols.h"
#include <map>

namespace rc {

namespace {

// Holds every numeric name in one flat map, whatever its family. Nothing checks that a name suits
// the place where it is used: WS_GROUP and FCF_SYSMODAL are both 0x10000 and would set the same
// bit. The map is returned by reference, so a lookup does not copy it.
const std::map<std::string, int64_t>& Numbers() {
    // The lambda runs once, on the first call, and lets the table be completed by a loop before it
    // becomes const. Later calls return the same object.
    static const std::map<std::string, int64_t> table = [] {
        // The values are 64-bit so that WS_VISIBLE stays positive while CLR_DEFAULT can be -3; the
        // parser narrows them where it stores them. Some names combine others: FCF_STANDARD | NOT
        // FCF_MENU sets 0xCC3F, clears 0x4 and yields 0xCC3B. A new name must not equal a keyword
        // such as MENUITEM, PRESPARAMS or END: the parser's AtValue would then take that keyword
        // for an optional style or attribute instead of the start of the next item.
        std::map<std::string, int64_t> t = {
            // resource types
            {"RT_POINTER", 1}, {"RT_BITMAP", 2}, {"RT_MENU", 3}, {"RT_DIALOG", 4}, {"RT_STRING", 5}, {"RT_ACCELTABLE", 8},
            {"RT_RCDATA", 9}, {"RT_MESSAGE", 10}, {"RT_HELPTABLE", 18}, {"RT_HELPSUBTABLE", 19},
            // window styles
            {"WS_VISIBLE", 0x80000000}, {"WS_DISABLED", 0x40000000}, {"WS_CLIPCHILDREN", 0x20000000},
            {"WS_CLIPSIBLINGS", 0x10000000}, {"WS_PARENTCLIP", 0x08000000}, {"WS_SAVEBITS", 0x04000000},
            {"WS_SYNCPAINT", 0x02000000}, {"WS_MINIMIZED", 0x01000000}, {"WS_MAXIMIZED", 0x00800000},
            {"WS_ANIMATE", 0x00400000}, {"WS_GROUP", 0x00010000}, {"WS_TABSTOP", 0x00020000}, {"WS_MULTISELECT", 0x00040000},
            // frame styles and creation flags
            {"FS_ICON", 0x1}, {"FS_ACCELTABLE", 0x2}, {"FS_SHELLPOSITION", 0x4}, {"FS_TASKLIST", 0x8},
            {"FS_NOBYTEALIGN", 0x10}, {"FS_NOMOVEWITHOWNER", 0x20}, {"FS_SYSMODAL", 0x40}, {"FS_DLGBORDER", 0x80},
            {"FS_BORDER", 0x100}, {"FS_SCREENALIGN", 0x200}, {"FS_MOUSEALIGN", 0x400}, {"FS_SIZEBORDER", 0x800},
            {"FS_AUTOICON", 0x1000},
            {"FCF_TITLEBAR", 0x1}, {"FCF_SYSMENU", 0x2}, {"FCF_MENU", 0x4}, {"FCF_SIZEBORDER", 0x8},
            {"FCF_MINBUTTON", 0x10}, {"FCF_MAXBUTTON", 0x20}, {"FCF_MINMAX", 0x30}, {"FCF_VERTSCROLL", 0x40},
            {"FCF_HORZSCROLL", 0x80}, {"FCF_DLGBORDER", 0x100}, {"FCF_BORDER", 0x200}, {"FCF_SHELLPOSITION", 0x400},
            {"FCF_TASKLIST", 0x800}, {"FCF_NOBYTEALIGN", 0x1000}, {"FCF_NOMOVEWITHOWNER", 0x2000}, {"FCF_ICON", 0x4000},
            {"FCF_ACCELTABLE", 0x8000}, {"FCF_SYSMODAL", 0x10000}, {"FCF_SCREENALIGN", 0x20000},
            {"FCF_MOUSEALIGN", 0x40000}, {"FCF_HIDEBUTTON", 0x1000000}, {"FCF_HIDEMAX", 0x1000020},
            {"FCF_CLOSEBUTTON", 0x4000000}, {"FCF_AUTOICON", 0x40000000}, {"FCF_STANDARD", 0xCC3F},
            // control styles
            {"BS_PUSHBUTTON", 0}, {"BS_CHECKBOX", 1}, {"BS_AUTOCHECKBOX", 2}, {"BS_RADIOBUTTON", 3},
            {"BS_AUTORADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_USERBUTTON", 7},
            {"BS_BITMAP", 0x40}, {"BS_ICON", 0x80}, {"BS_HELP", 0x100}, {"BS_SYSCOMMAND", 0x200}, {"BS_DEFAULT", 0x400},
            {"BS_NOPOINTERFOCUS", 0x800}, {"BS_NOBORDER", 0x1000}, {"BS_NOCURSORSELECT", 0x2000}, {"BS_AUTOSIZE", 0x4000},
            {"SS_TEXT", 1}, {"SS_GROUPBOX", 2}, {"SS_ICON", 3}, {"SS_BITMAP", 4}, {"SS_FGNDRECT", 5},
            {"SS_HALFTONERECT", 6}, {"SS_BKGNDRECT", 7}, {"SS_FGNDFRAME", 8}, {"SS_HALFTONEFRAME", 9},
            {"SS_BKGNDFRAME", 10}, {"SS_SYSICON", 11}, {"SS_AUTOSIZE", 0x40},
            {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_AUTOSCROLL", 4}, {"ES_MARGIN", 8},
            {"ES_AUTOTAB", 0x10}, {"ES_READONLY", 0x20}, {"ES_COMMAND", 0x40}, {"ES_UNREADABLE", 0x80}, {"ES_AUTOSIZE", 0x200},
            {"LS_MULTIPLESEL", 1}, {"LS_OWNERDRAW", 2}, {"LS_NOADJUSTPOS", 4}, {"LS_HORZSCROLL", 8}, {"LS_EXTENDEDSEL", 0x10},
            {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 4},
            {"SBS_HORZ", 0}, {"SBS_VERT", 1}, {"SBS_THUMBSIZE", 2}, {"SBS_AUTOTRACK", 4}, {"SBS_AUTOSIZE", 0x2000},
            {"MLS_WORDWRAP", 1}, {"MLS_BORDER", 2}, {"MLS_VSCROLL", 4}, {"MLS_HSCROLL", 8}, {"MLS_READONLY", 0x10},
            {"MLS_IGNORETAB", 0x20}, {"MLS_DISABLEUNDO", 0x40},
            {"SHS_SUNKEN", 0}, {"SHS_RAISED", 1}, {"SHS_GROOVE", 2}, {"SHS_FILLED", 4},
            {"VS_BITMAP", 1}, {"VS_ICON", 2}, {"VS_TEXT", 4}, {"VS_RGB", 8}, {"VS_COLORINDEX", 0x10}, {"VS_BORDER", 0x20},
            {"VS_ITEMBORDER", 0x40}, {"VS_SCALEBITMAPS", 0x80}, {"VS_RIGHTTOLEFT", 0x100}, {"VS_OWNERDRAW", 0x200},
            {"BKS_BACKPAGESBR", 1}, {"BKS_BACKPAGESBL", 2}, {"BKS_BACKPAGESTR", 4}, {"BKS_BACKPAGESTL", 8},
            {"BKS_MAJORTABRIGHT", 0x10}, {"BKS_MAJORTABLEFT", 0x20}, {"BKS_MAJORTABTOP", 0x40}, {"BKS_MAJORTABBOTTOM", 0x80},
            {"BKS_SQUARETABS", 0}, {"BKS_ROUNDEDTABS", 0x100}, {"BKS_POLYGONTABS", 0x200}, {"BKS_SOLIDBIND", 0},
            {"BKS_SPIRALBIND", 0x400}, {"BKS_STATUSTEXTLEFT", 0}, {"BKS_STATUSTEXTRIGHT", 0x1000},
            {"BKS_STATUSTEXTCENTER", 0x2000}, {"BKS_TABTEXTLEFT", 0}, {"BKS_TABTEXTRIGHT", 0x4000}, {"BKS_TABTEXTCENTER", 0x8000},
            {"SPBS_ALLCHARACTERS", 0}, {"SPBS_NUMERICONLY", 1}, {"SPBS_READONLY", 2}, {"SPBS_MASTER", 0x10},
            {"CCS_EXTENDSEL", 1}, {"CCS_MULTIPLESEL", 2}, {"CCS_SINGLESEL", 4}, {"CCS_AUTOPOSITION", 8},
            {"CCS_VERIFYPOINTERS", 0x10}, {"CCS_READONLY", 0x20}, {"CCS_MINIRECORDCORE", 0x40}, {"CCS_MINIICONS", 0x800},
            {"SPBS_SERVANT", 0}, {"SPBS_JUSTDEFAULT", 0}, {"SPBS_JUSTLEFT", 8}, {"SPBS_JUSTRIGHT", 4}, {"SPBS_JUSTCENTER", 0xC},
            {"SPBS_NOBORDER", 0x20}, {"SPBS_PADWITHZEROS", 0x80}, {"SPBS_FASTSPIN", 0x100},
            {"CBS_COMPATIBLE", 8},
            {"SLS_HORIZONTAL", 0}, {"SLS_VERTICAL", 1}, {"SLS_CENTER", 0}, {"SLS_BOTTOM", 2}, {"SLS_TOP", 4},
            {"SLS_LEFT", 2}, {"SLS_RIGHT", 4}, {"SLS_SNAPTOINCREMENT", 8}, {"SLS_READONLY", 0x80},
            {"SLS_HOMELEFT", 0}, {"SLS_HOMEBOTTOM", 0}, {"SLS_HOMERIGHT", 0x200}, {"SLS_HOMETOP", 0x200},
            {"DT_LEFT", 0}, {"DT_CENTER", 0x100}, {"DT_RIGHT", 0x200}, {"DT_TOP", 0}, {"DT_VCENTER", 0x400},
            {"DT_BOTTOM", 0x800}, {"DT_HALFTONE", 0x1000}, {"DT_MNEMONIC", 0x2000}, {"DT_WORDBREAK", 0x4000},
            {"DT_ERASERECT", 0x8000},
            // menus
            {"MIS_TEXT", 0x1}, {"MIS_BITMAP", 0x2}, {"MIS_SEPARATOR", 0x4}, {"MIS_OWNERDRAW", 0x8},
            {"MIS_SUBMENU", 0x10}, {"MIS_MULTMENU", 0x20}, {"MIS_SYSCOMMAND", 0x40}, {"MIS_HELP", 0x80},
            {"MIS_STATIC", 0x100}, {"MIS_BUTTONSEPARATOR", 0x200}, {"MIS_BREAK", 0x400},
            {"MIS_BREAKSEPARATOR", 0x800}, {"MIS_GROUP", 0x1000}, {"MIS_SINGLE", 0x2000},
            {"MIA_NODISMISS", 0x20}, {"MIA_FRAMED", 0x1000}, {"MIA_CHECKED", 0x2000}, {"MIA_DISABLED", 0x4000},
            {"MIA_HILITED", 0x8000},
            // accelerators
            {"AF_CHAR", 0x1}, {"AF_VIRTUALKEY", 0x2}, {"AF_SCANCODE", 0x4}, {"AF_SHIFT", 0x8}, {"AF_CONTROL", 0x10},
            {"AF_ALT", 0x20}, {"AF_LONEKEY", 0x40}, {"AF_SYSCOMMAND", 0x100}, {"AF_HELP", 0x200},
            {"VK_BUTTON1", 1}, {"VK_BUTTON2", 2}, {"VK_BUTTON3", 3}, {"VK_BREAK", 4}, {"VK_BACKSPACE", 5},
            {"VK_TAB", 6}, {"VK_BACKTAB", 7}, {"VK_NEWLINE", 8}, {"VK_SHIFT", 9}, {"VK_CTRL", 10}, {"VK_ALT", 11},
            {"VK_ALTGRAF", 12}, {"VK_PAUSE", 13}, {"VK_CAPSLOCK", 14}, {"VK_ESC", 15}, {"VK_SPACE", 16},
            {"VK_PAGEUP", 17}, {"VK_PAGEDOWN", 18}, {"VK_END", 19}, {"VK_HOME", 20}, {"VK_LEFT", 21}, {"VK_UP", 22},
            {"VK_RIGHT", 23}, {"VK_DOWN", 24}, {"VK_PRINTSCRN", 25}, {"VK_INSERT", 26}, {"VK_DELETE", 27},
            {"VK_SCRLLOCK", 28}, {"VK_NUMLOCK", 29}, {"VK_ENTER", 30}, {"VK_SYSRQ", 31},
            // presentation parameters and colours
            {"PP_FOREGROUNDCOLOR", 1}, {"PP_FOREGROUNDCOLORINDEX", 2}, {"PP_BACKGROUNDCOLOR", 3},
            {"PP_BACKGROUNDCOLORINDEX", 4}, {"PP_HILITEFOREGROUNDCOLOR", 5}, {"PP_HILITEFOREGROUNDCOLORINDEX", 6},
            {"PP_HILITEBACKGROUNDCOLOR", 7}, {"PP_HILITEBACKGROUNDCOLORINDEX", 8}, {"PP_DISABLEDFOREGROUNDCOLOR", 9},
            {"PP_DISABLEDFOREGROUNDCOLORINDEX", 10}, {"PP_DISABLEDBACKGROUNDCOLOR", 11},
            {"PP_DISABLEDBACKGROUNDCOLORINDEX", 12}, {"PP_BORDERCOLOR", 13}, {"PP_BORDERCOLORINDEX", 14},
            {"PP_FONTNAMESIZE", 15}, {"PP_FONTHANDLE", 16},
            {"CLR_DEFAULT", -3}, {"CLR_WHITE", -2}, {"CLR_BLACK", -1}, {"CLR_BACKGROUND", 0}, {"CLR_BLUE", 1},
            {"CLR_RED", 2}, {"CLR_PINK", 3}, {"CLR_GREEN", 4}, {"CLR_CYAN", 5}, {"CLR_YELLOW", 6}, {"CLR_NEUTRAL", 7},
            {"CLR_DARKGRAY", 8}, {"CLR_DARKBLUE", 9}, {"CLR_DARKRED", 10}, {"CLR_DARKPINK", 11},
            {"CLR_DARKGREEN", 12}, {"CLR_DARKCYAN", 13}, {"CLR_BROWN", 14}, {"CLR_PALEGRAY", 15},
            // dialog results
            {"DID_OK", 1}, {"DID_CANCEL", 2}, {"DID_ERROR", 0xFFFF},
        };
        // The function keys follow VK_SYSRQ (31) without a gap: VK_F1 is 31 + 1 = 32 and VK_F24 is
        // 55. The names carry no leading zero, so VK_F01 is unknown.
        for (int i = 1; i <= 24; ++i) t["VK_F" + std::to_string(i)] = 31 + i;
        return t;
    }();
    return table;
}

}  // namespace

// Callers must test the returned bool and not the number, since 0 is a valid result: BS_PUSHBUTTON
// returns true with 0. When the name is unknown, *value is left untouched. The parser looks in its
// own DEFINE names before calling this to get a value, so a description can override a name from
// the table.
bool LookUpNumber(const std::string& name, int64_t* value) {
    // Comparing with end() from a second call is valid only because Numbers() returns the same map
    // each time.
    auto it = Numbers().find(name);
    if (it == Numbers().end()) return false;
    *value = it->second;
    return true;
}

// Serves the unquoted class names of a CONTROL statement; a quoted one is used as written and does
// not come here. On false, *className is unchanged and the parser has not yet consumed the word,
// so its error is reported at that word's line.
bool LookUpClassName(const std::string& name, std::string* className) {
    // Most values are a "#" and a number kept as text, so WC_BUTTON gives "#3"; the last two are
    // plain class names. The parser's shortcut statements, such as PUSHBUTTON and LISTBOX, repeat
    // these strings in their own table, so a changed value must be changed there as well.
    static const std::map<std::string, std::string> classes = {
        {"WC_FRAME", "#1"}, {"WC_COMBOBOX", "#2"}, {"WC_BUTTON", "#3"}, {"WC_MENU", "#4"}, {"WC_STATIC", "#5"},
        {"WC_ENTRYFIELD", "#6"}, {"WC_LISTBOX", "#7"}, {"WC_SCROLLBAR", "#8"}, {"WC_TITLEBAR", "#9"},
        {"WC_MLE", "#10"}, {"WC_SPINBUTTON", "#32"}, {"WC_CONTAINER", "#37"}, {"WC_SLIDER", "#38"},
        {"WC_VALUESET", "#39"}, {"WC_NOTEBOOK", "#40"},
        {"WC_BPMCC_RADIOBUTTON", "BpmccRadioButton"}, {"WC_BPMCC_SHADEDBOX", "BpmccShadedBox"},
    };
    auto it = classes.find(name);
    // A number's name is not found here, nor is a class name found by LookUpNumber: WS_GROUP in
    // the class position ends in the parser's "class name expected" error.
    if (it == classes.end()) return false;
    *className = it->second;
    return true;
}

}  // namespace rc
