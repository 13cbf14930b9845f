// The window objects behind the editor's client windows: the object a
// client holds in its first window word, the hand-over of each message to
// the client procedure of that object, and the text of a message for the
// error log.
#pragma once
#include <string>
#include "os2/pmwin.h"
#include "editor/records/Main.h"
#include "editor/records/WindowObject.h"

// The object the client holds, or null.
WindowObject* ObjectOf(HWND client);

// The client procedure of the client's object answers the message: the
// object the client holds, or at WM_CREATE the object under creation
// (Main's Creating), which the client then holds. Without either the
// default window procedure answers.
MRESULT ToClientObject(const Main* main, HWND client, ULONG msg, MPARAM mp1, MPARAM mp2);

// "<what><separator>hWnd[..]  Msg[..]  mp1[..]  mp2[..]" (hexadecimal).
std::string MessageText(const char* what, const char* separator, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// How making a bar window's frame went.
enum class BarFrame { Made, NoClass, NoFrame };

// The frame of a bar window (status line, toolbar) inside a main frame of
// slot `slot`: the client class named by the template with the slot's
// letter in front ("A..."), registered for the procedure; the frame, with a
// border, made while the object is the one under creation and given the
// id. The object then holds the class name and both handles.
BarFrame CreateBarFrame(WindowObject* object, LONG slot, const char* classTemplate, PFNWP proc, HWND parentFrame,
                        ULONG id);
