/*
 * Copies the built-in rows without the end row and appends to that copy; searching names from the
 * back lets an added row win over a built-in one.
 */
#include "editor/startup/CommandTable.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace quillpad {

CommandTable::CommandTable() : rows_(BuiltinCommands(), BuiltinCommands() + kBuiltinCommandCount) {}

const CommandEntry* CommandTable::FindByName(std::string_view name) const {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        if (std::strlen(it->name) == name.size() && strncasecmp(it->name, name.data(), name.size()) == 0)
            return &*it;
    return nullptr;
}

const CommandEntry* CommandTable::FindById(int32_t id) const {
    auto it = std::find_if(rows_.begin(), rows_.end(), [id](const CommandEntry& e) { return e.id == id; });
    return it == rows_.end() ? nullptr : &*it;
}

// Growing the vector can move the rows, so pointers from earlier lookups may dangle. Names are cut
// to 29 characters plus the zero.
void CommandTable::AddRow(std::string_view name, int32_t id) {
    CommandEntry row{};
    size_t n = std::min(name.size(), sizeof row.name - 1);
    std::memcpy(row.name, name.data(), n);
    row.id = id;
    row.image = -1;
    rows_.push_back(row);
}

}  // namespace quillpad
