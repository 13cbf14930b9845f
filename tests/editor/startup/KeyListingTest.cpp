/*
 * Checks the printable list of commands and their keys: KeyText for the wording of single
 * assignments, and BuildKeyListing for the header, the columns and the end of the list.
 */
#include "editor/startup/KeyListing.h"
#include "editor/startup/KeyCodes.h"

#include <gtest/gtest.h>

using namespace quillpad;

// In a sequence a modifier held throughout is named once, giving "Ctrl+K-C". A bare '/' means the
// keypad key, with Ctrl the ordinary one.
TEST(KeyListing, WritesKeysAsTheListingNamesThem) {
    const struct { KeyAssignment keys; const char* text; } cases[] = {
        {{1, {kKeyVirtual + 0x22, 0, 0}, 0}, "F3"},
        {{1, {kKeyCtrl | kKeyShift | (kKeyVirtual + 0x14), 0, 0}, 0}, "Ctrl+Shift+Home"},
        {{2, {kKeyCtrl | 'K', kKeyCtrl | 'C', 0}, 0}, "Ctrl+K-C"},
        {{1, {kKeyAlt | 0x2A, 0, 0}, 0}, "Alt+KeyPad *"},
        {{1, {'/', 0, 0}, 0}, "KeyPad /"},
        {{1, {kKeyCtrl | '/', 0, 0}, 0}, "Ctrl+/"},
        {{1, {kKeyCtrl | '\\', 0, 0}, 0}, "Ctrl+\\"},
    };
    for (auto& c : cases) EXPECT_EQ(KeyText(c.keys), c.text) << c.text;
}

TEST(KeyListing, HasTheHeaderColumnsAndTheCountOfListedCommands) {
    KeyBindings kb;
    kb.UseDefaultKeys();
    // The pair {0, 0} ends the list, so 103 is left out and three items count. Only 1010 and 806
    // are known commands, hence "2 commands".
    std::vector<MenuCommandPair> pairs = {{100, 1010}, {101, 4242}, {102, 806}, {0, 0}, {103, 600}};
    auto text = BuildKeyListing(kb, pairs, ListingMenu::EditMode, "QUILLPAD.KBD", [](int32_t id) -> std::string {
        // The tilde and everything from the tab on must disappear from the menu column.
        if (id == 100) return "~Save\tF3";
        return id == 102 ? "Undo ~all" : "";
    });
    EXPECT_EQ(text.rfind("\r\nMenu: Edit mode - 3 menu items\r\nKeyboard file: QUILLPAD.KBD - 2 commands\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("Command Name             Menu Text                   Assigned Key(s)         \r\n"), std::string::npos);
    EXPECT_NE(text.find(std::string("Save") + std::string(21, ' ') + "Save" + std::string(24, ' ') + "F3"), std::string::npos);
    EXPECT_NE(text.find("[No command available]   [Not in this menu]          [No assigned key(s)]"), std::string::npos);
    EXPECT_NE(text.find("Undo all                    Alt+KeyPad *"), std::string::npos);
    EXPECT_EQ(text.find("Space"), std::string::npos) << "the list ends at menu id 0";
}
