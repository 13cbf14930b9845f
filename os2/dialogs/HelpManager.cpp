// Help instances: WinCreateHelpInstance and its relatives, the instance
// window that serves the HM_ messages, and the help manager's part in
// WM_HELP routing (the frame's default processing calls HelpRequest
// through the hooks of the window system).
#include "os2/dialogs/HelpInstance.h"
#include "os2/pm/Hooks.h"
#include "os2/internal/DriveTable.h"
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace os2::help {

namespace {

// Keeps help instances as object windows and answers the help messages sent to them.
// WinCreateHelpInstance loads library and table, makes the window and enters the instance in a
// map; WinAssociateHelpInstance ties it to a frame. A help request for a frame passes through
// HelpRequest to the associated instance, where OnRequest picks a panel from the table and Show
// brings it up. One lock guards the two maps but not the fields of an instance. It is not
// recursive, so code holding it must not call Find or send messages that lead back here.
const char kInstanceClass[] = "#HelpInstance";
const ULONG WM_HELPREQUEST = HM_MSG_BASE + 0x0030;  // private: mp1 points to a Request

// Held by shared_ptr: a message being handled keeps its instance alive even if the window is
// destroyed meanwhile and the map entry goes away.
struct Instance {
    HWND hwnd = 0;
    HelpWindowSettings settings;
    std::vector<HelpTableRow> table;
    HMODULE tableModule = 0;
    HWND active = 0;  // HM_SET_ACTIVE_WINDOW
    HWND viewer = 0;  // the help window's frame
};

// Lives on the stack of HelpRequest, which is enough because WinSendMsg returns only after the
// message has been handled.
struct Request {
    HWND frame;
    SHORT mode, topic, subtopic;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Instances by window, and the frame each instance is associated with (lock).
std::unordered_map<HWND, std::shared_ptr<Instance>>& Instances() {
    // Allocated once and not freed, so the map can still be used while static objects are
    // destroyed at exit.
    static auto* m = new std::unordered_map<HWND, std::shared_ptr<Instance>>;
    return *m;
}
std::unordered_map<HWND, HWND>& Associations() {
    static auto* m = new std::unordered_map<HWND, HWND>;
    return *m;
}

std::shared_ptr<Instance> Find(HWND hwnd) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Instances().find(hwnd);
    return it == Instances().end() ? nullptr : it->second;
}

// Climbs the parent chain to the window directly below the desktop or the object window, so a
// control inside a dialog yields the dialog. A null handle, the desktop or the object window
// itself gives 0.
HWND FrameOf(HWND hwnd) {
    for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT; h = WinQueryWindow(h, QW_PARENT)) {
        HWND parent = WinQueryWindow(h, QW_PARENT);
        if (parent == HWND_DESKTOP || parent == HWND_OBJECT || !parent) return h;
    }
    return 0;
}

// Where the instance's notices go: the active window, else the frame
// that asked (or the first associated one); a frame's client when it has one.
HWND NoticeTarget(const Instance& inst, HWND asking) {
    // An active window that has since been destroyed is passed over.
    HWND to = inst.active && WinIsWindow(0, inst.active) ? inst.active : asking;
    if (!to) {
        // The lock covers only this scan; it is released before the window calls below and before
        // Notify sends, since the receiver may itself call functions that take it.
        std::lock_guard<std::mutex> g(Lock());
        for (auto& [frame, instance] : Associations())
            if (instance == inst.hwnd) { to = frame; break; }
    }
    // This applies to the active window as well: the notice goes to its client window if it has
    // one.
    if (HWND client = to ? WinWindowFromID(to, FID_CLIENT) : 0) return client;
    return to;
}

MRESULT Notify(const Instance& inst, HWND asking, ULONG msg, MPARAM mp1, MPARAM mp2) {
    HWND to = NoticeTarget(inst, asking);
    // Without a target the result is 0, which callers read as an answer of "not handled" or "no
    // panel".
    return to ? WinSendMsg(to, msg, mp1, mp2) : nullptr;
}

ULONG Show(Instance& inst, const HelpPage& page) {
    HWND viewer = ShowHelpPage(inst.viewer, inst.settings, page);
    if (!viewer) return HMERR_NO_MEMORY;
    // The frame may be a new one, so it is stored for later calls. On failure the earlier handle
    // is kept.
    inst.viewer = viewer;
    return 0;
}

ULONG DisplayPanel(Instance& inst, HWND asking, const HelpPanel* panel, USHORT id) {
    if (!panel) {
        Notify(inst, asking, HM_ERROR, MPFROMLONG(HMERR_PANEL_NOT_FOUND), MPVOID);
        return HMERR_PANEL_NOT_FOUND;
    }
    // A lookup by name passes id 0, and the number then comes from the panel found.
    return Show(inst, {HelpPage::Panel, id ? id : panel->id, ""});
}

const HelpTableRow* RowFor(const Instance& inst, HWND frame) {
    // The frame's own row, else the row of a frame that owns it.
    for (HWND f = frame; f; f = FrameOf(WinQueryWindow(f, QW_OWNER))) {
        USHORT id = WinQueryWindowUShort(f, QWS_ID);
        for (const auto& row : inst.table)
            if (row.window == id) return &row;
        if (WinQueryWindow(f, QW_OWNER) == f) break;
    }
    return nullptr;
}

// Shows the general panel of a row. Without a row, or with panel 0 in it, the application is told
// instead and an error code comes back.
ULONG ExtendedHelp(Instance& inst, HWND asking, const HelpTableRow* row) {
    if (!row || !row->extPanel) {
        Notify(inst, asking, HM_EXT_HELP_UNDEFINED, MPVOID, MPVOID);
        return HMERR_HELPITEM_NOT_FOUND;
    }
    return DisplayPanel(inst, asking, inst.settings.library->Find(row->extPanel), row->extPanel);
}

// The order matters: a frame request goes straight to extended help, otherwise the table item for
// the control is tried, then the application is asked, and extended help is the last resort. The
// result is true only if a panel was shown or the application said it handled the request.
bool OnRequest(Instance& inst, const Request& r) {
    const HelpTableRow* row = RowFor(inst, r.frame);
    if (!row) {
        Notify(inst, r.frame, HM_ERROR, MPFROMLONG(HMERR_HELPITEM_NOT_FOUND), MPVOID);
        return false;
    }
    if (r.mode == HLPM_FRAME) return ExtendedHelp(inst, r.frame, row) == 0;
    for (const auto& [id, panel] : row->items)
        if (id == USHORT(r.subtopic)) return DisplayPanel(inst, r.frame, inst.settings.library->Find(panel), panel) == 0;
    if (LONGFROMMR(Notify(inst, r.frame, HM_HELPSUBITEM_NOT_FOUND, MPFROMSHORT(r.mode), MPFROM2SHORT(r.topic, r.subtopic))))
        return true;
    return ExtendedHelp(inst, r.frame, row) == 0;
}

MRESULT OnQuery(Instance& inst, USHORT what) {
    // HM_DISMISS_WINDOW only hides the help window, so visibility counts here and not the mere
    // existence of a handle.
    bool shown = inst.viewer && WinIsWindowVisible(inst.viewer);
    HelpPage page = shown ? CurrentHelpPage(inst.viewer) : HelpPage{};
    switch (what) {
    case HMQW_COVERPAGE: return MRFROMLONG(shown ? inst.viewer : 0);
    case HMQW_INDEX: return MRFROMLONG(shown && page.kind == HelpPage::Index);
    case HMQW_TOC: return MRFROMLONG(shown && page.kind == HelpPage::Contents);
    case HMQW_SEARCH: return MRFROMLONG(shown && page.kind == HelpPage::Search);
    case HMQW_RES_VIEWPORT: return MRFROMLONG(shown && page.kind == HelpPage::Panel ? page.panel : 0);
    default: return MRFROMLONG(0);
    }
}

MRESULT OnDisplayHelp(Instance& inst, MPARAM mp1, MPARAM mp2) {
    const HelpLibrary& lib = *inst.settings.library;
    if (SHORT1FROMMP(mp2) == HM_PANELNAME) {
        const char* name = static_cast<const char*>(mp1);
        // A null name is treated like an unknown one and ends in HMERR_PANEL_NOT_FOUND.
        return MRFROMLONG(DisplayPanel(inst, 0, name ? lib.FindByName(name) : nullptr, 0));
    }
    USHORT id = SHORT1FROMMP(mp1);
    return MRFROMLONG(DisplayPanel(inst, 0, lib.Find(id), id));
}

MRESULT OnLibraryName(Instance& inst, const char* name) {
    std::shared_ptr<const HelpLibrary> lib;
    std::string path;
    ULONG rc = name ? LoadHelpLibraryFile(name, &lib, &path) : HMERR_OPEN_LIB_FILE;
    if (rc) return MRFROMLONG(rc);
    // Replaced only after the new library has loaded, so a failed change leaves the old one in
    // use. An open help window is then given the new settings.
    inst.settings.library = lib;
    if (inst.viewer) UpdateHelpWindow(inst.viewer, inst.settings);
    return MRFROMLONG(0);
}

MRESULT OnNewTable(Instance& inst, PHELPTABLE table, HMODULE module) {
    // The rows are collected aside and moved in on success, so a damaged table does not disturb
    // the current one.
    std::vector<HelpTableRow> rows;
    if (!LoadHelpTable(table, module, &rows)) return MRFROMLONG(HMERR_HELPTABLE_UNDEFINE);
    inst.table = std::move(rows);
    return MRFROMLONG(0);
}

MRESULT OnSettings(Instance& inst, ULONG msg, MPARAM mp1) {
    if (msg == HM_SET_HELP_WINDOW_TITLE) inst.settings.title = mp1 ? static_cast<const char*>(mp1) : "";
    else if (msg == HM_SET_SHOW_PANEL_ID)
        inst.settings.showPanelIds = SHORT1FROMMP(mp1) == CMIC_TOGGLE_PANEL_ID ? !inst.settings.showPanelIds : SHORT1FROMMP(mp1) == CMIC_SHOW_PANEL_ID;
    else if (msg == HM_SET_COVERPAGE_SIZE && mp1) inst.settings.cover = *static_cast<PRECTL>(mp1);
    if (inst.viewer) UpdateHelpWindow(inst.viewer, inst.settings);
    return MRFROMLONG(0);
}

// Takes the instance and its frame associations out of the maps under one lock, so no frame is
// left pointing to a dead instance. The local shared_ptr keeps the data for the last step.
MRESULT OnDestroy(HWND hwnd) {
    std::shared_ptr<Instance> inst;
    {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Instances().find(hwnd);
        if (it == Instances().end()) return nullptr;
        inst = it->second;
        Instances().erase(it);
        for (auto a = Associations().begin(); a != Associations().end();)
            a = a->second == hwnd ? Associations().erase(a) : std::next(a);
    }
    // Done after the lock is released, because destroying a window sends messages. The check
    // covers a help window that is already gone.
    if (inst->viewer && WinIsWindow(0, inst->viewer)) WinDestroyWindow(inst->viewer);
    return nullptr;
}

MRESULT EXPENTRY InstanceWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY) return OnDestroy(hwnd);
    auto inst = Find(hwnd);
    // Messages sent while WinCreateWindow is still running arrive before the instance is in the
    // map, so they get the default processing.
    if (!inst) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_HELPREQUEST: return MRFROMLONG(OnRequest(*inst, *static_cast<const Request*>(mp1)));
    case HM_DISPLAY_HELP: return OnDisplayHelp(*inst, mp1, mp2);
    // No frame asked here, so the row is looked up for the frame of the window that would receive
    // the notices.
    case HM_EXT_HELP: return MRFROMLONG(ExtendedHelp(*inst, 0, RowFor(*inst, FrameOf(NoticeTarget(*inst, 0)))));
    case HM_KEYS_HELP: {
        // The application supplies the panel for keys help; 0 means it has none, and nothing is
        // shown.
        USHORT panel = SHORT1FROMMR(Notify(*inst, 0, HM_QUERY_KEYS_HELP, MPVOID, MPVOID));
        return panel ? MRFROMLONG(DisplayPanel(*inst, 0, inst->settings.library->Find(panel), panel)) : MRFROMLONG(0);
    }
    case HM_HELP_CONTENTS:
        // An empty library is reported as an error instead of opening an empty list.
        if (inst->settings.library->panels.empty()) return MRFROMLONG(HMERR_CONTENT_NOT_FOUND);
        return MRFROMLONG(Show(*inst, {HelpPage::Contents, 0, ""}));
    case HM_HELP_INDEX:
        if (inst->settings.library->index.empty()) return MRFROMLONG(HMERR_INDEX_NOT_FOUND);
        return MRFROMLONG(Show(*inst, {HelpPage::Index, 0, ""}));
    case HM_DISMISS_WINDOW:
        if (inst->viewer) WinShowWindow(inst->viewer, FALSE);
        return MRFROMLONG(0);
    case HM_SET_ACTIVE_WINDOW: inst->active = HWNDFROMMP(mp1); return MRFROMLONG(0);
    // A table given this way is loaded with the module named at creation, while HM_LOAD_HELP_TABLE
    // brings its own module and does not change the stored one.
    case HM_CREATE_HELP_TABLE: return OnNewTable(*inst, static_cast<PHELPTABLE>(mp1), inst->tableModule);
    case HM_LOAD_HELP_TABLE: return OnNewTable(*inst, HELPTABLE_FROM_RESOURCE(SHORT1FROMMP(mp1)), HMODULE(LONGFROMMP(mp2)));
    case HM_SET_HELP_LIBRARY_NAME: return OnLibraryName(*inst, static_cast<const char*>(mp1));
    case HM_SET_HELP_WINDOW_TITLE:
    case HM_SET_SHOW_PANEL_ID:
    case HM_SET_COVERPAGE_SIZE: return OnSettings(*inst, msg, mp1);
    case HM_QUERY: return OnQuery(*inst, SHORT1FROMMP(mp1));
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The help manager's entry for WM_HELP that no hook took.
bool HelpRequest(HWND frame, SHORT mode, SHORT topic, SHORT subtopic) {
    // No instance found along the owner chain means the request is not handled.
    HWND inst = WinQueryHelpInstance(frame);
    if (!inst) return false;
    Request r{frame, mode, topic, subtopic};
    return LONGFROMMR(WinSendMsg(inst, WM_HELPREQUEST, MPFROMP(&r), MPVOID)) != 0;
}

