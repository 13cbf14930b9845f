// Synchronized scrolling: one edit window of a main window (the partner,
// marked "S" in its title) follows the scrolling of the others.
#pragma once
#include "editor/records/EditWindow.h"
#include "editor/records/MainWindow.h"

// MarkSyncScroll: makes the current edit window the partner, or ends
// synchronized scrolling when it already is. Returns the text it formats
// last (shown with the general help setting on).
std::string ToggleSyncScroll(MainWindow* main);
// Sends a scroll-bar message of edit window eWnd on to the partner, unless
// eWnd is the partner itself.
void ForwardSyncScroll(EditWindow* wnd, LONG eWnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Set while a scroll-bar message is being forwarded to the partner: the
// scroll it causes is not forwarded a second time.
bool SyncScrollForwarding();
