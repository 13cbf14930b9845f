// The program's menu bar as one table: each item with its command, text,
// the pull-down it stands in, the export it needs and what it does. An item
// goes into the menu only when its export resolves at start and it has an
// action, so that no item is ever there without something behind it. A
// module's issue adds its items by adding lines here.
#pragma once
#include "os2/pmwin.h"
#include <cstddef>

class HostApp;

struct MenuEntry {
    USHORT menu;         // the pull-down: kMenuFile, kMenuTools or kMenuHelp
    USHORT id;           // the command
    const char* text;
    const char* module;  // the module of the export it needs; null: none
    ULONG ordinal;       // the export by ordinal ...
    const char* name;    // ... or by name (ordinal 0)
    void (*action)(HostApp& app);  // null while nothing carries the item out
};

extern const MenuEntry kMenuEntries[];
extern const size_t kMenuEntryCount;

// The pull-downs and their texts, in the order of the bar.
struct MenuPullDown {
    USHORT id;
    const char* text;
};
extern const MenuPullDown kMenuPullDowns[];
extern const size_t kMenuPullDownCount;

// True when the entry's export resolves (or it needs none) and it has an action.
bool MenuEntryAvailable(const MenuEntry& entry);
// Builds the action bar of frame from the table; returns the menu window.
HWND BuildMenuBar(HWND frame);
// The entry of a command that is in the menu, or null.
const MenuEntry* MenuEntryOf(USHORT id);
