// Help tables: the rows of a program's table in memory or as RT_HELPTABLE
// and RT_HELPSUBTABLE resources (layouts in os2/resources.h).
#include "os2/dialogs/HelpInstance.h"
#include "os2/resources.h"

namespace os2::help {

namespace {

// Bounds the rows taken from a table in memory, which carries no length and ends with a zero
// idAppWindow.
constexpr size_t kMaxRows = 4096;

// Reads a subtable's rows from its words (n words, the first the row size).
bool ReadSubtable(const USHORT* w, size_t n, HelpTableRow* row) {
    // A row needs two words for its pair, and a row size of 0 would keep the loop below from
    // advancing.
    if (n < 1 || w[0] < 2) return false;
    size_t size = w[0];
    // A zero word or the end of the data stops the loop. The words 3, 10, 100, 7, 0 give the pair
    // (10, 100): the 7 is skipped and the 0 at index 4 ends it.
    for (size_t at = 1; at < n && w[at]; at += size) {
        if (at + size > n) return false;
        row->items.emplace_back(w[at], w[at + 1]);
    }
    return true;
}

bool SubtableResource(USHORT id, HMODULE module, HelpTableRow* row) {
    PVOID data = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(module, RT_HELPSUBTABLE, id, &size) || DosGetResource(module, RT_HELPSUBTABLE, id, &data)) return false;
    std::vector<USHORT> words(size / 2);
    const unsigned char* b = static_cast<const unsigned char*>(data);
    // Words are put together low byte first, whatever the byte order of the machine.
    for (size_t i = 0; i < words.size(); ++i) words[i] = USHORT(b[2 * i] | (b[2 * i + 1] << 8));
    DosFreeResource(data);
    return ReadSubtable(words.data(), words.size(), row);
}

}  // namespace

bool LoadHelpTableResource(USHORT id, HMODULE module, std::vector<HelpTableRow>* out) {
    PVOID data = nullptr;
    ULONG size = 0;
    if (DosQueryResourceSize(module, RT_HELPTABLE, id, &size) || DosGetResource(module, RT_HELPTABLE, id, &data)) return false;
    const unsigned char* b = static_cast<const unsigned char*>(data);
    std::vector<HelpTableRow> rows;
    std::vector<USHORT> subtables;
    bool ok = false;
    // Takes 6 bytes a row, and ok is set by the closing zero row alone: a resource that ends
    // without one is refused.
    for (size_t at = 0; at + 6 <= size; at += 6) {
        auto u16 = [&](size_t k) { return USHORT(b[at + k] | (b[at + k + 1] << 8)); };
        if (!u16(0)) { ok = true; break; }
        HelpTableRow row;
        row.window = u16(0);
        row.extPanel = u16(4);
        subtables.push_back(u16(2));
        rows.push_back(std::move(row));
    }
    // The data is released before the subtables load; their ids wait in subtables, at the same
    // index as their rows.
    DosFreeResource(data);
    if (!ok) return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!SubtableResource(subtables[i], module, &rows[i])) return false;
    *out = std::move(rows);
    return true;
}

bool LoadHelpTable(PHELPTABLE table, HMODULE module, std::vector<HelpTableRow>* out) {
    // Clearing first means a failure further down leaves an empty table, not the previous one.
    out->clear();
    if (!table) return true;
    uintptr_t v = reinterpret_cast<uintptr_t>(table);
    // An address with 0xFFFF in its upper 16 bits stands for a resource id: 0xFFFF0064 loads
    // resource 100.
    if (v <= 0xFFFFFFFFu && (v >> 16) == 0xFFFF) return LoadHelpTableResource(USHORT(v & 0xFFFF), module, out);
    std::vector<HelpTableRow> rows;
    for (size_t i = 0; table[i].idAppWindow && i < kMaxRows; ++i) {
        HelpTableRow row;
        row.window = table[i].idAppWindow;
        row.extPanel = table[i].idExtPanel;
        if (const USHORT* w = table[i].phstHelpSubTable) {
            if (w[0] < 2) return false;
            for (size_t at = 1; w[at] && row.items.size() < 65535; at += w[0]) row.items.emplace_back(w[at], w[at + 1]);
        }
        rows.push_back(std::move(row));
    }
    *out = std::move(rows);
    return true;
}

}  // namespace os2::help
