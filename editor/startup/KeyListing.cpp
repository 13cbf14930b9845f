/*
 * Builds a fixed-width text table that shows menu items beside their commands and keys, and writes
 * it to disk as a separate step. BuildKeyListing looks up the assignment and the command name of a
 * pair in KeyBindings, has KeyText spell the keys and MenuColumn join them to the menu text. The
 * rows are gathered before the header, because the header states how many of them found a command.
 * No state is kept between calls; WriteKeyListing takes the finished string.
 */
#include "editor/startup/KeyListing.h"
#include "editor/startup/KeyCodes.h"
#include "editor/startup/KeyNames.h"
#include "editor/startup/TextFile.h"

#include <cstdio>
#include <cstring>

namespace quillpad {
namespace {

constexpr size_t kMaxPairs = 180;

// A negative width makes printf pad on the right, so Left("Ab", 5) gives "Ab" and three blanks.
// Longer text is not cut to the width and pushes the next column along; the buffer ends it at 511
// characters.
std::string Left(const std::string& text, int width) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%*s", -width, text.c_str());
    return buffer;
}

std::string MenuColumn(std::string text, const std::string& keys) {
    if (text.size() > 48) text.resize(48);
    // What follows the last tab is dropped, so "Open\tCtrl+O" becomes "Open"; the keys shown come
    // from the bindings instead.
    if (size_t tab = text.rfind('\t'); tab != std::string::npos) text.resize(tab);
    if (text.empty()) text = "[Not in this menu]";
    std::string cleaned;
    for (char c : text)
        if (c != '~') cleaned += c;
    std::string k = keys.empty() ? "[No assigned key(s)]" : keys;
    // The menu text has at most 48 characters here, so key text shorter than 92 always fits;
    // beyond the limit the row shows the menu text alone.
    if (cleaned.size() + k.size() < 140) return Left(cleaned, 28) + Left(k, 24);
    return cleaned;
}

}  // namespace

std::string KeyText(const KeyAssignment& a) {
    std::string out;
    for (int i = 0; i < a.count && i < 3; ++i) {
        const int32_t key = a.keys[i];
        std::string part;
        // Only the first key shows its modifiers, so {0x104B, 0x1043} gives "Ctrl+K-C".
        // KeyToCommand accepts later keys with or without Ctrl.
        if (i == 0) {
            if (key & kKeyCtrl) part += "Ctrl+";
            if (key & kKeyAlt) part += "Alt+";
            if (key & kKeyShift) part += "Shift+";
        }
        const int32_t bare = key & ~kKeyModifiers;
        bool named = false;
        for (const KeyNameRow* row = KeyNameTable(); std::strcmp(row->name, "+++") != 0; ++row)
            if (row->code == bare) {
                part += std::string(row->name) + "+";
                named = true;
            }
        if (!named) {
            if (bare == '/' && !(key & kKeyModifiers))
                part += "KeyPad /+";
            else if (bare >= ',' && bare <= '}' && bare != '-' && bare != '\\')
                part += std::string(1, char(bare)) + "+";
        }
        // Exactly one plus is removed, the separator: "KeyPad ++" becomes "KeyPad +" and keeps the
        // plus that belongs to its name.
        if (!part.empty() && part.back() == '+') part.pop_back();
        if (i > 0) out += "-";
        out += part;
    }
    return out;
}

std::string BuildKeyListing(const KeyBindings& bindings, const std::vector<MenuCommandPair>& pairs,
                            ListingMenu menu, const std::string& keyFileName,
                            const std::function<std::string(int32_t)>& menuText) {
    std::string lines;
    int handled = 0, commands = 0;
    for (const MenuCommandPair& pair : pairs) {
        // A menu id of 0 ends the list early, and row 180 is the last one written.
        if (pair.menuId == 0 || size_t(handled) >= kMaxPairs) break;
        ++handled;
        const KeyAssignment* keys = bindings.FindByCommand(pair.commandId);
        const CommandEntry* row = bindings.commands().FindById(pair.commandId);
        if (row) ++commands;
        lines += Left(row ? row->name : "[No command available]", 25);
        lines += MenuColumn(menuText ? menuText(pair.menuId) : std::string(), keys ? KeyText(*keys) : std::string());
        lines += "\r\n";
    }
    std::string out;
    char buffer[700];
    if (menu == ListingMenu::EditMode) {
        std::snprintf(buffer, sizeof buffer, "\r\nMenu: Edit mode - %d menu items\r\n", handled);
        out += buffer;
    } else if (menu == ListingMenu::ViewMode) {
        std::snprintf(buffer, sizeof buffer, "\r\nMenu: View mode - %d menu items\r\n", handled);
        out += buffer;
    }
    // The count is the number of listed commands that have a name.
    std::snprintf(buffer, sizeof buffer, "Keyboard file: %s - %d commands\r\n\r\n", keyFileName.c_str(), commands);
    out += buffer;
    std::snprintf(buffer, sizeof buffer, "%*s%*s%*s\r\n", -25, "Command Name", -28, "Menu Text", -24, "Assigned Key(s)");
    out += buffer;
    std::snprintf(buffer, sizeof buffer, "%*s%*s%*s\r\n", -25, "-----------------------  ", -28, "---------", -24,
                  "---------------");
    out += buffer;
    return out + lines;
}

std::string WriteKeyListing(const std::string& startDir, const std::string& listing) {
    if (startDir.empty()) return {};
    std::string name = startDir + "\\kbd_cmds.txt";
    return WriteTextFile(name, listing) ? name : std::string();
}

}  // namespace quillpad
