// What the help manager keeps for one help instance, and the help window
// that shows its panels.
#pragma once
#include "os2/internal/HelpLibrary.h"
#include "os2/pmhelp.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os2::help {

// One row of a help table with its subtable.
struct HelpTableRow {
    USHORT window = 0;
    USHORT extPanel = 0;
    std::vector<std::pair<USHORT, USHORT>> items;  // control id -> panel
};

// Loads a help table from memory or, in its resource form, from a module;
// false when it (or one of its subtables) is missing or damaged.
bool LoadHelpTable(PHELPTABLE table, HMODULE module, std::vector<HelpTableRow>* out);
bool LoadHelpTableResource(USHORT id, HMODULE module, std::vector<HelpTableRow>* out);

// Reads a library file named as HELPINIT names it: a drive-form or Linux
// path, or a bare name looked for along the HELP variable. 0 or the
// HMERR_ code of the failure.
ULONG LoadHelpLibraryFile(const std::string& name, std::shared_ptr<const HelpLibrary>* out, std::string* path);

// A help window page: a panel, or one of the generated lists.
struct HelpPage {
    enum Kind { Panel, Contents, Index, Search } kind = Panel;
    USHORT panel = 0;
    std::string query;
};

struct HelpWindowSettings {
    std::shared_ptr<const HelpLibrary> library;
    std::string title;
    bool showPanelIds = false;
    RECTL cover{};  // desktop pixels; empty for the default place
};

// Shows a page in the help window of an instance, making the window when
// there is none; returns its frame (0 when it cannot be made).
HWND ShowHelpPage(HWND existing, const HelpWindowSettings& settings, const HelpPage& page);
// What the help window shows (kind Panel with panel 0 when nothing).
HelpPage CurrentHelpPage(HWND frame);
// Applies new settings (library, title, panel ids) to an open help window.
void UpdateHelpWindow(HWND frame, const HelpWindowSettings& settings);

}  // namespace os2::help
