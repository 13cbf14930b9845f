// Whether an edit window's buffer is being worked on by a thread of its
// own, and the process-wide search semaphore that find and replace post.
#pragma once
#include "EditCursor.h"
#include "os2/types.h"

// True when the cursor's buffer is allocated and a load, line wrap,
// conversion, sort, search or long window operation runs on it.
BOOL IsWindowBusy(EditCursor* cur);

// Stores on in SearchRunning; 1 resets the search semaphore, 0 posts it.
void SetSearchRunning(EditCursor* cur, BOOL on);

// True when any allocated edit window of the cursor's main window searches.
BOOL AnySearchRunning(EditCursor* cur);

// The search semaphore: created at the editor's start, closed at its end.
// Posted while no search runs.
BOOL CreateSearchSemaphore();
void CloseSearchSemaphore();
HEV SearchSemaphore();
