// Help libraries: panels of text with links between them, a title and an
// index, as the help compiler (twhc) writes them from their markup and the
// help manager reads them. The file (little-endian, no padding):
//
//   BYTE[8]  "TWHLP\x1A\x01\0"
//   USHORT   panel count, USHORT index entry count
//   string   library title                    (string = USHORT length, bytes)
//   panels   USHORT id (1-65535), USHORT level (1 = top of the contents),
//            string name, string title, USHORT run count, runs:
//              BYTE kind (0 text, 1 link, 2 paragraph end), USHORT target
//              panel (links, else 0), string text
//   index    string term, USHORT panel
//
// The markup (one panel after another; lines, CR LF or LF):
//   .title Library title
//   .panel 13802 General help      a panel: its id and title
//   .name general                  its name (HM_PANELNAME), optional
//   .level 2                       its depth in the contents, optional
//   .index Keys                    an index term pointing at it, any number
//   .* a comment line
//   Any other line is text; a blank line ends a paragraph; [[3808]] or
//   [[3808|the help window]] links to a panel.
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <string>
#include <vector>

namespace os2::help {

struct HelpRun {
    enum Kind : BYTE { Text = 0, Link = 1, ParagraphEnd = 2 } kind = Text;
    USHORT target = 0;  // the panel a link leads to
    std::string text;
};

struct HelpPanel {
    USHORT id = 0;
    USHORT level = 1;
    std::string name;
    std::string title;
    std::vector<HelpRun> runs;
};

struct HelpIndexEntry {
    std::string term;
    USHORT panel = 0;
};

struct HelpLibrary {
    std::string title;
    std::vector<HelpPanel> panels;  // in contents order
    std::vector<HelpIndexEntry> index;

    // The panel with an id or a name (without case), or null.
    const HelpPanel* Find(USHORT id) const;
    const HelpPanel* FindByName(const std::string& name) const;
};

// The file form of a library.
std::vector<unsigned char> EncodeHelpLibrary(const HelpLibrary& lib);
// Reads a library file's bytes; false (and why) for bytes that are no
// complete, consistent library (never reads past size).
bool ParseHelpLibrary(const void* data, size_t size, HelpLibrary* out, std::string* error);
// Compiles the markup; false with "line N: why" on the first error.
bool CompileHelpSource(const std::string& text, HelpLibrary* out, std::string* error);
// A panel's text without markup: paragraphs separated by blank lines.
std::string PlainText(const HelpPanel& panel);

}  // namespace os2::help
