// Whether an edit window's buffer is being worked on by a thread of its
// own, and the process-wide search semaphore that find and replace post.
#pragma once
#include "editor/engine/EditCursor.h"
#include "os2/types.h"

// True when the cursor's buffer is allocated and a load, line wrap,
// conversion, sort, search or long window operation runs on it.
BOOL IsWindowBusy(EditCursor* cur);

// Stores on in SearchRunning; 1 resets the search semaphore, 0 posts it.
void SetSearchRunning(EditCursor* cur, BOOL on);

// True when a find or replace runs anywhere in the process: a search thread
// holds the search claim, or an allocated edit window of any main window
// has SearchRunning set. The search state (pattern, table, target, stop
// request) is process-wide, so one search anywhere keeps every other away.
// The cursor is not needed and may be null.
BOOL AnySearchRunning(EditCursor* cur);

// The search claim: taken by the one find or replace that may run, before
// its thread starts, and given back by that thread just before it reports
// its end. 0 when a search holds it already.
BOOL ClaimSearch();
void ReleaseSearch();
// The claim is taken (a search thread is about to run or runs).
BOOL SearchClaimed();

// The search semaphore: created at the editor's start, closed at its end.
// Posted while no search runs.
BOOL CreateSearchSemaphore();
void CloseSearchSemaphore();
HEV SearchSemaphore();
