// Synchronized scrolling: the partner mark and the forwarding of the other
// windows' scroll-bar messages to the partner.
#include "editor/windows/SyncScroll.h"

#include <cstdio>
#include <string>
#include "editor/windows/EditWindows.h"
#include "editor/startup/EditorState.h"
#include "editor/windows/StatusLine.h"
#include "os2.h"

namespace {

// Scroll-bar messages being forwarded, on the editor's thread only.
int forwarding = 0;

// Formats one number into a fixed buffer; snprintf cuts a result longer than 95 characters instead
// of overrunning it.
std::string Printf(const char* format, LONG n) {
    char text[96];
    std::snprintf(text, sizeof text, format, int(n));
    return text;
}

void Retitle(MainWindow* m, EditWindow* w, LONG e) {
    SetEditWindowTitle(w, m->MainWnd, e, w->EBuf, nullptr);
}

}  // namespace

// Works in two steps: an existing partner is released, then the current window is marked unless it
// was the one released. With index 1 as partner and index 3 current, one call moves the mark and
// returns only the text for buffer 4.
std::string ToggleSyncScroll(MainWindow* m) {
    if (!m) return {};
    std::string said;
    LONG switchedOff = -1;
    if (m->SyncScroll) {
        for (LONG i = 0; i < kEditWindowsPerMain; ++i) {
            EditWindow* w = EditWindowAt(m, i);
            if (!w || !w->SyncScroll) continue;
            w->SyncScroll = 0;
            switchedOff = i;
            Retitle(m, w, i);
            said = Printf("Syncronized scrolling of buffer %d disabled.", i + 1);
            break;
        }
        m->SyncScroll = 0;
        m->SyncEWnd = -1;
    }
    EditWindow* current = EditWindowAt(m, m->EWnd);
    // An index of -1 means no partner, so at most one is recorded at a time.
    if (current && switchedOff != m->EWnd && m->SyncEWnd == -1) {
        m->SyncScroll = 1;
        current->SyncScroll = 1;
        m->SyncEWnd = m->EWnd;
        Retitle(m, current, m->EWnd);
        said = Printf("Syncronized scrolling of buffer %d enabled.", m->EWnd + 1);
    }
    if (quillpad::Settings().GeneralHelp && !said.empty()) StatusMessage(m, said, 0, 1, 1, 0);
    return said;
}

void ForwardSyncScroll(EditWindow* wnd, LONG e, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MainWindow* m = wnd ? MainWindowAt(wnd->MainWnd) : nullptr;
    // The counter stops a loop: WinSendMsg returns only after the partner has handled the message,
    // so a nested call made meanwhile ends here.
    if (!m || !m->SyncScroll || m->SyncEWnd == e || forwarding > 0) return;
    EditWindow* partner = EditWindowAt(m, m->SyncEWnd);
    if (!partner || !partner->hWndClient) return;
    ++forwarding;
    WinSendMsg(partner->hWndClient, msg, mp1, mp2);
    --forwarding;
}

bool SyncScrollForwarding() { return forwarding > 0; }
