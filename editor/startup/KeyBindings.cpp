/*
 * Turns the text of the key file into the tables that map commands to keys and macros to steps.
 * LoadKeyFile reads the file and falls back to UseDefaultKeys; ParseKeyFile resets the tables and
 * walks the lines once from top to bottom, handing macro blocks to ParseMacro and the rest to
 * ParseKeyLine. Each stored macro also becomes a row of the command table, so a key line can name
 * it only below its definition. The steps of all macros lie in one shared list, where each macro
 * keeps its start. Bad lines are reported and do not stop the parse.
 */
#include "editor/startup/KeyBindings.h"
#include "editor/startup/KeyCodes.h"
#include "editor/startup/KeyNames.h"
#include "editor/startup/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quillpad {
namespace {

const char kCommandError[] = "Keyboard command error";

bool IsWordEnd(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

std::string StripLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The key file is read as a C text stream with a 90-byte line buffer: a
// line longer than 89 characters arrives as several lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && end - at < 89 && text[end] != '\n') ++end;
        // The line feed stays with its line when there is room. After exactly 89 characters there
        // is none, so it arrives as a line of its own.
        if (end < text.size() && text[end] == '\n' && end - at < 89) ++end;
        lines.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// MACRO may stand anywhere in the line, in capitals, unless the first visible character is a
// semicolon, which makes the line a comment.
bool OpensMacro(const std::string& line) {
    if (line.find("MACRO") == std::string::npos) return false;
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] != ';';
}

}  // namespace

KeyBindings::KeyBindings() = default;

void KeyBindings::UseDefaultKeys() {
    commands_ = CommandTable();
    keys_ = DefaultKeyTable();
    steps_.clear();
    macros_.clear();
    ResetSequence();
}

int KeyBindings::LoadKeyFile(const std::string& startDir, const std::string& keyFileName, const NoticeSink& notify) {
    commands_ = CommandTable();
    // Only the command table is renewed here; the key assignments stay as they were.
    if (startDir.empty()) return 0;
    std::string name = startDir.size() <= 3 ? startDir + keyFileName : startDir + "\\" + keyFileName;
    std::string text;
    if (!ReadTextFile(name, &text)) {
        if (notify)
            notify({"Cannot process keyboard file.\n\n" + name + "\n\nAssigning default keys.", "Keyboard file error",
                    NoticeIcon::Error, NoticeButtons::Cancel, 0});
        UseDefaultKeys();
        return 2;
    }
    ParseKeyFile(text, notify);
    return 1;
}

void KeyBindings::ParseKeyFile(std::string_view text, const NoticeSink& notify) {
    commands_ = CommandTable();
    keys_.clear();
    steps_.clear();
    macros_.clear();
    ResetSequence();
    auto lines = SplitLines(text);
    for (size_t i = 0; i < lines.size();) {
        if (OpensMacro(lines[i])) {
            i = ParseMacro(lines, i, notify);
        } else {
            ParseKeyLine(lines[i], notify);
            ++i;
        }
    }
}

size_t KeyBindings::ParseMacro(const std::vector<std::string>& lines, size_t at, const NoticeSink& notify) {
    const std::string& head = lines[at];
    size_t p = 0;
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;  // to the first word
    while (p < head.size() && !IsWordEnd(head[p])) ++p;                   // skip it
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;
    size_t e = p;
    while (e < head.size() && !IsWordEnd(head[e])) ++e;
    std::string name = head.substr(p, std::min<size_t>(e - p, 29));

    bool room = macros_.size() < size_t(kMaxMacros);
    if (!room && notify)
        notify({"Invalid macro command.\n" + StripLineEnd(head), kCommandError, NoticeIcon::Error, NoticeButtons::Ok, 0});
    if (room) {
        // Ids follow the order in the file: the third macro gets kFirstMacroId + 2. The start
        // index is taken before any step is added.
        int32_t id = kFirstMacroId + int32_t(macros_.size());
        macros_.push_back({name, id, steps_.size()});
        commands_.AddRow(name, id);
    }

    size_t i = at + 1;
    for (; i < lines.size(); ++i) {
        std::string line = StripLineEnd(lines[i]);
        if (line.find("END") != std::string::npos) {
            ++i;
            break;
        }
        // A macro beyond the limit is still read up to its END, or its body would be taken for key
        // lines.
        if (!room) continue;
        for (size_t q = 0; q < line.size();) {
            char c = line[q];
            if (c == ' ' || c == '\t' || c == ',') { ++q; continue; }
            if (c == '"') {
                size_t close = line.find('"', q + 1);
                size_t stop = close == std::string::npos ? line.size() : close;
                steps_.push_back({kMacroTextStep, line.substr(q + 1, stop - q - 1)});
                q = close == std::string::npos ? line.size() : close + 1;
                continue;
            }
            size_t end = q;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',') ++end;
            const CommandEntry* row = commands_.FindByName(std::string_view(line).substr(q, end - q));
            // An unknown command drops the rest of its line; steps stored before it and the
            // following lines are kept.
            if (!row) {
                if (notify)
                    notify({"Invalid macro command.\n" + line.substr(q), kCommandError, NoticeIcon::Error,
                            NoticeButtons::Ok, 0});
                break;
            }
            steps_.push_back({row->id, {}});
            q = end;
        }
    }
    // Every macro ends with an end step, also one that the end of the file
    // cut off, so that a replay can never run past its steps.
    if (room) steps_.push_back({kMacroEndStep, {}});
    return i;
}

