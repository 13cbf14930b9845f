// The base of every editor window object (main, edit, tool and status
// windows): the frame and client handles and the two procedures that answer
// the frame's and the client's messages. A class procedure finds the object
// in window word 0 of the client; a frame subclass hands the frame's
// messages to FrameProc.
#pragma once
#include "os2/pmwin.h"

constexpr int kClassNameSize = 16;

struct WindowObject {

    WindowObject();
    virtual ~WindowObject() = default;
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    // The frame's messages (for main and edit windows, through the frame
    // subclass). The base answers 0: every window kind overrides it.
    virtual MRESULT FrameProc(HWND, ULONG, MPARAM, MPARAM) { return 0; }
    // The client's messages, through the class procedure.
    virtual MRESULT ClientProc(HWND, ULONG, MPARAM, MPARAM) { return 0; }

    LONG Slot = 0;                      // main window slot, once its window exists
    LONG Index = 0;                     // edit window index, once its window exists
    HWND hWndFrame = 0;                 // 0 before creation and after destruction
    HWND hWndClient = 0;
    char ClassName[kClassNameSize] = {};  // the client's class, e.g. "AMainWindow"
};
