// Editing an icon EA: from an ".ico" file the user picks, or in the system's
// icon editor "ICONEDIT.EXE". The editor runs on a thread of its own with
// a copy of the icon's bytes in a temporary file that only this user can
// read (created exclusively, never a name that another process chose);
// the changed bytes are posted back to the dialog, whose thread splices
// them into the EA it still shows (a late result for another EA is dropped).
#include "fileinfo/ea/EAViewer.h"
#include "fileinfo/ea/EaWords.h"
#include "shared/Globals.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/pmdlg.h"
#include "os2/pmfiledlg.h"
#include "os2/pmmle.h"
#include "tarncore/tarncore.h"
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tw::ea {
namespace {

struct IconJob {
    HWND dialog = 0;
    ULONG serial = 0, selection = 0;
    std::vector<BYTE> bytes;  // the icon data in, the edited data out
};

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Runs the icon editor on the bytes; true with the new bytes when it changed them.
bool RunIconEditor(std::vector<BYTE>* bytes) {
    const char* tmp = std::getenv("TMP");
    if (!tmp || !*tmp) tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/IETXXXXXX";
    int fd = mkstemp(templ.data());  // mode 0600, O_EXCL
    if (fd < 0) return false;
    bool written = ::write(fd, bytes->data(), bytes->size()) == ssize_t(bytes->size());
    struct stat before{}, after{};
    written = written && ::fstat(fd, &before) == 0;
    ::close(fd);
    bool changed = false;
    if (written) {
        char* argv[] = {const_cast<char*>("ICONEDIT.EXE"), templ.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "ICONEDIT.EXE", nullptr, nullptr, argv, environ) == 0) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            if (::stat(templ.c_str(), &after) == 0 && !SameFile(before, after)) {
                std::ifstream in(templ, std::ios::binary);
                std::vector<BYTE> now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (now.size() <= kMaxValue - 4) {
                    *bytes = std::move(now);
                    changed = true;
                }
            }
        }
    }
    ::unlink(templ.c_str());
    return changed;
}

void EditIconEA(IconJob* job) {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 40);
    if (hmq) WinCancelShutdown(hmq, TRUE);
    if (!RunIconEditor(&job->bytes)) job->bytes.clear();  // nothing to take over
    // The dialog takes the result (or just its window back) on its own thread.
    if (!WinPostMsg(job->dialog, kWmIconResult, MPFROMP(job), MPVOID)) delete job;
    if (hmq) WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// The icon entry shown: its type word, or null.
BYTE* ShownIconEntry() {
    ViewerState& v = V();
    ValueSpan span = SelectedSpan();
    if (!v.pbValue || !span.Holds(v.pbValue, 4) || Word(v.pbValue) != kEatIcon) return nullptr;
    if (!span.Holds(v.pbValue + 4, Word(v.pbValue + 2))) return nullptr;
    return v.pbValue;
}

bool OfferIconFile(HWND dlg) {
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER | FDS_HELPBUTTON;
    fd.pszTitle = const_cast<PSZ>("Open icon file");
    std::string dir = V().eaPath;
    size_t cut = dir.find_last_of("\\/");
    dir = cut == std::string::npos ? std::string() : dir.substr(0, cut + 1);
    CopyText(fd.szFullFile, (dir + "*.ico").c_str());
    if (!WinFileDlg(HWND_DESKTOP, dlg, &fd)) return false;
    if (fd.lReturn != DID_OK) return true;  // cancelled: nothing more
    return fd.szFullFile[0] && ImportIconFile(dlg, fd.szFullFile);
}

}  // namespace

void StartIconEdit(HWND dlg, bool offerFile) {
    ViewerState& v = V();
    BYTE* entry = ShownIconEntry();
    if (!entry) {
        MsgBoxLines("", "Not an icon EA!", "", 39, TRUE);
        return;
    }
    if (offerFile && OfferIconFile(dlg)) return;
    entry = ShownIconEntry();  // a failed import leaves the EA as it was
    if (!entry) return;
    auto* job = new IconJob;
    job->dialog = dlg;
    job->serial = v.serial;
    job->selection = v.selection;
    job->bytes.assign(entry + 4, entry + 4 + Word(entry + 2));
    WinEnableWindow(dlg, FALSE);
    try {
        std::thread(EditIconEA, job).detach();
    } catch (const std::system_error&) {
        delete job;
        WinEnableWindow(dlg, TRUE);
        MsgBox(8008, "Icon edit thread", 8832, 39, TRUE);
    }
}

MRESULT OnIconResult(HWND dlg, MPARAM mp1) {
    ViewerState& v = V();
    auto* job = static_cast<IconJob*>(PVOIDFROMMP(mp1));
    WinEnableWindow(dlg, TRUE);
    if (!job) return 0;
    bool changed = !job->bytes.empty();
    if (changed && job->serial == v.serial && job->selection == v.selection && ShownIconEntry()) {
        v.shown = {0, 0, true};
        if (UpdateFeaData(dlg, job->bytes.data(), USHORT(job->bytes.size()))) {
            WinSendMsg(v.valueField, MLM_SETCHANGED, MPFROMLONG(TRUE), MPVOID);
            WinEnableControl(dlg, kItemSave, TRUE);
        }
    }
    delete job;
    if (v.typeColumnsShown) ShowSelectedMVElement(dlg);
    else ShowSelectedEA(dlg);
    return 0;
}

}  // namespace tw::ea
