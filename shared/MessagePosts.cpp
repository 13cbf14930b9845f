// PostErrorMsg, PostWarnMsg, PostInfoMsg and PostMessage: background failures
// and notices of the file manager go to the message line, their history and
// the message and operations logs.
#include "shared/MessagePosts.h"
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <atomic>
#include <sys/stat.h>

namespace tw {

// A post loads the text of its id into its AppData field, sounds, sets class and show factor,
// calls SetMsgToTop, and then feeds history and logs. SetMsgToTop reads the class and factor, so
// they must be set before it. Id 0 posts what the caller has already put into the field, and
// szLastShown with ulShowSecs tells whether a text is a repeat. The mutex is created on first use
// and not deleted, so a thread still posting at exit does not meet a destroyed lock.
std::recursive_mutex& PostLock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

namespace {
std::atomic<int> showFactor{1};
std::atomic<bool> warnInProgress{false};  // set while a PostWarnMsg runs

// Loads a text of the file manager's own message table into field.
template <size_t N> bool LoadInto(char (&field)[N], USHORT id) {
    // Loading goes through a local buffer, so a failed load leaves the field's earlier text
    // intact.
    char buf[N] = {};
    if (!LoadMessageText(0, id, buf, N)) return false;
    CopyText(field, buf);
    return true;
}

// Compares with the text last recorded as shown, not the last one posted: a text that only reached
// the logs does not count.
bool SameAsLastShown(const char* text) {
    AppData* app = App();
    return std::strncmp(text, app->szLastShown, sizeof app->szLastShown) == 0;
}
}  // namespace

// A factor outside 1 to 3 becomes 1, not the nearest limit: 5 gives 1.
void SetShowFactor(int factor) { showFactor = factor >= 1 && factor <= 3 ? factor : 1; }
int ShowFactor() { return showFactor.load(); }

DirWndData* ActivePane() {
    WndData* wnd = Wnd();
    if (!wnd || !wnd->hwndActiveDir) return nullptr;
    return TwDeref<DirWndData>(WindowWord(wnd->hwndActiveDir, 0));
}

DirWndData* OtherPane(DirWndData* pdwd) { return pdwd ? TwDeref<DirWndData>(pdwd->refOther) : nullptr; }

void BeepMessage(SoundKind kind) {
    IniData* ini = Ini();
    // This setting governs only the beeps; the alarms of SoundMessage sound without it.
    if (!ini || !ini->fBeep) return;
    switch (kind) {
        // DosBeep takes the frequency in hertz and then the duration in milliseconds.
        case SoundKind::Error: DosBeep(440, 100); break;
        case SoundKind::Warning: DosBeep(880, 50); break;
        case SoundKind::Info: DosBeep(100, 100); break;
    }
}

void SoundMessage(SoundKind kind) {
    IniData* ini = Ini();
    AppData* app = App();
    if (!ini || !app) return;
    if (!ini->fSoundFiles) return BeepMessage(kind);
    // The sound file stands for the class; without an audio player of our
    // own the class's alarm sounds whether the file is there or not.
    ULONG alarm = kind == SoundKind::Error ? WA_ERROR : kind == SoundKind::Warning ? WA_WARNING : WA_NOTE;
    WinAlarm(HWND_DESKTOP, alarm);
}

}  // namespace tw

using namespace tw;

extern "C" void APIENTRY PostErrorMsg(USHORT id, BOOL fSound, USHORT usShowFactor) {
    AppData* app = App();
    IniData* ini = Ini();
    FlagData* flag = Flag();
    if (!app || !ini) return;
    std::lock_guard lock(PostLock());
    // Both 0 and kTwNoLine post szError as the caller left it. A failed load ends the post before
    // anything is shown or logged.
    if (id != 0 && id != kTwNoLine && !LoadInto(app->szError, id)) return;
    if (SameAsLastShown(app->szError) && app->ulShowSecs) return;  // a repeat is dropped
    // An error equal to the last one shown gets this far only when ulShowSecs is 0; it is then
    // posted again, but without a sound.
    if (!SameAsLastShown(app->szError)) {
        if (fSound && ini->fSoundFiles) SoundMessage(SoundKind::Error);
        else BeepMessage(SoundKind::Error);
    }
    // With no display time configured the line is skipped, but the error still reaches the logs
    // and the history.
    if (ini->ulMsgLineSecs) {
        if (flag) flag->fErrorUp = 1;
        app->ulMsgClass = kClassError;
        // The factor multiplies the configured seconds inside SetMsgToTop: 5 seconds and factor 3
        // give 15.
        SetShowFactor(usShowFactor);
        SetMsgToTop(nullptr, app->szError);
    }
    LogMsg(app->szError, FALSE);
    if (ini->fLogOps) LogOpsMsg(Format("ErrorMsg: %s", app->szError).c_str());
    PushHistory(app->aszErrorHist, app->szError);
}

