// Every byte of the text from one code page to another.
#include <algorithm>
#include <string>
#include "editor/engine/convert/Conversions.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/convert/Rewriter.h"
#include "editor/engine/TextOperations.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/UndoRing.h"
#include "editor/engine/WindowServices.h"
#include "os2.h"
#include "os2/codepage.h"

namespace qp {
namespace {

const char* const kSubstitute =
    "\nUse the non-printable substitution character\nhex FF for the translated character\nat the marked cursor position?";

// The code pages a byte-for-byte translation can work in.
bool Translatable(LONG cp) { return cp > 0 && cp != 1208 && os2::IsSupportedCp(static_cast<ULONG>(cp)); }

void Hint(MainWindow* main, const std::string& text) { Windows().StatusMessage(main, text, 0, 0, 0, 0); }

// Turning drawing back on repaints once, which shows in one go whatever changed while it was off.
// A null view is allowed, since the caller checks the main window, buffer and edit window but not
// the view.
void SetDrawing(TextView* view, bool on) {
    if (!view) return;
    view->Drawing = on ? 1 : 0;
    if (on) Windows().RepaintView(view, 0);
}

} // namespace

// The table is filled first; then one pass over the text queues single-byte replacements in the
// rewriter. Each has the length of the byte it replaces, so no offset shifts and the flushes add 0
// to p. A cancelled run also returns 1, and what was translated before the stop stays, in one undo
// group.
BOOL TranslateCodepage(EditCursor* cur, LONG source, LONG target) {
    MainWindow* main = MainOf(cur);
    EditBuffer* buf = BufferOf(cur);
    EditWindow* wnd = WindowOf(cur);
    TextView* view = ViewOf(cur);
    if (!main || !buf || !wnd) return 0;
    for (LONG cp : {source, target}) {
        if (Translatable(cp)) continue;
        Questions().MessageDialog(cur->mWnd, cur->eWnd, "Translate codepage",
                                  Format("Code page %d is not one that can be translated.", static_cast<int>(cp)),
                                  kButtonsOk);
        return 0;
    }
    // The system's answer for each byte, asked once.
    BYTE table[256];
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<BYTE>(WinCpTranslateChar(0, static_cast<ULONG>(source), static_cast<UCHAR>(b),
                                                        static_cast<ULONG>(target)));
    bool ask = !Questions().CtrlDown();
    LONG answer = kAnswerNo;
    LONG top = cur->TopOffset, topLine = cur->TopLine;
    TrackedShift = 0;
    TrackedOffset = cur->CursorOffset;
    LONG slot = SavePosition(cur, 10);
    SetDrawing(view, false);
    // The exchange keeps the former value: on the worker thread it is already 1 and goes back to 1
    // at the end, so the window stays busy until the thread itself clears the flag.
    LONG wasBusy = cur->Busy.exchange(1);
    GoToOffset(cur, 0, 0, 1);
    BeginUndoGroup(buf);
    Windows().StatusMessage(main, "Translating codepages....", 0, 1, 1, 0);
    Rewriter rewriter(cur, 0);
    bool ok = true, cancelled = false;
    LONG shown = 0;
    for (LONG p = 0; p < buf->TextLen && ok; ++p) {
        BYTE c = BufferCharAt(buf, p);
        if (c != '\r' && c != '\n') {
            BYTE t = table[c];
            // 0xFF counts as no equivalent unless the source byte is 0xFF itself. 0x1A is let
            // through too: should the table give 0xFF for it, that is written without a question.
            if (t == 0xFF && c != 0xFF && c != 0x1A) {
                if (ask) {
                    // Pending edits go into the text before the byte is marked, so that the user
                    // sees the bytes ahead of it already translated, and a Cancel finds nothing
                    // left to apply.
                    p += rewriter.Flush(&ok);
                    GoToOffset(cur, p, 0, 1);
                    SelectChars(cur, 1, 0);
                    Windows().InvalidateEditWindow(wnd);
                    // The marked byte must be seen while the question is open.
                    SetDrawing(view, true);
                    GoToOffset(cur, p, 1, 1);
                    LONG reply = Questions().MessageDialog(cur->mWnd, cur->eWnd, "Translate codepage", kSubstitute,
                                                           kButtonsYesNoCancel);
                    bool ctrl = Questions().CtrlDown();
                    SetDrawing(view, false);
                    if (reply == kAnswerYes) {
                        answer = kAnswerYes;
                        if (ctrl) ask = false;
                    } else if (reply == kAnswerNo) {
                        answer = kAnswerNo;
                    } else {
                        ClearBlock(cur);
                        cancelled = true;
                        break;
                    }
                }
                // Also reached without a question: the last answer then stands for this byte.
                // Keeping c makes the comparison below skip the edit.
                t = answer == kAnswerYes ? 0xFF : c;
            }
            if (t != c) ok = rewriter.Replace(p, 1, std::string(1, static_cast<char>(t)));
        }
        LONG percent = PercentOf(p + 1, buf->TextLen);
        if (p + 1 == buf->TextLen || percent - shown >= 10) {
            shown = percent;
            Hint(main, Format("Translating %d%%", static_cast<int>(percent)));
        }
        if (ok && rewriter.FlushDue(p + 1)) p += rewriter.Flush(&ok);
    }
    if (ok) rewriter.Flush(&ok);
    EndUndoGroup(buf);
    RestorePosition(cur, slot, 1);
    cur->Busy = wasBusy;
    // These come after RestorePosition so that its cursor move cannot leave another top line
    // behind, and before drawing is turned on again and repaints.
    cur->TopOffset = std::min(top, buf->TextLen);
    cur->TopLine = topLine;
    TrackedOffset = -1;
    SetDrawing(view, true);
    Windows().StatusMessage(main,
                            Format("Translation %s, codepage %d to %d.", cancelled ? "aborted" : "complete",
                                   static_cast<int>(source), static_cast<int>(target)),
                            0, 1, 1, 0);
    return 1;
}

} // namespace qp
