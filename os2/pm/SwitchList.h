// The task list: the frames the user can switch to, and its window list.
#pragma once
#include "os2/pmwin.h"

namespace os2::pm {

// A frame of the task list whose thread can show the window list, or 0.
HWND WindowListHost();
// A destroyed frame leaves the task list (tree lock held).
void RemoveSwitchEntriesOf(HWND hwnd);
// The desktop's window list (Ctrl+Esc), made on the calling thread.
void ShowTaskList();

}  // namespace os2::pm
