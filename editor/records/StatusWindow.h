// The status line of a main window (slots 0-11): boxes with the state of
// the current edit window and buffer, three push buttons, the undo gauge
// and the message field.
#pragma once
#include "editor/records/WindowObject.h"

constexpr ULONG kStatusButtonNP = 1254;     // persistent blocking N/P
constexpr ULONG kStatusButtonLC = 1256;     // line or column blocking L/C
constexpr ULONG kStatusButtonWrap = 1258;   // line wrap W

struct StatusWindow : WindowObject {
    LONG MainWnd = 0;               // slot 0-11
    LONG EWnd = 0;                  // edit window shown
    LONG EBuf = 0;                  // buffer shown, set with EWnd
    LONG Created = 0;
    LONG PopupShown = 0;            // the status popup menu is up
    LONG PaintAllowed = 0;          // 1 after creation and placement; WM_PAINT paints only then
    HWND hPopup = 0;                // menu 2514, slots 0-9
    HWND hButtonWrap = 0;           // W
    HWND hButtonLC = 0;             // L/C
    HWND hButtonNP = 0;             // N/P
    PFNWP SavedFrameProc = nullptr; // 0: the frame is not subclassed
};
