// The menu-command table: which editor command each menu item stands for.
// Its order matters: the menu enables use the rows from index 33 on, and
// the key texts and the key listing stop at index 180.
#pragma once
#include <span>
#include "os2/types.h"

struct MenuPair {
    USHORT menu;
    USHORT command;
};

// The 186 pairs and the end pair (0, 0).
constexpr int kMenuCommandPairs = 186;
constexpr int kFirstEnabledPair = 33;
constexpr int kLastKeyTextPair = 180;
std::span<const MenuPair> MenuCommandTable();  // 187 rows, the end row last

// The command of a menu item, 0 when the table has none.
USHORT CommandOfMenuItem(USHORT menu);
// The menu item of a command, 0 when the table has none.
USHORT MenuItemOfCommand(USHORT command);
