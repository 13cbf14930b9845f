// The two services the start of the editor places files with: a main
// window slot with room, and an edit window with a buffer that loads one
// file. Both run on the editor's thread.
#pragma once
#include <string>
#include "editor/records/Main.h"

// A slot 0..11 with room (reused or new), or -1 after its error box.
LONG CreateMain(Main* main, LONG capacity);
// 1 when the buffer holds the loaded file, else 0.
LONG StartBuffer(LONG slot, LONG eWnd, LONG eBuf, const std::string& path, LONG newFile, LONG readOnly,
                 LONG editFlag);

// Each slot's saved status message (64 bytes), cleared when the slot is made.
extern char SavedStatusMessage[12][64];
