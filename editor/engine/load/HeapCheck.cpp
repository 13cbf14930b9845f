// The heap and stack check that brackets every load and find.
#include <cstdlib>
#include "editor/startup/EditorState.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/startup/QuillpadLogs.h"
#include "editor/startup/StateDump.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "editor/records/Main.h"

namespace qp {
namespace {

// 1 consistent, 0 empty, -1 corrupted. The allocator aborts on the
// corruption it can see itself; what is left to look at is whether the
// heap still gives memory at all (asked of the allocator in use, which
// under a sanitizer is not the C library's).
int HeapState(const char* where) {
    if (LoadHooks().heapCheck) return LoadHooks().heapCheck(where);
    void* volatile probe = std::malloc(16);  // volatile: the pair is not optimised away
    if (!probe) return 0;
    std::free(probe);
    return 1;
}

}  // namespace

BOOL CheckHeapAndStack(LONG mWnd, BOOL report, const char* where) {
    const int state = HeapState(where);
    const long stack = long(quillpad::FreeStackBytes());
    if (state == 1) return 1;
    std::string text = state == 0 ? quillpad::Format("Heap empty. Stack - %ld", stack)
                                  : quillpad::Format("Heap corrupted - %s. Stack - %ld", where, stack);
    if (report) {
        DosBeep(440, 80);
        DosBeep(660, 200);
        Main* main = MainObject();
        MainWindow* window = MainOfSlot(mWnd);
        if (!(main && main->Closing) && window) Windows().StatusMessage(window, text, 0, 2, 0, 0);
        quillpad::WriteErrorLog(text, false);
    }
    return 0;
}

}  // namespace qp
