// Command names and ids. Every editor action has an id; the table gives it a
// name (used by the key file), a toolbar hint and a toolbar image.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillpad {

// One 80-byte row of the command-name table.
struct CommandEntry {
    char name[30];
    char description[42];
    int32_t id;
    int32_t image;  // toolbar image index, -1 none
};
static_assert(sizeof(CommandEntry) == 80);
static_assert(offsetof(CommandEntry, description) == 30 && offsetof(CommandEntry, id) == 72 &&
              offsetof(CommandEntry, image) == 76);

constexpr int kBuiltinCommandCount = 221;

// The built-in rows followed by the end row "+++".
const CommandEntry* BuiltinCommands();

// The working copy made at each key-file load: the built-in rows plus one
// row per macro of the key file.
class CommandTable {
public:
    CommandTable();

    // Case-insensitive; the last matching row wins (macros can shadow).
    const CommandEntry* FindByName(std::string_view name) const;
    // The first row with the id.
    const CommandEntry* FindById(int32_t id) const;
    void AddRow(std::string_view name, int32_t id);
    size_t size() const { return rows_.size(); }
    const std::vector<CommandEntry>& rows() const { return rows_; }

private:
    std::vector<CommandEntry> rows_;  // without the end row
};

}  // namespace quillpad
