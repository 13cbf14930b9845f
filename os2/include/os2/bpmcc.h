// Our stand-in for the dialog-control library the dialogs were drawn
// with: its radio button and its shaded box, and its start-up entry.
//
// The radio button (WC_BPMCC_RADIOBUTTON) is an auto radio button: the
// BM_ messages, BN_CLICKED to its owner, one checked button per WS_GROUP
// group, arrows, mnemonics and Tab as for the standard one. The shaded
// box (WC_BPMCC_SHADEDBOX) is a decoration the dialogs frame groups of
// items with: a shaded edge (sunken, raised or a groove), optionally a
// filled face and a title in its top edge; it never takes the focus.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WC_BPMCC_RADIOBUTTON ((PSZ)"BpmccRadioButton")
#define WC_BPMCC_SHADEDBOX ((PSZ)"BpmccShadedBox")

// Shaded box styles.
#define SHS_SUNKEN 0x0000L   // the edge is pressed in (the default)
#define SHS_RAISED 0x0001L   // the edge stands out
#define SHS_GROOVE 0x0002L   // a groove: sunken outside, raised inside
#define SHS_FILLED 0x0004L   // the face is filled with the button shade

// The library's start-up entry: makes its classes known. TRUE; calling it
// again does no harm.
BOOL APIENTRY BpmccInitialize(void);

#ifdef __cplusplus
}
#endif
