// The frame window (WC_FRAME, "#1") and its control protocol.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

MRESULT EXPENTRY FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Bytes of window words a frame has (QWS_FLAGS, QWL_HWNDFOCUSSAVE ...).
constexpr ULONG kFrameWindowBytes = 0x48;
// Lays out the frame controls again (what WM_UPDATEFRAME does).
void FormatFrameNow(HWND frame);
// The width of the frame's sizing or dialog border, in pixels.
LONG FrameBorderWidth(HWND hwnd);

}  // namespace os2::pm
