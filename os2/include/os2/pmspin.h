// The spin button (WC_SPINBUTTON, "#32"): a one-line field that steps
// through a range of numbers or through an array of texts, with up and
// down arrows, Up/Down/PgUp/PgDn keys and SPBN_ notifications to its owner.
//
// Numbers wrap: one step past the upper limit gives the lower one. A value
// typed into the field counts only once it is valid (a number within the
// limits, or one of the array's texts); SPBM_QUERYVALUE says whether it is.
// A master spin button (SPBS_MASTER) spins itself or whichever of its
// servants (SPBM_SETMASTER) has the focus; servants show no arrows.
//
// Every message may be sent from another thread: WinSendMsg runs it on the
// thread that made the spin button.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SPBS_ALLCHARACTERS 0x00000000L
#define SPBS_NUMERICONLY 0x00000001L
#define SPBS_READONLY 0x00000002L
#define SPBS_JUSTDEFAULT 0x00000000L
#define SPBS_JUSTRIGHT 0x00000004L
#define SPBS_JUSTLEFT 0x00000008L
#define SPBS_JUSTCENTER 0x0000000CL
#define SPBS_MASTER 0x00000010L
#define SPBS_SERVANT 0x00000000L
#define SPBS_NOBORDER 0x00000020L
#define SPBS_PADWITHZEROS 0x00000080L
#define SPBS_FASTSPIN 0x00000100L

// Messages. Results are TRUE/FALSE unless said otherwise.
#define SPBM_OVERRIDESETLIMITS 0x0200  // mp1 upper, mp2 lower: new limits, the value is left as it is
#define SPBM_QUERYLIMITS 0x0201        // mp1 PLONG upper, mp2 PLONG lower
#define SPBM_SETTEXTLIMIT 0x0202       // mp1 the most characters the field takes
#define SPBM_SPINUP 0x0203             // mp1 number of steps
#define SPBM_SPINDOWN 0x0204           // mp1 number of steps
#define SPBM_QUERYVALUE 0x0205         // mp1 PLONG (cch 0) or text buffer, mp2 MPFROM2SHORT(cch, SPBQ_*):
                                       // TRUE when the field's text is valid
#define SPBM_SETARRAY 0x0206           // mp1 PSZ* texts (copied), mp2 their count; the value becomes 0
#define SPBM_SETLIMITS 0x0207          // mp1 upper, mp2 lower: a numeric range, the value kept inside
#define SPBM_SETCURRENTVALUE 0x0208    // mp1 the value (numeric) or the index (array), kept inside the range
#define SPBM_SETMASTER 0x0209          // mp1 the master spin button (0: none)

// How SPBM_QUERYVALUE treats the field's text.
#define SPBQ_UPDATEIFVALID 0  // a valid text becomes the value
#define SPBQ_ALWAYSUPDATE 1   // likewise, and an invalid text is replaced by the value
#define SPBQ_DONOTUPDATE 3    // the value stays as it is

// Notifications (WM_CONTROL, mp2 the spin button).
#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F

// Id of the spin button's own entry field (its child).
#define SPBID_EDIT 0x02A0

// Control data a spin button may get at creation.
typedef struct _SPBCDATA {
    ULONG cbSize;
    ULONG ulTextLimit;
    LONG lLowerLimit;
    LONG lUpperLimit;
    ULONG idMasterSpb;  // id of the master among the siblings, 0 for none
    PVOID pHWXCtlData;  // unused
} SPBCDATA, *PSPBCDATA;

#ifdef __cplusplus
}
#endif
