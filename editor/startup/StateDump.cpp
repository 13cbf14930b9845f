/*
 * Collects a snapshot of the running editor as a list of dump lines and hands it to the log writer
 * in one call. StateDumpLines drives the work: it fills a Dump with the thread and memory checks,
 * then the start data and settings, and, when there is a Main, descends from it through the main
 * windows to their edit windows and buffers. The window tables are locked while they are walked,
 * and that lock is released before WriteStateDump writes the file.
 */
#include "editor/startup/StateDump.h"

#include <pthread.h>
#include <cstdlib>
#include <mutex>
#include "editor/engine/EditBuffer.h"
#include "editor/engine/EditCursor.h"
#include "editor/startup/EditorState.h"
#include "os2.h"
#include "editor/records/EditWindow.h"
#include "editor/records/Main.h"
#include "editor/records/MainWindow.h"

namespace quillpad {
namespace {

// Handles are 32-bit ids, object addresses are printed in full.
unsigned long Id(ULONG handle) { return (unsigned long)handle; }
unsigned long long Address(const void* p) { return (unsigned long long)(uintptr_t)p; }

TID ThisThread() {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    return tib && tib->tib_ptib2 ? tib->tib_ptib2->tib2_ultid : 0;
}

// Gathers lines in order; nothing reaches the log until Take hands the vector over, which leaves
// this object without its lines.
class Dump {
public:
    void Line(std::string text, bool blank = false) { lines_.push_back({std::move(text), false, blank}); }
    void Header(std::string text) { lines_.push_back({std::move(text), true, true}); }
    std::vector<DumpLine> Take() { return std::move(lines_); }

    void Position(const char* label, const PositionRecord& p, bool blank = false) {
        Line(Format("%sx[%d] y[%d]  cx[%d]  cy[%d]  fl[%X]", label, p.x, p.y, p.cx, p.cy, unsigned(p.fl)), blank);
    }

private:
    std::vector<DumpLine> lines_;
};

// An empty first name counts as an empty list. Otherwise empty names are skipped, but the index
// printed is the position in FileList, so numbers may jump: with names at 0 and 2 the lines read
// [0] and [2].
void StartData(Dump& d) {
    const EditorState& e = Editor();
    d.Line(Format("Start Data:  File Count[%zu]  StartDir[%s]  IniDir[%s]", e.FileList.size(), e.StartDir.c_str(),
                  e.IniDir.c_str()),
           true);
    if (e.FileList.empty() || e.FileList[0].empty()) return;
    for (size_t i = 0; i < e.FileList.size(); ++i)
        if (!e.FileList[i].empty()) d.Line(Format("Start File: [%zu]  [%s]", i, e.FileList[i].c_str()));
    d.Line("");
}

void IniData(Dump& d) {
    const SettingsRecord& s = Settings();
    d.Line("Ini Data:");
    d.Line(Format("OpenMode[%X]  OpenEdit[%d]  OpenSameBuf[%d]  OpenSameWnd[%d]  AutoSave[%d]  SaveBak[%d]  "
                  "AutoLock[%d]  AutoRestore[%d]",
                  unsigned(s.OpenMode), s.OpenEdit, s.OpenSameBuf, s.OpenSameWnd, s.AutoSave, s.SaveBak, s.AutoLock,
                  s.AutoRestore));
    d.Line(Format("MaxFileSize[%d]  MaxLineLen[%d]  UndoMaxSize[%d]  MultiWnd[%d]  ToolBar[%d]  StatusAtBottom[%d]  "
                  "ShowMenu[%d]",
                  s.MaxFileSize, s.MaxLineLen, s.UndoMaxSize, s.MultiWnd, s.ToolBar, s.StatusAtBottom, s.ShowMenu),
           true);
}

void MainBlock(Dump& d, const Main& main) {
    d.Line("Main:");
    d.Line(Format("Main[%llX]  Abort[%ld]  hab[%lX]  hmq[%lX]  MWndCount[%ld]  AutoSaveEnabled[%ld]  NewWnd[%ld]  "
                  "AMwnd[%ld]",
                  Address(&main), (long)main.Abort, Id(main.hab), Id(main.hmq), (long)main.MWndCount,
                  (long)main.AutoSaveEnabled.load(), (long)main.NewWnd, (long)main.AMwnd));
    d.Line(Format("LoadingWindows[%ld]  LoadingOneFile[%ld]  LoopRunning[%ld]", (long)main.LoadingWindows,
                  (long)main.LoadingOneFile, (long)main.LoopRunning));
    d.Line(Format("Version[%.*s]", int(sizeof main.Version), main.Version));
    // Read once, so the window tested, asked for its parent and printed is the same even when
    // LastHwnd changes meanwhile.
    HWND last = main.LastHwnd;
    HWND parent = last && WinIsWindow(0, last) ? WinQueryWindow(last, QW_PARENT) : 0;
    d.Line(Format("LastMsg: hwnd[%lX]  msg[%lX]  mp1[%llX]  mp2[%llX]  LastCmd[%ld]  hwndParent[%lX]", Id(last),
                  (unsigned long)main.LastMsg.load(), (unsigned long long)main.LastMp1.load(),
                  (unsigned long long)main.LastMp2.load(), (long)main.LastCmd.load(), Id(parent)),
           true);
}

// Prints nothing for a free slot. The saved positions are looked up by i alone, so edit window i
// shows the same INI entries under each main window, while the handles come from the window
// itself.
void EditWindowBlock(Dump& d, const MainWindow& m, LONG i) {
    const EditWindow* w = EditWindowAt(&m, i);
    if (!w) return;
    const EditWindowPositions& pos = Ini().editPositions;
    d.Line(Format("   EditWnd[%ld] [%llX]  Detached[%ld]  hWndFrame[%lX]  hWndClient[%lX]", (long)i, Address(w),
                  (long)w->Detached, Id(w->hWndFrame), Id(w->hWndClient)));
    d.Position("   Attached: ", pos.AttachedPos[i]);
    d.Position(Format("   Detached[%d]: ", pos.Detached[i]).c_str(), pos.DetachedPos[i]);
    const EditBuffer* buf = BufferAt(&m, w->EBuf);
    // Without a buffer this is the block's last line, so it takes the empty line that otherwise
    // follows the Hexedit line.
    d.Line(Format("   Buffer[%ld] [%llX]", (long)w->EBuf, Address(buf)), !buf);
    if (!buf) return;
    const EditCursor* cur = m.EditCursors[i];
    d.Line(Format("     FileName[%.*s]    LoadingFile[%ld]", int(sizeof buf->FileName), buf->FileName,
                  (long)buf->LoadingFile.load()));
    d.Line(Format("     Hexedit[%ld]  ViewWrap[%ld]  WndWrap[%ld]  Modified[%ld]", (long)(cur ? cur->Hexedit : 0),
                  (long)buf->ViewWrap, (long)buf->WndWrap, (long)buf->Modified),
           true);
}

void MainWindowBlock(Dump& d, const MainWindow& m, LONG slot) {
    // The saved positions are indexed by slot, so it must be the slot m was taken from, below
    // kMainWindowSlots.
    const MainWindowPositions& pos = Ini().mainPositions;
    d.Line(Format("MainWnd[%ld] [%llX]  EWnd[%ld]  EBuf[%ld]  hSwitch[%lX]  hWndFrame[%lX]  hWndClient[%lX]", (long)slot,
                  Address(&m), (long)m.EWnd, (long)m.EBuf, Id(m.hSwitch), Id(m.hWndFrame), Id(m.hWndClient)));
    d.Line(Format("hWndActive[%lX]  PersistentMWnd[%ld]  PersistentEWnd[%ld]  Starting[%ld]  Loading[%ld]  "
                  "Closing[%ld]",
                  Id(m.hWndActive), (long)m.PersistentMWnd, (long)m.PersistentEWnd, (long)m.Starting, (long)m.Loading,
                  (long)m.Closing));
    d.Line(Format("DetachAll[%d]  EWndCount[%ld]  Detached[%ld]", pos.DetachAll[slot], (long)m.EWndCount,
                  (long)m.Detached));
    d.Position("Attached: ", pos.Attached[slot]);
    d.Position("Detached: ", pos.Detached[slot], true);
    d.Line("   Edit Windows:");
    for (LONG i = 0; i < kEditWindowsPerMain; ++i) EditWindowBlock(d, m, i);
}

}  // namespace

// The stack grows downwards, so the free part is the distance from its lowest address to a local
// variable: with the base at 0x1000 and the local at 0x5000 that is 0x4000 = 16384 bytes. Gives 0
// when the bounds cannot be read.
unsigned long FreeStackBytes() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* base = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    char here = 0;
    const char* low = static_cast<const char*>(base);
    return &here > low ? (unsigned long)(&here - low) : 0;
}