std::string Unquoted(std::string s) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

ULONG ReadLibrary(const std::string& linuxPath, std::shared_ptr<const HelpLibrary>* out) {
    std::ifstream in(linuxPath, std::ios::binary);
    // This code is kept apart from read and format errors because LoadHelpLibraryFile goes on
    // searching only when a file could not be opened.
    if (!in) return HMERR_OPEN_LIB_FILE;
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return HMERR_READ_LIB_FILE;
    auto lib = std::make_shared<HelpLibrary>();
    std::string why;
    if (!ParseHelpLibrary(bytes.data(), bytes.size(), lib.get(), &why)) return HMERR_INVALID_LIB_FILE;
    *out = std::move(lib);
    return 0;
}

std::string LinuxName(const std::string& name) { return !name.empty() && name[0] == '/' ? name : LinuxPathOf(name); }

}  // namespace

// Tries the name as given first, then, for a bare name, the HELP folders. The search ends at the
// first file that opens, even if that file is damaged, and its error is returned. path is set only
// on success.
ULONG LoadHelpLibraryFile(const std::string& given, std::shared_ptr<const HelpLibrary>* out, std::string* path) {
    std::string name = Unquoted(given);
    if (name.empty()) return HMERR_OPEN_LIB_FILE;
    // A separator or a drive colon fixes the place, so such a name is not looked for elsewhere.
    bool bare = name.find_first_of("\\/:") == std::string::npos;
    std::string first = LinuxName(name);
    ULONG rc = first.empty() ? ULONG(HMERR_OPEN_LIB_FILE) : ReadLibrary(first, out);
    if (rc != HMERR_OPEN_LIB_FILE || !bare) {
        if (!rc) *path = first;
        return rc;
    }
    // A bare name: the folders of the HELP variable, in order.
    const char* help = std::getenv("HELP");
    std::string dirs = help ? help : "";
    // With HELP set to "C:\HELP;;/usr/help" and the name "a.hlp", this tries "C:\HELP\a.hlp",
    // skips the empty part, then tries "/usr/help/a.hlp". After the last part at is one past the
    // size, which ends the loop.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(';', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (dir.empty()) continue;
        // A folder starting with a slash is already a Linux path; others are joined in drive form
        // and then mapped.
        std::string candidate = dir[0] == '/' ? dir + "/" + name : LinuxPathOf(dir + (dir.back() == '\\' ? "" : "\\") + name);
        if (candidate.empty()) continue;
        rc = ReadLibrary(candidate, out);
        if (rc != HMERR_OPEN_LIB_FILE) {
            if (!rc) *path = candidate;
            return rc;
        }
    }
    return HMERR_OPEN_LIB_FILE;
}

}  // namespace os2::help

