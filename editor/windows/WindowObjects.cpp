/*
 * Ties a Presentation Manager client window to the object that answers its messages.
 * CreateBarFrame parks the object in Main's Creating while the frame is being made; the WM_CREATE
 * sent during that call stores it in the client's window word, and ToClientObject finds it there
 * for later messages. Creating is one shared slot, so it is set just before the creation call and
 * cleared right after.
 */
#include "editor/windows/WindowObjects.h"

#include "editor/startup/EditorState.h"
#include "editor/startup/QuillpadLogs.h"

#include <cstdio>

WindowObject* ObjectOf(HWND client) { return static_cast<WindowObject*>(WinQueryWindowPtr(client, 0)); }

MRESULT ToClientObject(const Main* main, HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (WindowObject* object = ObjectOf(client)) return object->ClientProc(client, msg, mp1, mp2);
    // WM_CREATE arrives before WinCreateStdWindow returns, so hWndClient is filled here for
    // ClientProc to use; messages that come earlier get the default procedure.
    if (msg == WM_CREATE && main && main->Creating) {
        WindowObject* object = main->Creating;
        WinSetWindowPtr(client, 0, object);
        object->hWndClient = client;
        return object->ClientProc(client, msg, mp1, mp2);
    }
    return WinDefWindowProc(client, msg, mp1, mp2);
}

std::string MessageText(const char* what, const char* separator, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return quillpad::Format("%s%shWnd[%lX]  Msg[%lX]  mp1[%lX]  mp2[%lX]", what, separator, (unsigned long)hwnd,
                            (unsigned long)msg, (unsigned long)LONGFROMMP(mp1), (unsigned long)LONGFROMMP(mp2));
}

BarFrame CreateBarFrame(WindowObject* object, LONG slot, const char* classTemplate, PFNWP proc, HWND parentFrame,
                        ULONG id) {
    Main* main = MainObject();
    // The slot letter replaces the template's first character: slot 2 gives 'C' followed by the
    // rest.
    std::snprintf(object->ClassName, sizeof object->ClassName, "%c%s", char('A' + slot), classTemplate + 1);
    // The 4 extra bytes per window hold the pointer ObjectOf reads at offset 0.
    if (!main || !WinRegisterClass(main->hab, object->ClassName, proc, CS_CLIPSIBLINGS | CS_SYNCPAINT | CS_SIZEREDRAW, 4))
        return BarFrame::NoClass;
    main->Creating = object;
    ULONG flags = FCF_BORDER | FCF_NOBYTEALIGN;
    HWND client = 0;
    HWND frame = WinCreateStdWindow(parentFrame, 0, &flags, object->ClassName, "", 0, quillpad::Editor().hmodEditor, id,
                                    &client);
    main->Creating = nullptr;
    if (!frame) return BarFrame::NoFrame;
    WinSetWindowUShort(frame, QWS_ID, USHORT(id));
    object->hWndFrame = frame;
    object->hWndClient = client;
    return BarFrame::Made;
}
