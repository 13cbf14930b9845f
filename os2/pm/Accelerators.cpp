// Accelerator tables and their translation of WM_CHAR into WM_COMMAND,
// WM_SYSCOMMAND or WM_HELP; also the system's own keys of every frame.
#include "os2/pm/Accelerators.h"
#include "os2/pm/WindowSystem.h"
#include <cctype>
#include <cstring>

namespace os2::pm {

namespace {
// Keeps tables as private copies keyed by handle and rewrites a matching key message in place, so
// the caller dispatches the command instead of the key. Application tables and the built-in frame
// keys share one matcher and one rewriting step, and the first matching entry wins. The map and
// the queues' current handles are used under the tree lock, while frames are asked about their
// table by message. A message that matches nothing is left as it was.
struct AccelTable {
    USHORT codepage = 0;
    std::vector<ACCEL> entries;
};
std::unordered_map<HACCEL, AccelTable> tables;  // tree lock
// Handles only count up, so destroying a table does not free its handle for the next one created.
HACCEL nextAccel = 0xA000;

// Whether a key message matches an entry. Characters compare without case
// unless the entry asks for Shift itself.
bool Matches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk, UCHAR scan) {
    USHORT want = a.fs & (AF_SHIFT | AF_CONTROL | AF_ALT);
    USHORT have = USHORT(((fs & KC_SHIFT) ? AF_SHIFT : 0) | ((fs & KC_CTRL) ? AF_CONTROL : 0) | ((fs & KC_ALT) ? AF_ALT : 0));
    // A lone key fires on release, so this test must precede the one that rejects every key-up.
    // Its modifiers are not compared.
    if (a.fs & AF_LONEKEY) return (fs & KC_LONEKEY) && (fs & KC_KEYUP) && (fs & KC_VIRTUALKEY) && vk == a.key;
    if (fs & KC_KEYUP) return false;
    if (a.fs & AF_VIRTUALKEY) return (fs & KC_VIRTUALKEY) && vk == a.key && want == have;
    if (a.fs & AF_SCANCODE) return (fs & KC_SCANCODE) && scan == a.key && want == have;
    // With Ctrl or Alt down a key may arrive without KC_CHAR, and its character still counts.
    if (!(fs & KC_CHAR) && !(have & (AF_CONTROL | AF_ALT))) return false;
    if (!ch) return false;
    bool caseless = !(want & AF_SHIFT);
    USHORT c1 = caseless ? USHORT(std::tolower(ch & 0xFF)) : ch, c2 = caseless ? USHORT(std::tolower(a.key & 0xFF)) : a.key;
    if (c1 != c2) return false;
    // Shift is left out here because it may merely have produced the capital: an entry 'c' with
    // AF_CONTROL also matches Ctrl+Shift+C, where 'C' is lowered to 'c' and both sides keep only
    // AF_CONTROL.
    USHORT mods = USHORT(have & ~AF_SHIFT), wantMods = USHORT(want & ~AF_SHIFT);
    return mods == wantMods && (!(want & AF_SHIFT) || (have & AF_SHIFT));
}

// Overwrites both parameters, so the key's fields must be read out beforehand. AF_SYSCOMMAND wins
// over AF_HELP when an entry has both.
void ToCommand(PQMSG m, HWND hwnd, const ACCEL& a) {
    m->hwnd = hwnd;
    m->msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    m->mp1 = MPFROMSHORT(a.cmd);
    m->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
}
}  // namespace

// Keys every frame knows (PM's system accelerator table).
BOOL TranslateSystemAccel(HWND frame, PQMSG m) {
    if (!m || m->msg != WM_CHAR) return FALSE;
    static const ACCEL keys[] = {
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F5, SC_RESTORE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F9, SC_MINIMIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F10, SC_MAXIMIZE},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_SPACE, SC_SYSMENU},
        {AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, VK_ESC, SC_SYSMENU},
        {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F6, SC_NEXTWINDOW},
        {AF_VIRTUALKEY | AF_CONTROL | AF_SYSCOMMAND, VK_ESC, SC_TASKMANAGER},
        {AF_VIRTUALKEY | AF_HELP, VK_F1, 0},
    };
    USHORT fs = SHORT1FROMMP(m->mp1);
    UCHAR scan = CHAR4FROMMP(m->mp1);
    USHORT ch = SHORT1FROMMP(m->mp2), vk = SHORT2FROMMP(m->mp2);
    for (auto& a : keys)
        if (Matches(a, fs, ch, vk, scan)) {
            ToCommand(m, frame, a);
            return TRUE;
        }
    return FALSE;
}

}  // namespace os2::pm

using namespace os2::pm;

