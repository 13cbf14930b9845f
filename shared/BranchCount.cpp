// GetBranchSum, CountSubBranch and CountAllFiles: a directory branch walked
// on disk, summing directories, files, bytes and allocated bytes into the
// caller's BranchSums and the file manager's SizeQuery, with progress in
// the file information dialog and the pane's operation dialog. Totals
// switch to kilobytes before a 32-bit sum would overflow. Symbolic links to
// folders are counted as folders and never walked, so a link loop ends.
#include "shared/BranchCount.h"
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/MsgBox.h"
#include "shared/TextUtil.h"
#include "shared/WindowCalls.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/internal/LinkInfo.h"
#include "tarncore/AppHeap.h"
#include "tarncore/BranchSums.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace tw {
namespace {

constexpr ULONG kItemDirs = 27044, kItemFiles = 27046, kItemBytes = 27048, kItemAlloc = 27050, kItemOpProgress = 4509;
// The largest total kept in bytes. The tests subtract instead of adding, so they cannot wrap: with
// 4,000,000,000 counted and 300,000,000 to come, the limit is 3,994,967,294 and the count changes
// to kilobytes.
constexpr ULONG kNearFull = 0xFFFFFFFE;
constexpr const char* kAborted = "Aborted task size query.";
constexpr ULONG kAllFiles = FILE_ARCHIVED | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY;

// Atomic because counts and the dialog share it without a lock. ToKilobytes clears it, and only
// SetExactNumbers can set it again.
std::atomic<bool> exactNumbers{true};
std::mutex statusMutex;  // guards paneStatus
char paneStatus[8][80];

// What one count shares down its recursion.
struct Count {
    DirWndData* pane;
    HWND dialog;
    const char* filter;
    bool files;
    BranchSums* sums;
    // Stays true once set, so each level of the recursion unwinds even if the request that caused
    // it is withdrawn.
    bool aborted = false;
    std::chrono::steady_clock::time_point lastShown{};
};

SizeQuery* Size() { return G().size.load(std::memory_order_acquire); }

// The user's Stop (the pane's request or SizeQuery's flag) or an error.
bool StopNow(Count& c) {
    SizeQuery* size = Size();
    if (c.aborted || (size && size->fAbort) || (c.pane && c.pane->fStopRequest)) {
        c.aborted = true;
        // CountAllFiles has no access to Count; the flag in SizeQuery is how it learns of the
        // stop.
        if (size) size->fAbort = 1;
    }
    return c.aborted;
}

void Abort(Count& c) {
    c.aborted = true;
    if (SizeQuery* size = Size()) size->fAbort = 1;
}

void ShowStatus(DirWndData* pane, const std::string& text) {
    if (!pane) return;
    {
        std::lock_guard lock(statusMutex);
        CopyText(paneStatus[pane->ulPane & 7], text.c_str());
    }
    // The windows are set after the lock is gone: a window procedure reached from here could call
    // PaneStatusText, which takes the same non-recursive mutex.
    SetText(pane->hwndStatus, text);
    SetItemText(pane->hwndOpDialog, kItemOpProgress, text);
}

void ShowAborted(Count& c) { ShowStatus(c.pane, kAborted); }

// A letter of a drive path as an index A..Z, or -1.
int DriveIndex(const char* path) {
    char c = path && path[0] && path[1] == ':' ? path[0] : 0;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

ULONG AllocationUnit(DirWndData* pane, const char* spec) {
    int drive = DriveIndex(spec);
    // Drive slots start at 1 for A, so C, with index 2, is read from slot 3. The result is 0
    // without a pane, a drive letter or drive data, and CountAllFiles then uses the sizes the file
    // system reports.
    DriveInfo* info = pane && drive >= 0 ? TwDeref<DriveInfo>(pane->arefDrives[drive + 1]) : nullptr;
    return info ? info->ulAllocUnit : 0;
}

// The attribute mask the settings give the drive, all kinds by default.
ULONG FindMask(const char* path) {
    int drive = DriveIndex(path);
    IniData* ini = Ini();
    // The settings table is indexed by the code of the capital letter, so C uses entry 67. An
    // entry of 0 counts as not set.
    ULONG mask = ini && drive >= 0 ? ini->aulFindAttr['A' + drive] : 0;
    return (mask ? mask : kAllFiles) | FILE_DIRECTORY;
}

// A find buffer from the counting heap, given back at the end of its scope.
class FindBuffer {
public:
    FindBuffer(ULONG cb, const char* module) : module_(module) {
        WndData* wnd = Wnd();
        // The client window's word at offset 72 holds a block reference to the heap, not a
        // pointer.
        heap_ = wnd ? TwDeref<AppHeap>(WindowWord(wnd->hwndClient, 72)) : nullptr;
        if (!heap_ || AppMalloc(heap_, cb, &data_) != kHeapOk) data_ = nullptr;
        // The failure is reported here, so users of the class only test the buffer and return.
        if (!data_) MemErrorBox(8014, module);
    }
    ~FindBuffer() {
        if (data_ && FreeAppMem(heap_, data_) != kHeapOk)
            MsgBox(8015, Format("Deallocation error in %s module", module_).c_str(), 8832, 39, TRUE);
    }
    // A copy would free the same block twice.
    FindBuffer(const FindBuffer&) = delete;
    FindBuffer& operator=(const FindBuffer&) = delete;
    explicit operator bool() const { return data_ != nullptr; }
    unsigned char* data() const { return static_cast<unsigned char*>(data_); }

private:
    const char* module_;
    AppHeap* heap_ = nullptr;
    PVOID data_ = nullptr;
};

// Stops at the top instead of wrapping: 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF.
ULONG AddSaturated(ULONG a, ULONG b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

void ToKilobytes(BranchSums* s) {
    // The shift may happen only once per count; a second one would divide the totals by 1024
    // again. The ulDir fields are not touched, as CountAllFiles keeps their unit itself.
    if (s->fKilobytes) return;
    s->ulBytes >>= 10;
    s->ulAlloc >>= 10;
    s->fKilobytes = 1;
    exactNumbers = false;
}

void CopyToSizeQuery(const BranchSums* s) {
    if (SizeQuery* size = Size()) {
        size->ulFiles = s->ulFiles;
        size->ulBytes = s->ulBytes;
        size->ulAllocated = s->ulAlloc;
    }
}

// Adds the sums of the directory CountAllFiles counted last. Both the byte
// and the allocated total are watched for overflow.
void AddDirectory(BranchSums* s, ULONG dirInKilobytes) {
    if (dirInKilobytes) {
        // The branch total must be in kilobytes before a directory total in kilobytes is added to
        // it.
        ToKilobytes(s);
        s->ulBytes = AddSaturated(s->ulBytes, s->ulDirBytes);
        s->ulAlloc = AddSaturated(s->ulAlloc, s->ulDirAlloc);
    } else if (s->fKilobytes || s->ulAlloc > kNearFull - s->ulDirAlloc || s->ulBytes > kNearFull - s->ulDirBytes) {
        // Here the directory is still in bytes, but the branch is in kilobytes already or would
        // overflow. The directory is shifted as it is added, so 1,500 bytes count as 1.
        ToKilobytes(s);
        s->ulBytes = AddSaturated(s->ulBytes, s->ulDirBytes >> 10);
        s->ulAlloc = AddSaturated(s->ulAlloc, s->ulDirAlloc >> 10);
    } else {
        s->ulBytes += s->ulDirBytes;
        s->ulAlloc += s->ulDirAlloc;
    }
    CopyToSizeQuery(s);
}

// The progress of a count in the dialog and the pane; at most ten times a
// second unless `final`, so that showing never costs more than counting.
void ShowProgress(Count& c, ULONG dirs, bool final) {
    // After an abort nothing more is shown, which leaves the aborted text in the pane.
    if (c.aborted || (!IsLiveWindow(c.dialog) && !(c.pane && IsLiveWindow(c.pane->hwndOpDialog)))) return;
    auto now = std::chrono::steady_clock::now();
    if (!final && now - c.lastShown < std::chrono::milliseconds(100)) return;
    c.lastShown = now;
    const BranchSums* s = c.sums;
    char files[16], bytes[16], alloc[16];
    CommaFormat(s->ulFiles, files, TRUE, 0);
    USHORT unit = s->fKilobytes ? 2 : 0;
    // SetExactNumbers may have set the flag again since the totals changed to kilobytes, so it is
    // cleared once more before the numbers are formatted.
    if (s->fKilobytes) exactNumbers = false;
    CommaFormat(s->ulBytes, bytes, exactNumbers.load(), unit);
    SetItemText(c.dialog, kItemDirs, Format("%lu", (unsigned long)dirs));
    SetItemText(c.dialog, kItemFiles, files);
    SetItemText(c.dialog, kItemBytes, bytes);
    if (s->ulFiles && s->ulAlloc) {
        CommaFormat(s->ulAlloc, alloc, exactNumbers.load(), unit);
        SetItemText(c.dialog, kItemAlloc, alloc);
    }
    ShowStatus(c.pane, Format("Dirs: %lu      Files: %s      Bytes: %s", (unsigned long)dirs, files, bytes));
}

// The next entry of a find buffer, or nullptr after the last.
const FILEFINDBUF3* Next(const FILEFINDBUF3* entry) {
    if (!entry->oNextEntryOffset) return nullptr;
    return reinterpret_cast<const FILEFINDBUF3*>(reinterpret_cast<const unsigned char*>(entry) + entry->oNextEntryOffset);
}

bool IsDots(const FILEFINDBUF3* f) { return std::strcmp(f->achName, ".") == 0 || std::strcmp(f->achName, "..") == 0; }

std::string Join(const std::string& dir, const char* name, bool always) {
    return dir + (always || dir.size() > 3 ? "\\" : "") + name;
}

// dirs comes in as the running count and the result is that count carried on, so a nested call's
// result replaces the caller's number and is not added to it. firstLevel marks the directory the
// user named, where a failed search aborts the count.
ULONG WalkSubdirectories(Count& c, const std::string& dir, ULONG dirs, ULONG cbBuffer, ULONG batch, const char* module,
                         bool recurse, bool firstLevel);

// One directory's files into the branch totals.
void AddFilesOf(Count& c, const std::string& dir) {
    if (!c.files || StopNow(c)) return;
    std::string spec = dir + (dir.size() <= 3 ? "*" : "\\*");
    // CCHMAXPATH includes the closing null. A directory too long for it is reported and its files
    // are left out, but the walk goes on.
    if (spec.size() >= CCHMAXPATH) return PostMessage(ERROR_FILENAME_EXCED_RANGE, dir.c_str());
    // CountAllFiles adds the file count to the branch itself but leaves the sizes in the ulDir
    // fields, which the next directory overwrites. AddDirectory must therefore follow at once.
    ULONG kb = CountAllFiles(c.pane, spec.c_str(), c.filter, c.sums);
    AddDirectory(c.sums, kb);
}

// Counts the subdirectories of dir (and with recurse their branches).
ULONG WalkSubdirectories(Count& c, const std::string& dir, ULONG dirs, ULONG cbBuffer, ULONG batch, const char* module,
                         bool recurse, bool firstLevel) {
    // Each level keeps its own buffer until it returns, so the heap must supply 14300 bytes for
    // each level of depth below the first.
    FindBuffer buffer(cbBuffer, module);
    if (!buffer) return firstLevel ? 0 : dirs;
    std::string spec = dir + (firstLevel && dir.size() <= 3 ? "*" : "\\*");
    if (spec.size() >= CCHMAXPATH) {
        PostMessage(ERROR_FILENAME_EXCED_RANGE, dir.c_str());
        return dirs;
    }
    // Asks for a handle of its own: the searches of the levels above are still open while this one
    // runs.
    HDIR hdir = HDIR_CREATE;
    ULONG count = batch;
    APIRET rc = DosFindFirst(spec.c_str(), &hdir, FindMask(dir.c_str()) | MUST_HAVE_DIRECTORY, buffer.data(), cbBuffer,
                             &count, FIL_STANDARD);
    if (rc != NO_ERROR) {
        if (rc == ERROR_NO_MORE_FILES) return dirs;
        PostMessage(rc, dir.c_str());
        // A subdirectory that went away or cannot be read is left out; the
        // branch the user asked for must be there.
        if (firstLevel || (rc != ERROR_PATH_NOT_FOUND && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_ACCESS_DENIED))
            Abort(c);
        return dirs;
    }
    while (rc == NO_ERROR && !StopNow(c)) {
        for (auto* f = reinterpret_cast<const FILEFINDBUF3*>(buffer.data()); f && !StopNow(c); f = Next(f)) {
            if (!(f->attrFile & FILE_DIRECTORY) || IsDots(f)) continue;
            // Counted before the checks below, so links, over-long paths and folders not descended
            // into are in the total as well.
            ++dirs;
            std::string sub = Join(dir, f->achName, !firstLevel);
            SetItemText(c.dialog, kItemDirs, Format("%lu", (unsigned long)dirs));
            // Leaves room for the \* added later: 257 characters plus 2 and the closing null fill
            // the 260 of CCHMAXPATH.
            if (sub.size() >= CCHMAXPATH - 2) {
                PostMessage(ERROR_FILENAME_EXCED_RANGE, sub.substr(0, 80).c_str());
                continue;
            }
            if (os2::IsSymbolicLink(sub)) continue;  // counted, not followed
            if (!recurse) continue;
            AddFilesOf(c, sub);
            if (StopNow(c)) break;
            dirs = WalkSubdirectories(c, sub, dirs, 14300, 50, "CountSubBranch", true, false);
            ShowProgress(c, dirs, false);
        }
        if (StopNow(c)) break;
        // The call overwrote count with the number of entries it returned, so the request has to
        // be set again each time.
        count = batch;
        rc = DosFindNext(hdir, buffer.data(), cbBuffer, &count);
    }
    if (APIRET closeRc = DosFindClose(hdir)) PostMessage(closeRc, dir.c_str());
    if (c.aborted) ShowAborted(c);
    return dirs;
}

}  // namespace

void SetExactNumbers(bool exact) { exactNumbers = exact; }
bool ExactNumbers() { return exactNumbers.load(); }
std::string PaneStatusText(ULONG pane) {
    std::lock_guard lock(statusMutex);
    return FieldText(paneStatus[pane & 7]);
}

}  // namespace tw

using namespace tw;

// Counts the files matching pszSpec in one directory, without descending. It resets the ulDir
// fields and leaves the directory's sizes there, adds to ulFiles, and does not touch ulBytes or
// ulAlloc. The result is 1 if the ulDir fields are in kilobytes, otherwise 0; errors also give 0.
extern "C" ULONG APIENTRY CountAllFiles(DirWndData* pdwd, PCSZ pszSpec, PCSZ pszFilter, BranchSums* pSums) {
    if (!pSums || !pszSpec || !*pszSpec) return 0;
    pSums->ulDirBytes = pSums->ulDirAlloc = 0;
    ULONG unit = AllocationUnit(pdwd, pszSpec);
    FindBuffer buffer(57200, "CountAllFiles");
    if (!buffer) return 0;
    // A missing or empty filter, * and *.* all accept each file, so DoFilter is not called for
    // them.
    bool filtered = pszFilter && *pszFilter && std::strcmp(pszFilter, "*") != 0 && std::strcmp(pszFilter, "*.*") != 0;
    HDIR hdir = HDIR_CREATE;
    ULONG asked = 200, count = asked;
    APIRET rc;
    // ERROR_INVALID_NAME is answered by asking for fewer entries: 200, 190 and so on down to 100,
    // at most eleven tries. The later DosFindNext calls keep the number that worked.
    while ((rc = DosFindFirst(pszSpec, &hdir, kAllFiles, buffer.data(), 57200, &count, FIL_STANDARD)) ==
               ERROR_INVALID_NAME && asked > 100) {
        asked -= 10;
        count = asked;
        hdir = HDIR_CREATE;
    }
    SizeQuery* size = Size();
    bool kilobytes = false, computing = unit != 0, aborted = false;
    // A directory without matching files is no error: the loop below is skipped and the totals
    // stay 0.
    if (rc != NO_ERROR && rc != ERROR_NO_MORE_FILES && rc != ERROR_FILE_NOT_FOUND) {
        PostMessage(rc, pszSpec);
        // A folder that went away during a count is only reported.
        if (rc != ERROR_PATH_NOT_FOUND && size) size->fAbort = 1;
        return 0;
    }
    while (rc == NO_ERROR && !aborted) {
        ULONG batchFiles = 0;
        for (auto* f = reinterpret_cast<const FILEFINDBUF3*>(buffer.data()); f; f = Next(f)) {
            USHORT date = 0;
            std::memcpy(&date, &f->fdateLastWrite, sizeof date);
            if (filtered && !DoFilter(pszFilter, f->achName, date, f->cbFile)) continue;
            ULONG alloc = f->cbFileAlloc;
            if (computing) {
                // With a unit of 4096, a file of 10,000 bytes gives 4096 * (2 + 1) = 12288. If the
                // file system reports the same figure, its own numbers are used for the rest of
                // this directory. The product is formed in 64 bits and capped, since it can pass
                // 32 bits for a file near 4 GB.
                ULONG v = unit >= f->cbFileAlloc ? unit : ULONG(std::min<uint64_t>(uint64_t(unit) * (f->cbFile / unit + 1), 0xFFFFFFFFu));
                if (v == f->cbFileAlloc) computing = false;
                else alloc = v;
            }
            ULONG bytes = f->cbFile;
            // Tested before adding, while the totals are still exact. They are shifted once, and
            // from then on each file is shifted by itself, so one below 1024 bytes adds nothing.
            if (!kilobytes && (pSums->ulDirAlloc > kNearFull - alloc || pSums->ulDirBytes > kNearFull - bytes)) {
                kilobytes = true;
                pSums->ulDirBytes >>= 10;
                pSums->ulDirAlloc >>= 10;
            }
            if (kilobytes) {
                bytes >>= 10;
                alloc >>= 10;
            }
            pSums->ulDirBytes = AddSaturated(pSums->ulDirBytes, bytes);
            pSums->ulDirAlloc = AddSaturated(pSums->ulDirAlloc, alloc);
            ++batchFiles;
            // Checked after each file is added, so a stopped count keeps consistent totals for the
            // files seen so far.
            if ((pdwd && pdwd->fStopRequest) || (size && size->fAbort)) {
                if (size) size->fAbort = 1;
                aborted = true;
                break;
            }
        }
        // Stands before the abort test, so the files of a batch cut short are still counted along
        // with their sizes.
        pSums->ulFiles += batchFiles;
        if (aborted) break;
        count = asked;
        rc = DosFindNext(hdir, buffer.data(), 57200, &count);
    }
    if (APIRET closeRc = DosFindClose(hdir)) PostMessage(closeRc, pszSpec);
    if (aborted) ShowStatus(pdwd, kAborted);
    return kilobytes ? 1 : 0;
}

// Counts everything below pszDir, but not the files directly in it. cDirs is the number so far and
// the result continues it. pSums is added to and not reset.
extern "C" ULONG APIENTRY CountSubBranch(DirWndData* pdwd, HWND hwndDlg, PCSZ pszParent, PCSZ pszName, PSZ pszDir,
                                        PCSZ pszFilter, ULONG cDirs, BOOL fFiles, BranchSums* pSums) {
    (void)pszParent;
    (void)pszName;
    if (!pszDir || !*pszDir || !pSums) return cDirs;
    Count c{pdwd, hwndDlg, pszFilter, fFiles != 0, pSums};
    return WalkSubdirectories(c, pszDir, cDirs, 14300, 50, "CountSubBranch", true, false);
}

// The branch totals start from zero here, while ulGrandBytes and ulGrandFiles keep growing over
// several calls. Without fRecurse, the immediate subdirectories are counted but only the files
// directly in the path are summed.
extern "C" ULONG APIENTRY GetBranchSum(HWND hwndDlg, PCSZ pszPath, PCSZ pszFilter, BOOL fFiles, BOOL fRecurse,
                                      BranchSums* pSums) {
    if (!pszPath || !*pszPath || !pSums) return 0;
    SizeQuery* size = Size();
    if (size) {
        // A stop left over from an earlier count would otherwise end this one at its first check.
        size->fAbort = 0;
        size->ulFiles = size->ulBytes = size->ulAllocated = 0;
    }
    pSums->ulBytes = pSums->ulFiles = pSums->ulAlloc = pSums->fKilobytes = 0;
    // The path is the caller's: the walk works on copies of it.
    std::string path(pszPath, strnlen(pszPath, CCHMAXPATH));
    Count c{ActivePane(), hwndDlg, pszFilter, fFiles != 0, pSums};
    ULONG dirs = 0;
    if (path.size() >= CCHMAXPATH - 2) {
        PostMessage(ERROR_FILENAME_EXCED_RANGE, path.substr(0, 80).c_str());
        Abort(c);
    } else {
        dirs = WalkSubdirectories(c, path, 0, 28600, 100, "GetBranchSum", fRecurse != 0, true);
        AddFilesOf(c, path);
        ShowProgress(c, dirs, true);
    }
    // Grand totals are in bytes, so kilobytes are shifted back. 0x3FFFFF is the largest value that
    // fits, giving 0xFFFFFC00; 0x400000 would wrap to 0, so larger totals become 0xFFFFFFFF.
    ULONG bytes = pSums->fKilobytes ? (pSums->ulBytes > 0x3FFFFF ? 0xFFFFFFFFu : pSums->ulBytes << 10) : pSums->ulBytes;
    pSums->ulGrandBytes = AddSaturated(pSums->ulGrandBytes, bytes);
    pSums->ulGrandFiles = AddSaturated(pSums->ulGrandFiles, pSums->ulFiles);
    CopyToSizeQuery(pSums);
    // The totals stand before the waiter is woken.
    if (size && size->hevDone) DosPostEventSem(size->hevDone);
    return dirs;
}
