// The window system's clipboard in the form the block operations ask for
// it (WindowServices' clipboard calls): the editor's window side forwards
// to it. Text travels as CF_TEXT in giveable shared memory; with a desktop
// the window system bridges it to the desktop's clipboard.
#pragma once
#include <string>
#include "os2/types.h"

class PmClipboard {
public:
    // The anchor block of the thread that uses the clipboard.
    explicit PmClipboard(HAB hab) : hab_(hab) {}

    BOOL Open();
    // The CF_TEXT text, empty when there is none.
    std::string Text();
    BOOL Empty();
    // A copy of the bytes as the clipboard's text.
    BOOL SetText(const char* text, LONG length);
    BOOL Close();

private:
    HAB hab_;
};
