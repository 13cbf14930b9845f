// The combo box (WC_COMBOBOX, "#2"): an entry field with a list box of
// choices. CBS_SIMPLE shows the list all the time under the field;
// CBS_DROPDOWN and CBS_DROPDOWNLIST show it on demand (the arrow button,
// Alt+Down or F4) as a popup on the desktop that closes when an item is
// chosen, on Esc, Enter or when the field loses the focus. A drop-down
// list's field takes no typing: a typed character picks the next item
// that begins with it.
//
// As in the dialog templates of the platform, a combo box's rectangle is
// the one it covers with its list shown: the field sits at the top and a
// drop-down combo box shrinks to the field's height when it is made.
//
// The list box's LM_ messages and the entry field's EM_ messages may be
// sent to the combo box itself; its window text is the field's text.
// When the list's selection changes the field takes the chosen item's
// text (CBN_EFCHANGE), then the owner hears CBN_LBSELECT. Every
// message may be sent from another thread: WinSendMsg runs it on the
// thread that made the combo box.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L
#define CBS_COMPATIBLE 0x0008L

// Messages.
#define CBM_SHOWLIST 0x0170       // mp1 TRUE shows the drop-down list, FALSE hides it; TRUE when done
#define CBM_HILITE 0x0171         // mp1 TRUE highlights the field (as when focused); the previous state
#define CBM_ISLISTSHOWING 0x0172  // TRUE while the list is shown

// Notifications (WM_CONTROL, mp2 the combo box).
#define CBN_EFCHANGE 1   // the field's text changed (typed, or taken from the list)
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4   // the list's selection changed
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6   // the drop-down list is about to show
#define CBN_ENTER 7      // Enter in the field or list, or a double click in the list

// Ids of the combo box's own entry field and list box.
#define CBID_LIST 0x029A
#define CBID_EDIT 0x029B

#ifdef __cplusplus
}
#endif
