/*
 * Turns the stored find and replace rows into heap strings when records are installed, and
 * afterwards edits string and row together. The public functions that touch the entries take one
 * mutex and then work through the helpers above them, which expect it to be held; readers receive
 * std::string copies that stay valid after the lock is gone. The mutex is not recursive, so code
 * holding it must not call back into HistoryText, HistoryTexts or UsedHistoryEntries. The index of
 * the current entry lives in the settings record and is loaded and stored here through atomic_ref,
 * since the current-text getters read it before they lock.
 */
#include "editor/engine/find/FindHistory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>
#include "editor/engine/Memory.h"
#include "editor/engine/TextOperations.h"

namespace qp {
namespace {

// The heap entries of both histories; null is a missing entry. Guarded by
// the lock together with the rows.
struct Histories {
    std::mutex lock;
    char* entries[2][kHistoryTexts] = {};
};

Histories& TheHistories() {
    static Histories h;
    return h;
}

int Which(History h) { return h == History::Find ? 0 : 1; }
HistoryRows& RowsOf(History h) { return h == History::Find ? FindListRows() : ReplaceListRows(); }
int32_t& CurrentEntryOf(History h) {
    return h == History::Find ? FindOptions().FindEntry : FindOptions().ReplaceEntry;
}

// Ends the text at its first NUL, because entries are compared and copied as C strings, and then
// limits its length. Without a NUL, find gives npos and the minimum is the full size.
std::string Cut(const std::string& text) {
    std::string s = text.substr(0, std::min(text.size(), text.find('\0')));
    if (s.size() > static_cast<size_t>(kHistoryTextMax)) s.resize(kHistoryTextMax);
    return s;
}

char* CopyOf(const std::string& text) {
    char* copy = static_cast<char*>(Allocate(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Missing (null) and empty entries both count as unused, though HistoryText tells them apart.
bool Used(const char* entry) { return entry && entry[0]; }

LONG UsedCount(char* const* entries) {
    LONG n = 0;
    for (int i = 0; i < kHistoryTexts; ++i)
        if (Used(entries[i])) ++n;
    return n;
}

// Writes entry i and its row together; the row is cleared for a missing entry.
void SetEntry(History h, int i, char* text) {
    char*& entry = TheHistories().entries[Which(h)][i];
    // The old copy is freed before the new one is stored, so the caller must pass a separate
    // allocation, which the slot then owns.
    Release(entry);
    entry = text;
    char* row = RowsOf(h)[i];
    std::memset(row, 0, kHistoryRowSize);
    if (text) std::memcpy(row, text, std::min<size_t>(std::strlen(text), kHistoryTextMax));
}

void StoreCurrent(History h, LONG index) { std::atomic_ref<int32_t>(CurrentEntryOf(h)).store(index); }

} // namespace

bool RebuildHistories() {
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    bool ok = true;
    for (History h : {History::Find, History::Replace}) {
        HistoryRows& rows = RowsOf(h);
        TerminateHistoryRows(rows);
        // The used rows first, in their order; the current entry follows its text.
        std::vector<std::string> texts;
        LONG current = std::atomic_ref<int32_t>(CurrentEntryOf(h)).load(), newCurrent = 0;
        // The texts are collected before any row is rewritten, since SetEntry clears the rows they
        // come from. With rows "a", "", "b" and current entry 2, the texts become "a", "b" and the
        // current entry 1. If the current row is empty, the current entry falls back to 0.
        for (int i = 0; i < kHistoryTexts; ++i) {
            if (!rows[i][0]) continue;
            if (i == current) newCurrent = static_cast<LONG>(texts.size());
            texts.emplace_back(rows[i]);
        }
        for (int i = 0; i < kHistoryTexts; ++i) {
            std::string text = i < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(i)] : std::string();
            char* copy = CopyOf(text);
            if (!copy) ok = false;
            SetEntry(h, i, copy);
            // A copy that failed leaves the entry missing, but the row keeps
            // its text for the settings file.
            if (!copy) std::memcpy(rows[i], text.c_str(), text.size());
        }
        StoreCurrent(h, newCurrent);
    }
    return ok;
}

void FreeHistories() {
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    for (auto& list : all.entries)
        for (char*& entry : list) {
            Release(entry);
            // Cleared because SetEntry releases whatever pointer it finds in the slot.
            entry = nullptr;
        }
}

std::optional<std::string> HistoryText(History h, LONG index) {
    if (index < 0 || index >= kHistoryTexts) return std::nullopt;
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    const char* entry = all.entries[Which(h)][index];
    if (!entry) return std::nullopt;
    return std::string(entry);
}

std::vector<std::string> HistoryTexts(History h) {
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    std::vector<std::string> texts;
    for (const char* entry : all.entries[Which(h)])
        if (Used(entry)) texts.emplace_back(entry);
    return texts;
}

LONG UsedHistoryEntries(History h) {
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    return UsedCount(all.entries[Which(h)]);
}

// Compares the cut form, so an overlong text matches its stored entry. The result counts used
// entries, so it differs from the slot index when an unused slot lies in front.
LONG HistoryIndexOf(History h, const std::string& text) {
    std::vector<std::string> texts = HistoryTexts(h);
    auto it = std::find(texts.begin(), texts.end(), Cut(text));
    return static_cast<LONG>(it - texts.begin());
}

LONG AddToHistory(History h, const std::string& raw) {
    const std::string text = Cut(raw);
    Histories& all = TheHistories();
    std::lock_guard guard(all.lock);
    char** entries = all.entries[Which(h)];
    for (int i = 0; i < kHistoryTexts; ++i) {
        // An empty text matches the first empty slot and makes that current, without shifting the
        // list.
        if (entries[i] && text == entries[i]) {
            StoreCurrent(h, i);
            return i;
        }
    }
    // All copies first, so that a failure leaves the history as it was.
    char* copies[kHistoryTexts] = {};
    copies[0] = CopyOf(text);
    bool ok = copies[0] != nullptr;
    for (int i = 1; ok && i < kHistoryTexts; ++i) {
        // A missing entry stays missing one place further down and is not taken for a failed copy.
        if (!entries[i - 1]) continue;
        copies[i] = CopyOf(entries[i - 1]);
        ok = copies[i] != nullptr;
    }
    if (!ok) {
        for (char* c : copies) Release(c);
        return -1;
    }
    for (int i = kHistoryTexts - 1; i >= 0; --i) SetEntry(h, i, copies[i]);
    StoreCurrent(h, 0);
    return 0;
}

bool DeleteFromHistory(History h, LONG index, bool all) {
    Histories& hist = TheHistories();
    std::lock_guard guard(hist.lock);
    char** entries = hist.entries[Which(h)];
    const LONG used = UsedCount(entries);
    // With `all`, the index has no effect beyond this range check.
    if (index > kHistoryTexts || index < 0 || used == 0) return false;
    if (all) {
        for (int i = 0; i < kHistoryTexts; ++i) {
            if (!Used(entries[i])) continue;
            // The allocation is kept, so the entry becomes empty, not missing.
            entries[i][0] = '\0';
            std::memset(RowsOf(h)[i], 0, kHistoryRowSize);
        }
        return true;
    }
    if (index >= used) return false;
    // The entries behind move up by one, as far as they are used; the last
    // used one becomes empty. Moving pointers needs no new memory.
    LONG last = index;
    // For entries "a", "b", "c", "" and index 0, last ends at 2. The pointers turn to "b", "c",
    // "a", and the buffer of "a" is then emptied in slot 2. The current entry index is not
    // adjusted here.
    for (LONG k = index; k + 1 < kHistoryTexts && Used(entries[k + 1]); ++k) last = k + 1;
    char* removed = entries[index];
    for (LONG k = index; k < last; ++k) entries[k] = entries[k + 1];
    entries[last] = removed;
    for (LONG k = index; k <= last; ++k) {
        char* row = RowsOf(h)[k];
        std::memset(row, 0, kHistoryRowSize);
        if (k < last) std::memcpy(row, entries[k], std::strlen(entries[k]));
    }
    removed[0] = '\0';
    return true;
}

std::optional<std::string> CurrentFindText() {
    return HistoryText(History::Find, std::atomic_ref<int32_t>(FindOptions().FindEntry).load());
}

std::optional<std::string> CurrentReplaceText() {
    return HistoryText(History::Replace, std::atomic_ref<int32_t>(FindOptions().ReplaceEntry).load());
}

void InstallFindRecords(FindSettings* settings, HistoryRows* findRows, HistoryRows* replaceRows) {
    // The old copies go first; the new records must be in place and sanitized before the rebuild,
    // which reads the rows and the current indexes from them.
    FreeHistories();
    SetFindRecords(settings, findRows, replaceRows);
    SanitizeFindSettings(FindOptions());
    RebuildHistories();
}

} // namespace qp

void AddFindHistory(const char* text) {
    // The returned index is dropped, so running out of memory goes unreported and leaves the
    // history unchanged.
    if (text) qp::AddToHistory(qp::History::Find, text);
}

void qp::InstallFindHooks() { Reflow().AddFindHistory = AddFindHistory; }

namespace {
// A program that links the find code has its history in the edit keys.
const bool kInstalled = (qp::InstallFindHooks(), true);
} // namespace
