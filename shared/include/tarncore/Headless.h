// TARNCORE's headless desk, for a program without a window system: the
// program's windows are plain handles whose texts TARNCORE keeps.
#pragma once
#include "os2/types.h"

extern "C" {
// Registers a text of a module's message table (module 0: the program's own).
void APIENTRY TwHeadlessRegisterMessage(HMODULE hmod, ULONG id, PCSZ text);
// The text of a window into buf; returns its length.
ULONG APIENTRY TwHeadlessQueryText(HWND hwnd, PSZ buf, ULONG cb);
// Sets a window word (window word 0 of a directory window holds its DirWndData).
void APIENTRY TwHeadlessSetWindowWord(HWND hwnd, LONG index, ULONG value);
// Sets the size of a window.
void APIENTRY TwHeadlessSetSize(HWND hwnd, LONG cx, LONG cy);
}