extern "C" void APIENTRY PostWarnMsg(USHORT id, BOOL fLog) {
    AppData* app = App();
    IniData* ini = Ini();
    FlagData* flag = Flag();
    WndData* wnd = Wnd();
    if (!app || !ini) return;
    std::lock_guard lock(PostLock());
    // PostLock is recursive and does not stop the same thread from coming in again, so this flag
    // drops a warning posted from within a warning.
    if (warnInProgress.exchange(true)) return;
    // The destructor clears the flag on each of the returns below.
    struct Clear { ~Clear() { warnInProgress = false; } } clear;
    if (id != 0 && !LoadInto(app->szWarn, id)) return;
    if (!app->szWarn[0]) return;
    if (SameAsLastShown(app->szWarn) && app->ulShowSecs) return;
    // The error's timer must not run on and cut short the warning that replaces it.
    if (flag && flag->fErrorUp && app->ulShowSecs && wnd) WinStopTimer(app->hab, wnd->hwndInfoBar, kMsgLineTimer);
    if (!SameAsLastShown(app->szWarn) && ini->ulMsgLineSecs) {
        app->ulShowSecs = ini->ulMsgLineSecs;
        SoundMessage(SoundKind::Warning);
    }
    if (ini->ulMsgLineSecs) {
        if (flag) { flag->fWarnUp = 1; flag->fErrorUp = 0; }
        app->ulMsgClass = kClassWarn;
        SetShowFactor(1);
        SetMsgToTop(nullptr, app->szWarn);
    }
    PushHistory(app->aszWarnHist, app->szWarn);
    if (fLog) {
        std::string line = Format("WarnMsg: %s", app->szWarn);
        // fMsgMode keeps warnings out of the message log, but not out of the operations log.
        if (!flag || !flag->fMsgMode) LogMsg(line.c_str(), FALSE);
        if (ini->fLogOps) LogOpsMsg(line.c_str());
    }
}

extern "C" void APIENTRY PostInfoMsg(USHORT id, BOOL fSound, BOOL fShow, BOOL fLog) {
    AppData* app = App();
    IniData* ini = Ini();
    FlagData* flag = Flag();
    if (!app || !ini) return;
    std::lock_guard lock(PostLock());
    if (id != 0 && !LoadInto(app->szInfo, id)) return;
    if (!app->szInfo[0]) return;
    if (fSound && !SameAsLastShown(app->szInfo)) SoundMessage(SoundKind::Info);
    bool errorOrWarnUp = flag && (flag->fErrorUp || flag->fWarnUp);
    // An info text gives way to a message with a longer time: with 5 seconds configured and
    // ulShowSecs at 15 it is not shown. It also gives way while an error or warning flag is set.
    // In both cases it can still be logged below.
    if (fShow && ini->ulMsgLineSecs >= app->ulShowSecs && !errorOrWarnUp) {
        if (flag) flag->fInfoUp = 1;
        app->ulMsgClass = kClassInfoShown;
        SetShowFactor(1);
        // When the line is not brought up, the text is still recorded, so a repeat makes no second
        // sound.
        if (!ini->fMsgLineBackground && ini->ulMsgLineSecs) SetMsgToTop(nullptr, app->szInfo);
        else CopyText(app->szLastShown, app->szInfo);
        PushHistory(app->aszInfoHist, app->szInfo);
    } else if (!fShow) {
        app->ulMsgClass = kClassInfoHidden;
    }
    std::string line = Format("InfoMsg: %s", app->szInfo);
    // The line goes to one log at most; the operations log takes precedence.
    bool toOps = ini->fLogOps && fLog;
    if (ini->fLogInfoMsgs && fShow && !toOps) LogMsg(line.c_str(), FALSE);
    if (toOps) LogOpsMsg(line.c_str());
}
