// The editor library's exports, in ordinal order. The file manager calls
// them on the thread that owns its editor object window.
#pragma once
#include "os2/types.h"
#include "tarncore/TWData.h"

extern "C" {
// 1: keeps the file manager's block; the address of the title table (12 x
// 260 characters), or NULL when given NULL.
PSZ APIENTRY SetGlobalVars(TWData* tw);
// 2: opens the files of the argument text (options after the first '/')
// in the running editor, or starts it.
int APIENTRY StartEditor(PCSZ startDir, PCSZ iniDir, PCSZ args);
// 3: the frame of a main window slot 0..11, NULLHANDLE for none.
HWND APIENTRY GetEditWndHandle(LONG slot);
// 4: remembers the file manager's current file window; returns it.
HWND APIENTRY SetCurFileWnd(HWND hwnd);
// 5: CloseQuillpad (CloseWindows.h). 6: closes the editor after a failure.
int APIENTRY AbortQuillpad(void* exceptionRecord);
}
