// The question of a replace run and the "Replace string" query dialog
// (template 2800) that answers it. The replace thread opens a question
// (a semaphore of its own), has the edit window show the query, and waits;
// a button of the query, ReplaceNext/ReplaceAll through the query, the
// query's destruction or a stop request answers it. Only a question that
// waits takes an answer, and its first answer counts.
#pragma once
#include <string>
#include "editor/engine/EditCursor.h"
#include "os2/pmwin.h"

namespace qp {

// Answers of the query.
constexpr LONG kQueryReplace = 1;
constexpr LONG kQueryCancel = 2;
constexpr LONG kQuerySkip = 3;
constexpr LONG kQueryReplaceAll = 4;

// Ids of the query dialog.
constexpr ULONG kReplaceQueryDialog = 2800;
constexpr USHORT kQueryReplaceButton = 1120;
constexpr USHORT kQueryReplaceAllButton = 2746;
constexpr USHORT kQuerySkipButton = 1122;
constexpr USHORT kQueryCancelButton = 2;

// The thread's side of one question: opened, asked, waited for, closed by
// the destructor.
class QueryQuestion {
public:
    QueryQuestion();
    ~QueryQuestion();
    QueryQuestion(const QueryQuestion&) = delete;
    QueryQuestion& operator=(const QueryQuestion&) = delete;
    // False when no semaphore could be made.
    bool Open() const { return open_; }
    // Waits for the answer; Cancel when a stop request came first.
    LONG Wait();

private:
    bool open_ = false;
};

// Gives the waiting question its answer; false when none waits or it has
// its answer already.
bool AnswerQuery(LONG answer);
// Sets SearchAbort and wakes a question that waits (which then reads as
// Cancel).
void RequestSearchAbort();

// Asks the question of one match on an edit window: the query shown
// beside the cursor (through kReplaceQuery), titled "Replace with '%s'"
// with the replacement, and the answer awaited. Cancel when the query
// could not be shown.
LONG AskReplaceQuestion(HWND editClient, const std::string& replacement);

// The dialog procedure of the query (modeless, a child of the edit client).
MRESULT EXPENTRY ReplaceQueryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Moves a dialog beside the cursor row of an edit window: centred, one
// unit below the row, or above it when that would leave the window; kept
// inside the window's width and below the screen's top.
void PlaceDialogNearCursor(EditCursor* cur, HWND dialog, LONG mWnd, LONG eWnd);
// The position PlaceDialogNearCursor computes, in the coordinates of the
// edit window (y upwards): dialog width and height, the edit window's
// width, height and vertical position in its parent, the cell height, the
// cursor's row from the top and the screen height.
POINTL NearCursorPlace(LONG width, LONG height, LONG cx, LONG cy, LONG y0, LONG cellHeight, LONG row,
                       LONG screenHeight);

} // namespace qp