bool KeyBindings::ParseKeyLine(const std::string& raw, const NoticeSink& notify) {
    std::string line;
    // Blanks are removed everywhere, not just at the ends, and a semicolon cuts off the rest as a
    // comment. The raw line is kept for the messages.
    for (char c : raw) {
        if (c == ';') break;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') line += c;
    }
    if (line.empty()) return false;
    auto bad = [&] {
        if (notify)
            notify({"Invalid keyboard command:\n" + StripLineEnd(raw), kCommandError, NoticeIcon::Error,
                    NoticeButtons::Ok, 0});
        return false;
    };
    size_t colon = line.find(':');
    // With no colon, substr(0, npos) takes the whole line as the command, and the row is stored
    // with no keys.
    const CommandEntry* row = commands_.FindByName(std::string_view(line).substr(0, colon));
    if (!row) return bad();

    KeyAssignment a{};
    a.command = row->id;
    if (colon != std::string::npos) {
        std::string keys = line.substr(colon + 1);
        // The keys of a sequence are joined by &: "A&B" gives 2, and nothing after the colon gives
        // 0.
        size_t n = keys.empty() ? 0 : size_t(std::count(keys.begin(), keys.end(), '&')) + 1;
        // A sequence of more than three keys has no room in an assignment.
        if (n > 3) return bad();
        size_t start = 0;
        for (size_t k = 0; k < n; ++k) {
            size_t amp = keys.find('&', start);
            std::string key = keys.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            start = amp == std::string::npos ? keys.size() : amp + 1;
            int32_t code = 0;
            size_t ps = 0;
            // Splits one key at each ^ and combines the part codes by OR. For "X^Y" ps goes 0, 2,
            // 4; at 4, past the size of 3, the loop ends.
            while (ps <= key.size()) {
                size_t caret = key.find('^', ps);
                std::string part = key.substr(ps, caret == std::string::npos ? std::string::npos : caret - ps);
                ps = caret == std::string::npos ? key.size() + 1 : caret + 1;
                int32_t partCode = KeyPartCode(part);
                // An unknown part adds nothing to the code, but the assignment is still stored
                // with the parts that were recognized.
                if (partCode < 0) {
                    if (notify)
                        notify({"Key [" + part + "] not recognized.\nKeyboard command:\n" + StripLineEnd(raw),
                                kCommandError, NoticeIcon::Error, NoticeButtons::Cancel, 0});
                    continue;
                }
                code |= partCode;
            }
            a.keys[k] = code;
        }
        a.count = int32_t(n);
    }
    keys_.push_back(a);
    return true;
}

// A command may have several assignments; the first in the table is returned. The pointer leads
// into keys_ and must not be kept across a reload of the table.
const KeyAssignment* KeyBindings::FindByCommand(int32_t command) const {
    auto it = std::find_if(keys_.begin(), keys_.end(), [command](const KeyAssignment& a) { return a.command == command; });
    return it == keys_.end() ? nullptr : &*it;
}

int QuotePath(std::string& name) {
    if (name.empty() || name.find(' ') == std::string::npos || name[0] == '"') return 0;
    name = "\"" + name + "\"";
    return 1;
}

std::string UnquotePath(std::string text) {
    if (text.empty()) return text;
    // The two ends are handled apart, so a closing quote without an opening one is removed as
    // well.
    if (text.back() == '"') text.pop_back();
    if (text.size() > 1 && text[0] == '"') text.erase(0, 1);
    return text;
}

}  // namespace quillpad
