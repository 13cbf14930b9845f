// Small window-system helpers that TARNCORE's services share: they take a
// handle that may be 0 or stale and then do nothing, so that a service can
// name a window of the blocks without testing it first.
#pragma once
#include "os2/pmwin.h"
#include <string>

namespace tw {

// True for a live window.
bool IsLiveWindow(HWND hwnd);
bool IsShowing(HWND hwnd);
// Shows or hides, optionally on top of its siblings.
void ShowWindow(HWND hwnd, bool show, bool toTop);
void SizeWindow(HWND hwnd, LONG cx, LONG cy);
// The window's width and height (0, 0 for no window).
void WindowSize(HWND hwnd, LONG* cx, LONG* cy);
void SetText(HWND hwnd, const std::string& text);
std::string TextOf(HWND hwnd);
void SetItemText(HWND parent, ULONG id, const std::string& text);
// Foreground and background presentation colours as RGB; a negative value
// leaves that colour as it is.
void SetColors(HWND hwnd, LONG rgbFore, LONG rgbBack);
void Invalidate(HWND hwnd);
// Window word `index` as a ULONG, 0 for no window.
ULONG WindowWord(HWND hwnd, LONG index);
// Loads a message-table text of a module (0: the program) into buf;
// returns its length, 0 when there is none.
ULONG LoadMessageText(HMODULE hmod, ULONG id, char* buf, ULONG cb);

}  // namespace tw
