// MsgBox: the modal message box with up to three lines, a system icon and a
// button set chosen by a style number. Each call works on its own copy of the
// lines, so boxes of several threads do not overwrite each other's texts.
#include "MsgBox.h"
#include "Globals.h"
#include "MessagePosts.h"
#include "TextUtil.h"
#include <atomic>
#include <cstring>
#include "os2/doscalls.h"
#include "os2/errors.h"

namespace tw {
namespace {

std::atomic<int> lastIcon{0};  // a style without buttons keeps the previous box's icon

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Loads a line from the message table of AppData's module; empty on failure.
std::string LoadLine(USHORT id) {
    if (id == kTwNoLine) return {};
    AppData* app = App();
    char buf[128] = {};
    Ui& ui = UiNow();
    if (app && ui.LoadMessage(app->hab, app->hmodMsg, id, buf, sizeof buf)) return buf;
    ui.Alarm(kWaWarning);
    ui.MessageBox(kHwndDesktop, kHwndDesktop,
                  "A resource text string was not found. Text may be missing in the next message box.",
                  "Message Error", 0, kMbOk | kMbWarning | kMbMoveable);
    return {};
}

std::string ConfirmationHint() {
    DirWndData* pane = ActivePane();
    WndData* wnd = Wnd();
    if (pane && wnd && pane->usBusy == 64 && pane->fConfirmPending && pane->hwndFiles == wnd->hwndFocus &&
        pane->ulOpItems > 1)
        return "To suppress asking again, press Yes with Ctrl key down.";
    return {};
}

}  // namespace

MsgBoxView MsgBoxViewFor(const std::string& line1, const std::string& line2, const std::string& line3, USHORT usStyle) {
    MsgBoxView v;
    v.line1 = line1;
    v.line2 = line2;
    v.line3 = line3;
    bool thisDirectory = Contains(line2, "this directory");
    switch (usStyle) {
        case 20:
            if (Contains(line1, " allocation") || Contains(line1, " deallocation"))
                v.buttons = {{kTwMbidYes, "Continue"}, {kTwMbidNo, "~Close"}};
            else if (thisDirectory) v.buttons = {{kTwMbidYes, "Continue"}, {kTwMbidNo, "~Cancel"}};
            else v.buttons = {{kTwMbidYes, "~Yes"}, {kTwMbidNo, "~No"}};
            v.defaultButton = kTwMbidNo;
            v.icon = kIconQuestion;
            break;
        case 21:
            v.buttons = {{kTwMbidYes, "~Yes"}, {kTwMbidNo, "~No"}, {kTwMbidCancel, "~Cancel"}};
            v.icon = kIconQuestion;
            break;
        case 33:
            v.buttons = {{kTwMbidOk, "~Ok"}, {kTwMbidCancel, "~Cancel"}};
            v.defaultButton = kTwMbidCancel;
            v.icon = kIconWarning;
            break;
        case 16:
            v.buttons = {{kTwMbidOk, "~Ok"}};
            v.defaultButton = kTwMbidOk;
            v.icon = kIconInformation;
            break;
        case 39:
        case 71:
            v.buttons = {{kTwMbidOk, thisDirectory ? "~Cancel" : "Enter"}};
            v.defaultButton = kTwMbidOk;
            v.icon = usStyle == 39 ? kIconWarning : kIconError;
            break;
        default:
            v.icon = lastIcon.load();
            break;
    }
    lastIcon = v.icon;
    return v;
}

USHORT MsgBoxLine3(USHORT idLine1, const char* pszLine2, const char* pszLine3, USHORT usStyle, BOOL fAlarm) {
    AppData* app = App();
    WndData* wnd = Wnd();
    std::string line1 = LoadLine(idLine1);
    std::string line3 = pszLine3 ? pszLine3 : "";
    Ui& ui = UiNow();
    if (fAlarm) ui.Alarm(kWaError);
    std::string line2 = pszLine2 ? std::string(pszLine2, strnlen(pszLine2, 127)) : std::string();
    MsgBoxView view = MsgBoxViewFor(line1, line2, line3, usStyle);
    view.hint = ConfirmationHint();
    if (app) {
        // The lines stand in AppData while the box is up, as the file
        // manager expects; the box itself shows this call's copy.
        std::lock_guard lock(PostLock());
        CopyText(app->szMsgLine1, line1.c_str());
        CopyText(app->szMsgLine2, line2.c_str());
        CopyText(app->szMsgLine3, line3.c_str());
        app->lMsgBoxStyle = LONG(SHORT(usStyle));
    }
    USHORT result = ui.RunMsgBox(wnd ? wnd->hwndFrame : kHwndDesktop, view);
    if (app && app->hevWait) DosWaitEventSem(app->hevWait, 10);
    if (app) {
        std::lock_guard lock(PostLock());
        std::memset(app->szMsgLine1, 0, 3 * sizeof app->szMsgLine1);
    }
    return result;
}

}  // namespace tw

extern "C" USHORT APIENTRY MsgBox(USHORT idLine1, PCSZ pszLine2, USHORT idLine3, USHORT usStyle, BOOL fAlarm) {
    using namespace tw;
    AppData* app = App();
    std::string line3;
    if (idLine3 != kTwNoLine) line3 = LoadLine(idLine3);
    else if (app) line3 = FieldText(app->szMsgLine3);  // a caller's own third line
    return MsgBoxLine3(idLine1, pszLine2, line3.c_str(), usStyle, fAlarm);
}
