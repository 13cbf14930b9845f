// The slider (WC_SLIDER, "#38"): an arm that moves along a shaft in
// steps (increments) of a scale, with tick marks and texts at the steps.
// Arrow keys step it, Home and End send it to the ends, a click on the
// shaft steps it toward the click and the arm can be dragged. Its owner
// hears SLN_SLIDERTRACK while the arm is dragged and SLN_CHANGE when it
// came to rest; both carry the arm's increment in mp2.
//
// Every message may be sent from another thread: WinSendMsg runs it on the
// thread that made the slider.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SLS_HORIZONTAL 0x00000000L
#define SLS_VERTICAL 0x00000001L
#define SLS_CENTER 0x00000000L
#define SLS_BOTTOM 0x00000002L
#define SLS_TOP 0x00000004L
#define SLS_LEFT 0x00000002L
#define SLS_RIGHT 0x00000004L
#define SLS_SNAPTOINCREMENT 0x00000008L
#define SLS_READONLY 0x00000080L
#define SLS_HOMELEFT 0x00000000L
#define SLS_HOMEBOTTOM 0x00000000L
#define SLS_HOMERIGHT 0x00000200L
#define SLS_HOMETOP 0x00000200L

// Messages.
#define SLM_QUERYSCALETEXT 0x036B   // mp1 MPFROM2SHORT(tick, cch), mp2 buffer: the text's length
#define SLM_QUERYSLIDERINFO 0x036C  // mp1 MPFROM2SHORT(SMA_*, SMA_RANGEVALUE or SMA_INCREMENTVALUE): the value
#define SLM_QUERYTICKPOS 0x036D     // mp1 the tick: MPFROM2SHORT(x, y) of its place on the shaft, 0 for none
#define SLM_QUERYTICKSIZE 0x036E    // mp1 the tick: its length in pixels
#define SLM_SETSCALETEXT 0x0370     // mp1 the tick, mp2 the text (copied): TRUE when done
#define SLM_SETSLIDERINFO 0x0371    // mp1 MPFROM2SHORT(SMA_*, kind), mp2 the value: TRUE when done
#define SLM_SETTICKSIZE 0x0372      // mp1 MPFROM2SHORT(tick or SMA_SETALLTICKS, length): TRUE when done

// What SLM_QUERYSLIDERINFO and SLM_SETSLIDERINFO are about.
#define SMA_SHAFTDIMENSIONS 0      // MPFROM2SHORT(length, breadth) of the shaft
#define SMA_SHAFTPOSITION 1        // MPFROM2SHORT(x, y) of the shaft in the window
#define SMA_SLIDERARMDIMENSIONS 2  // MPFROM2SHORT(length, breadth) of the arm
#define SMA_SLIDERARMPOSITION 3    // the arm: its increment, or MPFROM2SHORT(pixels from home, pixels of the range)
#define SMA_RANGEVALUE 0
#define SMA_INCREMENTVALUE 1
#define SMA_SETALLTICKS 0xFFFF

// Notifications (WM_CONTROL).
#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4

// Control data a slider may get at creation: the number of increments of
// its scale and the pixels between them (0: spread over the shaft).
typedef struct _SLDCDATA {
    ULONG cbSize;
    USHORT usScale1Increments;
    USHORT usScale1Spacing;
    USHORT usScale2Increments;
    USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

#ifdef __cplusplus
}
#endif
