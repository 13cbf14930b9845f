// Input into the window system, from a display backend or the test kit.
// Any thread may call these; the events go to the queue of the window they
// reach (the focus window for keys, the window under the pointer or the
// capture window for the mouse) in the order they were given.
#pragma once
#include "os2/types.h"
#include "os2/pmtypes.h"
#include <string>
#include <vector>

namespace os2::pm {

// One key going down or up. vkey is a VK_ value (0 for a character key),
// ch the character in the process code page (0 for none), scan the scan
// code. Shift, Ctrl and Alt state is tracked from their own key events.
void InjectKey(USHORT vkey, USHORT ch, UCHAR scan, bool down);
// A typed character given as Unicode (what a desktop's text input yields);
// it is turned into the process code page, or into a dead-key composition.
void InjectText(const std::u32string& text);
// A dead (accent) key: the next typed character composes with it.
void InjectDeadKey(char32_t accent);
// The pointer moved to a desktop position (PM coordinates, y up).
void InjectMouseMove(LONG x, LONG y);
// A mouse button (1, 2 or 3) going down or up at the current position.
void InjectMouseButton(int button, bool down);
// Files dropped from the Linux desktop at the current pointer position: a
// drop of DRM_OS2FILE items on the window under the pointer.
void InjectFileDrop(const std::vector<std::string>& linuxPaths);
// The desktop window was asked to close: WM_CLOSE to the active frame, or,
// with no frame to close (all of them hidden or minimized), InjectQuit().
void InjectClose();
// The program was asked to end (SIGTERM): WM_QUIT to every message queue.
void InjectQuit();
// The desktop changed size (SV_CXSCREEN/SV_CYSCREEN follow).
void DesktopResized(LONG cx, LONG cy);
// True while no queue has anything to do (no posted, sent, paint or input
// messages pending, and every queue thread waits in WinGetMsg).
bool AllQueuesIdle();

}  // namespace os2::pm
