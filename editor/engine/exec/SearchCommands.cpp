// The find and replace commands: they start the find and replace threads
// (or hand an answer to a replace that waits for one) and search the find
// character themselves.
#include <cstdio>
#include "editor/engine/BusyState.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/exec/TextCommand.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/find/ReplaceQuery.h"
#include "editor/engine/find/SearchThreads.h"
#include "editor/engine/exec/TextExecutor.h"
#include "editor/engine/TextStore.h"
#include "editor/records/CommandIds.h"
#include "editor/records/FindSettings.h"

namespace {

// Find All with "Clear and fill" empties the Collector through its command.
const bool kCollectorHook = [] {
    // Set during static initialisation, so the search code can reach the command without a direct
    // call; the bool is there only to make the lambda run once.
    qp::SearchHooks().ClearCollector = [](EditCursor* cur) { DoTextCommand(cur, kClearCollector); };
    return true;
}();

}  // namespace

// A search anywhere in the editor keeps this one from starting.
static bool SearchElsewhere(EditCursor* cur, MainWindow* main) {
    if (!AnySearchRunning(cur)) return false;
    // The answer is ignored: whichever button is pressed, the caller gets true and starts nothing.
    Questions().MessageDialog(main->MainWnd, cur->eWnd, "Search/Replace",
                              "A search is running in another window.\rWait for it to terminate.", kButtonsYesNoCancel);
    return true;
}

static void Target(EditCursor* cur, MainWindow* main) {
    if (Workers().SetSearchTarget) Workers().SetSearchTarget(cur, main->MainWnd, cur->eWnd, cur->eBuf);
}

TextCommand::Outcome TextCommand::FindOrReplace(bool replace) {
    // Go ends only this command; the run still passes through the second table in text mode and
    // the tail.
    if (SearchElsewhere(cur_, main_)) return Go();
    TextWorkers& w = Workers();
    if (w.DropSearchDialogs) w.DropSearchDialogs();
    char* initial = nullptr;
    // The default text is handed over as an allocation. InitialFindText copies it before FreeText
    // releases it, and a null becomes an empty string.
    GetFindDefault(cur_, &initial);
    InitialFindText() = initial ? initial : "";
    FreeText(initial);
    Target(cur_, main_);
    if (replace && buf_->ReadOnly) {
        Windows().StatusMessage(main_, "View mode!", 0, 1, 1, 1);
        return Go();
    }
    // Only an answer of 1 starts a thread; any other answer falls through to clearing the initial
    // text.
    if (Dialogs().Run(replace ? DialogKind::Replace : DialogKind::Find, cur_) == 1) {
        if (wnd_) Windows().ShowEditCursor(wnd_, 0);
        if (replace ? w.StartReplaceThread : w.StartFindThread) (replace ? w.StartReplaceThread : w.StartFindThread)();
    }
    InitialFindText().clear();
    return Go();
}

TextCommand::Outcome TextCommand::FindNextOrPrev(bool next) {
    FindState& f = Finds();
    // Kind 0 is a character search, done here at once. Kind 1 repeats through the find thread and
    // other kinds through the replace thread.
    if (f.LastSearchKind == 0) return FindCharacter(next);
    if (SearchElsewhere(cur_, main_)) return Go();
    const uint8_t direction = next ? kSearchForward : kSearchBackward;
    FindSettings& s = FindOptions();
    // Turning round restarts the count of finds, so the comparison has to come before the new
    // direction is stored.
    if (direction != s.Direction) f.FoundCount = 0;
    s.Direction = direction;
    Target(cur_, main_);
    TextWorkers& w = Workers();
    if (w.HasFindText && w.HasFindText()) {
        if (wnd_) Windows().ShowEditCursor(wnd_, 0);
        auto start = f.LastSearchKind == 1 ? w.StartFindThread : w.StartReplaceThread;
        if (start) start();
    }
    return Go();
}

TextCommand::Outcome TextCommand::FindCharacter(bool next) {
    const BYTE wanted = static_cast<BYTE>(quillpad::EditorSettings().FindChar[0]);
    LONG p = cur_->CursorOffset;
    GoToOffset(cur_, p, 1, 1);
    BYTE c = GetCharAt(cur_, p);
    if (next) {
        // Stepping before testing skips the character under the cursor. With a length of 10, a
        // cursor at 4 and a match at 7, p goes 5, 6, 7; without a match it stops at 10. A cursor
        // already at 10 steps to 11 and is set back below.
        do {
            ++p;
        } while (p < buf_->TextLen && GetCharAt(cur_, p) != wanted);
        if (p > buf_->TextLen) p = buf_->TextLen;
        c = GetCharAt(cur_, p);
    } else {
        while (p > 0) {
            c = GetCharAt(cur_, --p);
            if (c == wanted) break;
        }
    }
    char shown[8];
    // A zero byte printed with %c would end the message early, so it is spelled out.
    if (wanted) std::snprintf(shown, sizeof shown, "%c", wanted);
    else std::snprintf(shown, sizeof shown, "null");
    char text[160] = {};
    cur_->HintShown = 1;
    // The length test keeps whatever GetCharAt returns at the end of the text from counting as a
    // match, which matters when the wanted byte is 0.
    if (c == wanted && p < buf_->TextLen) {
        std::snprintf(text, sizeof text, "Found 0x%02x [%s] at 0x%08x.", wanted, shown, static_cast<unsigned>(p));
    } else if (p >= buf_->TextLen) {
        std::snprintf(text, sizeof text, "0x%02x [%s] not found, end of file [0x%08x].", wanted, shown,
                      static_cast<unsigned>(p));
        Windows().Beep(100, 100);
    } else if (p == 0) {
        std::snprintf(text, sizeof text, "Start of file [0x%08x].", static_cast<unsigned>(p));
        Windows().Beep(100, 100);
    }
    if (text[0]) Windows().StatusHint(main_, text, 0);
    cur_->RedrawPending = 1;
    GoToOffset(cur_, p, 1, 1);
    if (view_) Windows().RepaintEditWindow(view_, cur_->eWnd, 1);
    cur_->HintShown = 0;
    // Ending here skips the tail, which is why the move and the repaint are done above.
    return End(0);
}

TextCommand::Outcome TextCommand::ReplaceNextOrAll(bool all) {
    FindState& f = Finds();
    if (f.LastSearchKind == 0) return Go();
    if (SearchElsewhere(cur_, main_)) return Go();
    Target(cur_, main_);
    TextWorkers& w = Workers();
    if (!(w.HasReplaceText && w.HasReplaceText())) return Go();
    if (wnd_) Windows().ShowEditCursor(wnd_, 0);
    // A replace that is waiting for an answer gets the matching button command instead of a second
    // thread being started.
    if (f.ReplaceQueryWnd)
        Windows().SendCommand(f.ReplaceQueryWnd, all ? qp::kQueryReplaceAllButton : qp::kQueryReplaceButton);
    else if (f.LastSearchKind == 2 && w.StartReplaceThread) w.StartReplaceThread();
    return Go();
}