using namespace os2::help;

// Library and table are loaded before the window is made, so a failure there leaves no window to
// clean up. Failures return 0 with the reason in ulReturnCode, except for a null init, which has
// no place for one.
HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT init) {
    if (!init) return 0;
    init->ulReturnCode = 0;
    auto inst = std::make_shared<Instance>();
    std::string path;
    if (ULONG rc = LoadHelpLibraryFile(init->pszHelpLibraryName ? init->pszHelpLibraryName : "", &inst->settings.library, &path)) {
        init->ulReturnCode = rc;
        return 0;
    }
    inst->tableModule = init->hmodHelpTableModule;
    if (!LoadHelpTable(init->phtHelpTable, init->hmodHelpTableModule, &inst->table)) {
        init->ulReturnCode = HMERR_HELPTABLE_UNDEFINE;
        return 0;
    }
    inst->settings.title = init->pszHelpWindowTitle ? init->pszHelpWindowTitle : inst->settings.library->title;
    inst->settings.showPanelIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
    static std::once_flag registered;
    // The hook serves the whole process and finds the instance by frame, so it is set once however
    // many instances are made.
    std::call_once(registered, [] { os2::pm::SetHelpManager(HelpRequest); });
    WinRegisterClass(hab, kInstanceClass, InstanceWndProc, 0, 0);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
    if (!hwnd) {
        init->ulReturnCode = HMERR_HELP_INST_CALLED_INVALID;
        return 0;
    }
    // The instance is filled in completely before it enters the map, where other calls can find
    // it.
    inst->hwnd = hwnd;
    std::lock_guard<std::mutex> g(Lock());
    Instances()[hwnd] = std::move(inst);
    return hwnd;
}

BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance) {
    // Checks that the handle is a help instance, so another window passed by mistake is not
    // destroyed. The cleanup itself happens in OnDestroy.
    if (!Find(hwndHelpInstance)) return FALSE;
    return WinDestroyWindow(hwndHelpInstance);
}

// The association is stored for the top-level frame of hwndApp, so any window inside it will do. A
// new instance replaces the old one, and a null instance removes the entry.
BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
    HWND frame = FrameOf(hwndApp);
    // Find takes the lock itself, so this test must come before the lock below.
    if (!frame || (hwndHelpInstance && !Find(hwndHelpInstance))) return FALSE;
    std::lock_guard<std::mutex> g(Lock());
    if (hwndHelpInstance) Associations()[frame] = hwndHelpInstance;
    else Associations().erase(frame);
    return TRUE;
}

// Looks at the window's frame, then at the frames of its owners, so a dialog without an
// association uses that of the main window owning it. The limit of 64 steps ends the walk if the
// owners form a loop.
HWND APIENTRY WinQueryHelpInstance(HWND hwndApp) {
    int hops = 0;
    for (HWND f = FrameOf(hwndApp); f && hops < 64; f = FrameOf(WinQueryWindow(f, QW_OWNER)), ++hops) {
        {
            // Held for one lookup only and released before the next window query.
            std::lock_guard<std::mutex> g(Lock());
            auto it = Associations().find(f);
            if (it != Associations().end()) return it->second;
        }
    }
    return 0;
}

BOOL APIENTRY WinCreateHelpTable(HWND hwndHelpInstance, PHELPTABLE phtHelpTable) {
    // The handler answers 0 for success, hence the negation. Find comes first because an ordinary
    // window would also answer 0 to an unknown message, which would look like success.
    return Find(hwndHelpInstance) && !LONGFROMMR(WinSendMsg(hwndHelpInstance, HM_CREATE_HELP_TABLE, MPFROMP(phtHelpTable), MPVOID));
}

BOOL APIENTRY WinLoadHelpTable(HWND hwndHelpInstance, ULONG idHelpTable, HMODULE Module) {
    // Reports success the same way as WinCreateHelpTable. The table id travels as 16 bits, so only
    // its low word reaches the handler.
    return Find(hwndHelpInstance) &&
           !LONGFROMMR(WinSendMsg(hwndHelpInstance, HM_LOAD_HELP_TABLE, MPFROMSHORT(idHelpTable), MPFROMLONG(Module)));
}
