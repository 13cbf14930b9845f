// The clipboard: one owner at a time (WinOpenClipbrd waits for the one
// before), formats with their data, CF_TEXT in the process code page and,
// with a desktop, bridged to the desktop's clipboard as UTF-8.
#include "os2/pm/CodePageText.h"
#include "os2/pm/WindowSystem.h"
#include "os2/doscalls.h"
#include "os2/internal/Display.h"
#include <condition_variable>
#include <cstdlib>
#include <cstring>

// Shared memory is the control program's; these are taken when it has them.
extern "C" APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) __attribute__((weak));
extern "C" APIRET APIENTRY DosFreeMem(PVOID pb) __attribute__((weak));

using namespace os2::pm;

namespace {

struct Entry {
    CLIPDATA data = 0;
    ULONG info = 0;
    bool ours = false;  // allocated here with malloc (a text taken from the desktop)
};

std::mutex clipMutex;
std::condition_variable clipFree;
HAB openBy = 0;          // clipMutex
int openCount = 0;       // clipMutex
// The formats with their data; a text taken from the desktop is ours to
// free, also when the program ends with it still on the clipboard.
struct Formats : std::map<ULONG, Entry> {
    ~Formats() {
        for (auto& [f, e] : *this)
            if (e.ours && e.data) std::free(reinterpret_cast<void*>(e.data));
    }
};
Formats formats;  // clipMutex
HWND owner = 0, viewer = 0;      // clipMutex
bool changed = false;            // clipMutex: set since the last open
std::string lastDesktopText;     // clipMutex: what we last gave to or took from the desktop

void Release(Entry& e, ULONG fmt) {
    if (!e.data) return;
    if (e.info & CFI_OWNERFREE) { e.data = 0; return; }  // the owner frees it
    if (e.ours) std::free(reinterpret_cast<void*>(e.data));
    else if ((fmt == CF_TEXT || fmt == CF_DSPTEXT || (e.info & CFI_POINTER)) && DosFreeMem) DosFreeMem(reinterpret_cast<void*>(e.data));
    e.data = 0;
}

ULONG Codepage() {
    auto q = CurrentQueue();
    return q ? q->codepage : 850;
}

// Takes a newer desktop text into CF_TEXT (clipMutex held).
void ImportDesktopText() {
    auto& display = os2::CurrentDisplay();
    if (!display.HasDesktopClipboard()) return;
    auto text = display.DesktopClipboardText();
    if (!text || *text == lastDesktopText) return;
    lastDesktopText = *text;
    std::string local = Utf8ToCodePage(*text, Codepage());
    auto* block = static_cast<char*>(std::malloc(local.size() + 1));
    if (!block) return;
    std::memcpy(block, local.c_str(), local.size() + 1);
    for (auto& [f, e] : formats) Release(e, f);
    formats.clear();
    formats[CF_TEXT] = Entry{reinterpret_cast<CLIPDATA>(block), CFI_POINTER, true};
}

void ExportText() {
    auto it = formats.find(CF_TEXT);
    if (it == formats.end() || !it->second.data) return;
    std::string utf8 = CodePageToUtf8(reinterpret_cast<const char*>(it->second.data), Codepage());
    auto& display = os2::CurrentDisplay();
    if (!display.HasDesktopClipboard()) return;
    lastDesktopText = utf8;
    display.SetDesktopClipboardText(utf8);
}

bool IsOpenedBy(HAB hab) { return openCount > 0 && openBy == hab; }

}  // namespace

BOOL APIENTRY WinOpenClipbrd(HAB hab) {
    std::unique_lock lock(clipMutex);
    if (openCount > 0 && openBy == hab) { ++openCount; return TRUE; }
    // Another thread holds it: wait, as PM does, but not forever.
    if (!clipFree.wait_for(lock, std::chrono::seconds(10), [] { return openCount == 0; })) return FALSE;
    openBy = hab;
    openCount = 1;
    changed = false;
    ImportDesktopText();
    return TRUE;
}

BOOL APIENTRY WinCloseClipbrd(HAB hab) {
    HWND notify = 0;
    {
        std::lock_guard lock(clipMutex);
        if (!IsOpenedBy(hab)) { SetError(PMERR_CLIPBOARD_NOT_OPEN); return FALSE; }
        if (--openCount > 0) return TRUE;
        if (changed) {
            ExportText();
            notify = viewer;
        }
        openBy = 0;
    }
    clipFree.notify_all();
    if (notify) WinPostMsg(notify, WM_DRAWCLIPBOARD, MPVOID, MPVOID);
    return TRUE;
}

BOOL APIENTRY WinEmptyClipbrd(HAB hab) {
    HWND old;
    {
        std::lock_guard lock(clipMutex);
        if (!IsOpenedBy(hab)) { SetError(PMERR_CLIPBOARD_NOT_OPEN); return FALSE; }
        for (auto& [f, e] : formats) Release(e, f);
        formats.clear();
        old = owner;
        owner = 0;
        changed = true;
    }
    if (old) WinSendMsg(old, WM_DESTROYCLIPBOARD, MPVOID, MPVOID);
    return TRUE;
}

BOOL APIENTRY WinSetClipbrdData(HAB hab, CLIPDATA ulData, ULONG fmt, ULONG rgfFmtInfo) {
    std::lock_guard lock(clipMutex);
    if (!IsOpenedBy(hab)) { SetError(PMERR_CLIPBOARD_NOT_OPEN); return FALSE; }
    if (!fmt) { SetError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
    Entry& e = formats[fmt];
    if (e.data != ulData) Release(e, fmt);
    e = Entry{ulData, rgfFmtInfo ? rgfFmtInfo : (fmt == CF_TEXT ? ULONG(CFI_POINTER) : ULONG(CFI_HANDLE)), false};
    changed = true;
    return TRUE;
}

CLIPDATA APIENTRY WinQueryClipbrdData(HAB hab, ULONG fmt) {
    std::lock_guard lock(clipMutex);
    if (!IsOpenedBy(hab)) { SetError(PMERR_CLIPBOARD_NOT_OPEN); return 0; }
    auto it = formats.find(fmt);
    return it == formats.end() ? 0 : it->second.data;
}

BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo) {
    std::lock_guard lock(clipMutex);
    auto it = formats.find(fmt);
    if (it == formats.end()) return FALSE;
    if (prgfFmtInfo) *prgfFmtInfo = it->second.info;
    return TRUE;
}

ULONG APIENTRY WinEnumClipbrdFmts(HAB, ULONG fmt) {
    std::lock_guard lock(clipMutex);
    auto it = formats.upper_bound(fmt);
    return it == formats.end() ? 0 : it->first;
}

HWND APIENTRY WinQueryClipbrdOwner(HAB) {
    std::lock_guard lock(clipMutex);
    return owner;
}

BOOL APIENTRY WinSetClipbrdOwner(HAB hab, HWND hwnd) {
    std::lock_guard lock(clipMutex);
    if (!IsOpenedBy(hab)) { SetError(PMERR_CLIPBOARD_NOT_OPEN); return FALSE; }
    owner = hwnd;
    return TRUE;
}

BOOL APIENTRY WinSetClipbrdViewer(HAB, HWND hwnd) {
    std::lock_guard lock(clipMutex);
    viewer = hwnd;
    return TRUE;
}

HWND APIENTRY WinQueryClipbrdViewer(HAB) {
    std::lock_guard lock(clipMutex);
    return viewer;
}
