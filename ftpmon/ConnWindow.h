// The FTP Connections window: the window thread that owns the frame, the
// tree container and the message loop, the client's window procedure, and
// the reader thread that feeds the tree from the daemon's pipe.
#pragma once
#include "os2/doscalls.h"
#include "os2/pmwin.h"

namespace connview {

inline constexpr ULONG kWindowThreadStack = 32 * 1024;
inline constexpr ULONG kReaderThreadStack = 0x28000;  // 160 KB
inline constexpr char kClientClass[] = "FTP_Connection";

// The window thread (the argument is not used).
void APIENTRY ConnWindowThread(ULONG_PTR);
// The reader thread; the argument is the container.
void APIENTRY IpcReaderThread(ULONG_PTR container);
// The client's window procedure.
MRESULT EXPENTRY ConnWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Stores the frame's place in IniData (when both are known).
void SaveWindowPosition();

// A box of this window's failures: on the desktop, caption
// "FTP Connection Error", Cancel only.
void ShowFailureBox(const char* text);

}  // namespace connview
