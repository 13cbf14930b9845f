// What a multi-line entry field keeps besides its text: selection, limits,
// states, scrolling, the import/export buffer and the one undoable change.
// The records live in a table by window handle (window word 0 stays the
// program's: the EA viewer keeps its data there), and are used only on
// the window's own thread.
#pragma once
#include "os2/dialogs/MleText.h"
#include "os2/pmmle.h"
#include <cstdint>
#include <string>

namespace os2::dlg {

// The last change, to be taken back by MLM_UNDO (which makes it the redo).
struct MleUndo {
    bool valid = false;
    bool redo = false;      // taking it back again redoes the change
    bool typing = false;    // characters typed one after another merge
    size_t pos = 0;
    std::string removed;    // what the change took away
    std::string inserted;   // what it put in
};

struct MleState {
    MleText text;
    size_t anchor = 0, cursor = 0;   // the selection runs between them
    size_t limit = SIZE_MAX;         // characters, SIZE_MAX: none
    bool readOnly = false;
    bool changed = false;
    bool wrap = false;
    bool insertMode = true;
    int refreshOff = 0;              // MLM_DISABLEREFRESH depth
    ULONG format = MLFIE_CFTEXT;
    char* ieBuffer = nullptr;        // the program's import/export buffer
    ULONG ieSize = 0;
    size_t topLine = 0;
    LONG xOffset = 0;                // pixels scrolled to the left
    LONG lineHeight = 16, descender = 4;
    LONG wantedX = -1;               // column kept while moving up and down
    bool selecting = false;          // button 1 is held down in the text
    HWND vscroll = 0, hscroll = 0;
    MleUndo undo;
};

}  // namespace os2::dlg
