// The key listing "kbd_cmds.txt": every menu command with its name, its
// menu text and the keys assigned to it.
#pragma once
#include "editor/startup/KeyBindings.h"

#include <functional>
#include <string>
#include <vector>

namespace quillpad {

struct MenuCommandPair {
    int32_t menuId;     // 0 ends the list
    int32_t commandId;
};

enum class ListingMenu { EditMode, ViewMode, Other };

// "Ctrl+K-C": the keys of one assignment as the listing writes them.
std::string KeyText(const KeyAssignment& keys);

// The whole listing. `menuText` gives a menu item's text (empty when the
// item is not in the menu).
std::string BuildKeyListing(const KeyBindings& bindings, const std::vector<MenuCommandPair>& pairs,
                            ListingMenu menu, const std::string& keyFileName,
                            const std::function<std::string(int32_t menuId)>& menuText);

// Writes the listing as "kbd_cmds.txt" in the start directory; returns the
// file name, or empty when there is no start directory or the write failed.
std::string WriteKeyListing(const std::string& startDir, const std::string& listing);

}  // namespace quillpad
