// The key file "QUILLPAD.KBD": key assignments of one to three keys, named
// macros, and the translation of keyboard messages into command ids.
#pragma once
#include "editor/startup/CommandTable.h"
#include "editor/startup/Notices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillpad {

// One binding of a sequence of one to three keys to a command id.
struct KeyAssignment {
    int32_t count;    // number of keys, 1 to 3 (0: never matches)
    int32_t keys[3];  // 0 where the sequence is shorter
    int32_t command;
};
static_assert(sizeof(KeyAssignment) == 20);

constexpr int32_t kMacroTextStep = -2;
constexpr int32_t kMacroEndStep = -1;
// Macro ids are 500 plus the macro's number, so they stay below the
// editing commands that start at 600.
constexpr int32_t kFirstMacroId = 500;
constexpr int kMaxMacros = 100;

struct KeyMacroStep {
    int32_t command;   // a command id, kMacroTextStep or kMacroEndStep
    std::string text;  // the text of a text step
};

struct KeyMacro {
    std::string name;
    int32_t id;
    size_t firstStep;  // index into KeyBindings::steps
};

// The state of the edit window that the key translation looks at.
struct KeyTarget {
    bool hasActiveEdit = false;
    bool waitsForLiteral = false;  // the next character goes in as it is
};

class KeyBindings {
public:
    // Starts with the built-in commands and no keys: LoadKeyFile or
    // UseDefaultKeys fills the key table.
    KeyBindings();

    // Reads the key file. Returns 1 when the file was read, 2 when the
    // default keys are used (file not opened), 0 without a start directory.
    int LoadKeyFile(const std::string& startDir, const std::string& keyFileName, const NoticeSink& notify);
    // Parses key-file text (what LoadKeyFile reads).
    void ParseKeyFile(std::string_view text, const NoticeSink& notify);
    void UseDefaultKeys();

    // WM_CHAR flags (first parameter, scan code in the top byte) and second
    // parameter (character low word, virtual key high word) to a command
    // id; -1 no command or a sequence is pending, -2 a literal character.
    int32_t KeyToCommand(const KeyTarget& target, uint32_t flags, uint32_t mp2, int32_t* key, int32_t* character);
    void ResetSequence() { seqEntry_ = -1; seqDepth_ = 0; }
    bool SequencePending() const { return seqEntry_ >= 0; }

    const CommandTable& commands() const { return commands_; }
    const std::vector<KeyAssignment>& keys() const { return keys_; }
    const std::vector<KeyMacroStep>& steps() const { return steps_; }
    const std::vector<KeyMacro>& macros() const { return macros_; }
    const KeyAssignment* FindByCommand(int32_t command) const;

private:
    bool ParseKeyLine(const std::string& line, const NoticeSink& notify);
    // Returns the index of the line after the macro block.
    size_t ParseMacro(const std::vector<std::string>& lines, size_t at, const NoticeSink& notify);

    CommandTable commands_;
    std::vector<KeyAssignment> keys_;
    std::vector<KeyMacroStep> steps_;
    std::vector<KeyMacro> macros_;
    int seqEntry_ = -1;
    int seqDepth_ = 0;
};

// The 159 default assignments used when the key file cannot be opened.
const std::vector<KeyAssignment>& DefaultKeyTable();

// Puts a name with a blank into double quotes (1), else leaves it (0).
int QuotePath(std::string& name);
// Removes a trailing and then a leading double quote.
std::string UnquotePath(std::string text);

}  // namespace quillpad