HACCEL APIENTRY WinCreateAccelTable(HAB, PACCELTABLE pAccelTable) {
    if (!pAccelTable) { SetError(PMERR_INVALID_PARAMETERS); return 0; }
    TreeGuard g(TreeLock());
    AccelTable t;
    t.codepage = pAccelTable->codepage;
    // The caller's block must really hold cAccel entries, though the type declares one; it can be
    // released after this call.
    t.entries.assign(pAccelTable->aaccel, pAccelTable->aaccel + pAccelTable->cAccel);
    HACCEL h = nextAccel++;
    tables[h] = std::move(t);
    return h;
}

// A null buffer asks for the size needed. Otherwise whole entries are copied as far as they fit:
// with 20 bytes, (20 - 4) / 6 gives 2 entries, and 16 is returned.
ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
    TreeGuard g(TreeLock());
    auto it = tables.find(haccel);
    if (it == tables.end()) { SetError(PMERR_INVALID_HACCEL); return 0; }
    ULONG need = ULONG(2 * sizeof(USHORT) + it->second.entries.size() * sizeof(ACCEL));
    if (!pAccelTable) return need;
    if (cbCopyMax < 2 * sizeof(USHORT)) return 0;
    ULONG fit = ULONG((cbCopyMax - 2 * sizeof(USHORT)) / sizeof(ACCEL));
    ULONG n = std::min<ULONG>(fit, ULONG(it->second.entries.size()));
    pAccelTable->cAccel = USHORT(n);
    pAccelTable->codepage = it->second.codepage;
    std::memcpy(pAccelTable->aaccel, it->second.entries.data(), n * sizeof(ACCEL));
    return ULONG(2 * sizeof(USHORT) + n * sizeof(ACCEL));
}

BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel) {
    TreeGuard g(TreeLock());
    if (!tables.erase(haccel)) { SetError(PMERR_INVALID_HACCEL); return FALSE; }
    // Queues still using the table fall back to none, so no queue keeps a dead handle.
    for (auto& [h, q] : Ws().queues)
        if (q->accel == haccel) q->accel = 0;
    return TRUE;
}

BOOL APIENTRY WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
    if (hwndFrame) return WinSendMsg(hwndFrame, WM_SETACCELTABLE, MPFROMLONG(haccel), MPVOID) ? TRUE : FALSE;
    auto q = CurrentQueue();
    if (!q) { SetError(PMERR_NO_MSG_QUEUE); return FALSE; }
    TreeGuard g(TreeLock());
    q->accel = haccel;
    return TRUE;
}

HACCEL APIENTRY WinQueryAccelTable(HAB, HWND hwndFrame) {
    if (hwndFrame) return HACCEL(LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYACCELTABLE, MPVOID, MPVOID)));
    auto q = CurrentQueue();
    TreeGuard g(TreeLock());
    return q ? q->accel : 0;
}

BOOL APIENTRY WinTranslateAccel(HAB, HWND hwnd, HACCEL haccel, PQMSG pqmsg) {
    if (!pqmsg || pqmsg->msg != WM_CHAR) return FALSE;
    // The entry is copied out because the table may be destroyed once the lock is released.
    ACCEL hit{};
    bool found = false;
    {
        TreeGuard g(TreeLock());
        auto it = tables.find(haccel);
        if (it == tables.end()) { SetError(PMERR_INVALID_HACCEL); return FALSE; }
        USHORT fs = SHORT1FROMMP(pqmsg->mp1);
        UCHAR scan = CHAR4FROMMP(pqmsg->mp1);
        USHORT ch = SHORT1FROMMP(pqmsg->mp2), vk = SHORT2FROMMP(pqmsg->mp2);
        for (auto& a : it->second.entries)
            if (Matches(a, fs, ch, vk, scan)) { hit = a; found = true; break; }
    }
    if (!found) return FALSE;
    ToCommand(pqmsg, hwnd, hit);
    return TRUE;
}

#if __has_include("os2/resources.h")
#include "os2/resources.h"
HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
    PVOID data = nullptr;
    ULONG size = 0;
    // The size is checked first, so the resource is fetched only when its 4-byte header is
    // present, and this exit has nothing to free.
    if (DosQueryResourceSize(hmod, RT_ACCELTABLE, idAccelTable, &size) || size < 4 ||
        DosGetResource(hmod, RT_ACCELTABLE, idAccelTable, &data)) {
        SetError(PMERR_RESOURCE_NOT_FOUND);
        return 0;
    }
    auto* t = static_cast<PACCELTABLE>(data);
    HACCEL h = 0;
    // The count comes from the resource, so it is checked against the real size before entries are
    // read: 3 entries need 4 + 18 = 22 bytes.
    if (4 + size_t(t->cAccel) * sizeof(ACCEL) <= size) h = WinCreateAccelTable(hab, t);
    else SetError(PMERR_INVALID_RESOURCE_FORMAT);
    DosFreeResource(data);
    return h;
}
#else
HACCEL APIENTRY WinLoadAccelTable(HAB, HMODULE, ULONG) {
    SetError(PMERR_RESOURCE_NOT_FOUND);
    return 0;
}
#endif
