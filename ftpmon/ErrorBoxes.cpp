/*
 * Shows error messages one after another from a queue. WinMessageBox dispatches messages while its
 * box is open, so ShowErrorBox can be entered again; the inner call only queues its error and
 * returns, and the outer loop shows it next.
 */
#include "ftpmon/ErrorBoxes.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/ModuleStrings.h"
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

namespace connview {

namespace {
// Window thread only.
std::deque<std::pair<ULONG, ULONG>> waiting;  // (code, connection)
bool showing = false;
}  // namespace

MRESULT ShowErrorBox(ULONG code, ULONG objectId) {
    ModuleState& s = State();
    if (std::find(waiting.begin(), waiting.end(), std::make_pair(code, objectId)) == waiting.end())
        waiting.emplace_back(code, objectId);
    if (showing) return 0;  // the box showing now takes it up when it closes
    showing = true;
    while (!waiting.empty() && !s.pipeShutDown.load()) {
        const ULONG next = waiting.front().first;
        // Taken off before the box opens, so the same error arriving while its box shows is queued
        // again.
        waiting.pop_front();
        HWND frame = s.hwndFrame.load();
        std::string text;
        if (!ModuleString(WinQueryAnchorBlock(frame), next, &text)) {
            char unknown[40];
            // A code without a string, say 0xEE20, reads "Unknown error #ee20".
            std::snprintf(unknown, sizeof unknown, "Unknown error #%04lx", (unsigned long)next);
            text = unknown;
        }
        ULONG answer =
            WinMessageBox(HWND_DESKTOP, frame, text.c_str(), kErrorCaption, 0, MB_OKCANCEL | MB_ERROR | MB_MOVEABLE);
        if (answer == MBID_CANCEL) {
            WinPostMsg(frame, WM_QUIT, MPVOID, MPVOID);
            break;
        }
    }
    // After Cancel or a pipe shutdown the errors still waiting are dropped.
    waiting.clear();
    showing = false;
    return 0;
}

}  // namespace connview