std::string FreeStackText() { return Format("%s %7lu", "Stack: ", FreeStackBytes()); }

// Tries one 16-byte allocation; "Heap ok." means only that it succeeded, not that the heap was
// walked.
std::string GetHeapText() {
    void* volatile probe = std::malloc(16);  // volatile: the pair is not optimised away
    if (!probe) return "Heap empty.";
    std::free(probe);
    return "Heap ok.";
}

std::vector<DumpLine> StateDumpLines(ULONG code) {
    Dump d;
    d.Header(Format("Termination code: %lX   ThreadId: [%lu]", (unsigned long)code, (unsigned long)ThisThread()));
    d.Line(Format("MemCheck:  %s %s", GetHeapText().c_str(), FreeStackText().c_str()), true);
    // Held until the function returns, so code taking the same lock cannot change the tables
    // between the lookup of a window and the printing of its fields.
    std::lock_guard tables(WindowTablesLock());
    StartData(d);
    IniData(d);
    d.Line("Pointers:");
    d.Line(Format("TWData[%llX]  XHair[%lX]  Drag[%lX]", Address(Editor().tw), Id(XHair), Id(Drag)), true);
    const Main* main = MainObject();
    if (!main) return d.Take();
    MainBlock(d, *main);
    d.Line("Quillpad Windows:");
    // MWndCount only tells whether there are windows to print; it is no bound for slot, since a
    // window may sit above a free slot.
    for (LONG slot = 0; slot < kMainWindowSlots && main->MWndCount != 0; ++slot)
        if (const MainWindow* m = MainWindowAt(slot)) MainWindowBlock(d, *m, slot);
    return d.Take();
}

void WriteStateDump(ULONG code) { WriteDumpLines(StateDumpLines(code)); }

}  // namespace quillpad
