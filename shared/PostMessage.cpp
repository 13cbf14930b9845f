// PostMessage: an OS/2 return code about a path becomes a warning or an error
// on the message line.
#include "shared/Globals.h"
#include "shared/LogFiles.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include <algorithm>

namespace tw {
namespace {

// The 33 codes that are only warnings.
constexpr ULONG kWarningCodes[] = {2,  3,  4,  5,  11, 15, 16, 17,  19,  21,  23,  25,  27,  30,  31,  32, 39,
                                   53, 64, 65, 67, 87, 99, 107, 108, 112, 123, 183, 206, 250, 251, 254, 255};

bool IsWarningCode(ULONG rc) { return std::find(std::begin(kWarningCodes), std::end(kWarningCodes), rc) != std::end(kWarningCodes); }

// A path worth naming after the text: a drive path or a path of this host
// (a UNC path, beginning with two backslashes, is not named).
bool NamesPath(const std::string& path) {
    return !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z') || path[0] == '/');
}

std::string WithPathSuffix(const std::string& text, const std::string& path) {
    if (!NamesPath(path) || path.size() + text.size() >= 597) return text;
    std::string out = text + " [" + path + "]";
    return out.size() < 127 ? out : text;
}

void LogPaneLine(const char* head, DirWndData* pane, ULONG rc) {
    AppData* app = App();
    ULONG drive = std::min<ULONG>(pane->ulDebugDrive, 26);
    DriveInfo* di = TwDeref<DriveInfo>(pane->arefDrives[std::min<ULONG>(pane->ulDrive, 26)]);
    // A tree record holds its full path at offset 32.
    const char* tree = static_cast<const char*>(TwBlockPtr(pane->refTreeRec));
    std::string treePath = tree ? std::string(tree + 32, strnlen(tree + 32, 260)) : std::string();
    FileRecord* file = TwDeref<FileRecord>(pane->refFileRec);
    std::string fileName = file ? FieldText(file->szName) : std::string();
    LogDebugMsg(Format("%s rc=%lu  WinPath[%s]  SelDir[%s]  LogDir[%s]  File[%s]  FileSys[%s]  DevType[%lu] "
                       "DevAttr[%lu]  Scan[%lu]  BranchScan[%lu]  FileScan[%lu]",
                       head, (unsigned long)rc, FieldText(pane->szPathText).c_str(), FieldText(pane->szCurPath).c_str(),
                       treePath.c_str(), fileName.c_str(), FieldText(app->aszFileSys[drive]).c_str(), (unsigned long)app->aulDevType[drive],
                       (unsigned long)app->aulDevAttr[drive], (unsigned long)(di ? di->fScanning : 0),
                       (unsigned long)(di ? di->fScan1 : 0), (unsigned long)pane->fFileScan).c_str(),
                FALSE);
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" void APIENTRY PostMessage(ULONG rc, PCSZ pszPath) {
    AppData* app = App();
    FlagData* flag = Flag();
    if (!app) return;
    std::lock_guard lock(PostLock());
    if (rc > 0x10000) {
        const char* fmt = "PostMessage error passed exceeds error range:  Error[%lu]   [%s]";
        std::string path = pszPath ? pszPath : "";
        if (std::strlen(fmt) + path.size() >= 112) path.clear();
        CopyText(app->szError, Format(fmt, (unsigned long)rc, path.c_str()).c_str());
        PostErrorMsg(kTwNoLine, TRUE, 2);
        return;
    }
    if (rc == 0) return;
    // The caller's path is cut in a copy: its buffer may be read-only.
    std::string path = pszPath ? std::string(pszPath, strnlen(pszPath, 259)) : std::string();
    if (!pszPath && flag && flag->fDebugDetails)
        LogDebugMsg(Format("rcPassed[%lu]  pszPath is nulled.", (unsigned long)rc).c_str(), FALSE);

    std::string text = GetOS2Error(rc);  // a copy: the cached text keeps its "%1"
    if (rc == 99) {
        size_t at = text.find("%1");
        if (at != std::string::npos) text.replace(at, 2, path);
    }
    if (!text.empty() && flag && flag->fDetailedLog) {
        if (DirWndData* pane = ActivePane()) {
            LogPaneLine("OS/2 error:", pane, rc);
            if (DirWndData* other = OtherPane(pane)) LogPaneLine("OS/2 error2:", other, rc);
        }
    }
    // A text too long for the message fields is not posted at all, rather
    // than posting the previous, unrelated text again.
    if (text.size() >= 128) return;
    if (IsWarningCode(rc)) {
        std::string warn = rc == 99 ? text : WithPathSuffix(text, path);
        CopyText(app->szWarn, warn.c_str());
        if (flag && flag->fDebugDetails)
            LogDebugMsg(Format("szWarn[%s]  szErr[%s]  szPath[%s]  rc[%lu]", app->szWarn, text.c_str(), path.c_str(),
                               (unsigned long)rc).c_str(), FALSE);
        if (flag && flag->fUiUp) PostWarnMsg(0, TRUE);
        else LogDebugMsg(app->szWarn, TRUE);
        return;
    }
    CopyText(app->szError, WithPathSuffix(text, path).c_str());
    if (flag && flag->fDebugDetails)
        LogDebugMsg(Format("szError[%s]  szErr[%s]  szPath[%s]  rc[%lu]", app->szError, text.c_str(), path.c_str(),
                           (unsigned long)rc).c_str(), FALSE);
    PostErrorMsg(kTwNoLine, TRUE, 2);
}
