/*
 * Sorts a buffer's lines on a worker thread and reloads the buffer from the sorted file.
 * SortCommand asks for the order and StartSortThread raises the busy flags and starts SortThread,
 * which copies the text, sorts an index of its lines, writes the work file and reloads from it.
 * The buffer itself is untouched until the reload, so every earlier step can fail or be stopped.
 * SortRunning is the stop signal, tested between the steps and inside the comparison, while
 * SortBusy stays up until the thread is done with the cursor.
 */
#include "editor/engine/sort/Sort.h"
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <vector>
#include "editor/engine/BusyState.h"
#include "editor/engine/CursorMoves.h"
#include "editor/engine/save/EditorLogs.h"
#include "editor/engine/EditorQuestions.h"
#include "editor/engine/EngineContext.h"
#include "editor/engine/EngineSettings.h"
#include "editor/engine/save/FileNames.h"
#include "editor/engine/load/LoadThread.h"
#include "editor/engine/save/QuerySave.h"
#include "editor/engine/save/SaveFile.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"
#include "editor/engine/save/WorkerThread.h"
#include "os2.h"

namespace qp {
namespace {

// The process id (names of work files made beside a text).
ULONG ProcessId() {
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    return pib ? pib->pib_ulpid : 0;
}

// One line of the copy: its content and its line end.
struct SortLine {
    // Byte offset into the text copy.
    LONG start;
    LONG length;     // without the line end
    LONG endLength;  // 0, 1 (LF) or 2 (CR LF)
};

// Thrown by the comparison to leave std::stable_sort early, which has no other way to be stopped.
struct Stopped {};

// A line as the sort moves it: the first bytes of its key packed high byte
// first (so that comparing the numbers compares the bytes), and the key.
struct SortEntry {
    uint64_t prefix;
    // Points into the text copy, so that copy must stay alive and unmoved while entries exist.
    const char* key;
    uint32_t length;
    uint32_t index;
};

// Only the letters a to z change; bytes above 127 compare as they are, whatever the code page.
BYTE Upper(BYTE c) { return c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - 32) : c; }

// Packs up to eight bytes and fills a short key with zeros: "ab" without case gives
// 0x4142000000000000. Different prefixes settle the order, but equal ones do not mean equal keys,
// as "ab" and "ab" plus a zero byte share one. The comparison must then look at the full keys.
uint64_t PrefixOf(std::string_view key, bool caseSensitive) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        BYTE c = i < key.size() ? static_cast<BYTE>(key[i]) : 0;
        prefix = prefix << 8 | (caseSensitive ? c : Upper(c));
    }
    return prefix;
}

void Stage(const char* name) {
    if (SortThreadNotices().stage) SortThreadNotices().stage(name);
}

void Tell(LONG mWnd, LONG eWnd, const std::string& text) {
    Questions().MessageDialog(mWnd, eWnd, "Sort", text, kButtonsOk);
}

// The lines of the whole text in one copy.
bool CopyLines(EditBuffer* buf, std::string* text, std::vector<SortLine>* lines) {
    try {
        text->resize(static_cast<size_t>(buf->TextLen));
        CopyTextOut(buf, 0, buf->TextLen, text->data());
        lines->reserve(static_cast<size_t>(buf->Lines));
        const char* base = text->data();
        LONG p = 0, n = buf->TextLen;
        // The second condition lets an empty text through once, so there is at least one line and
        // lines.size() - 1 cannot wrap.
        while (p < n || lines->empty()) {
            const void* hit = std::memchr(base + p, '\n', static_cast<size_t>(n - p));
            LONG lf = hit ? static_cast<LONG>(static_cast<const char*>(hit) - base) : n;
            LONG end = lf;
            LONG endLength = hit ? 1 : 0;
            // The test lf > p keeps the look back inside this line.
            if (hit && lf > p && base[lf - 1] == '\r') {
                --end;
                endLength = 2;
            }
            // For "a\r\nb" this stores {0, 1, 2} and then {3, 1, 0}.
            lines->push_back({p, end - p, endLength});
            if (!hit) break;
            p = lf + 1;
            if (p == n) {
                // The empty line after a final line end is no line to sort.
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The lines of the block, first and last index into the copy.
void BlockRange(EditCursor* cur, EditBuffer* buf, size_t count, size_t* first, size_t* last) {
    LONG beginLine = std::min(cur->BlockBegin.line, cur->BlockEnd.line);
    LONG endOffset = std::max(cur->BlockBegin.offset, cur->BlockEnd.offset);
    LONG endLine = std::max(cur->BlockBegin.line, cur->BlockEnd.line);
    // A block that ends at a line start holds no byte of that line.
    if (endOffset <= LineStartOf(cur, std::min(endOffset, buf->TextLen)) && endLine > beginLine) --endLine;
    *first = static_cast<size_t>(std::clamp<LONG>(beginLine - 1, 0, static_cast<LONG>(count) - 1));
    *last = static_cast<size_t>(std::clamp<LONG>(endLine - 1, static_cast<LONG>(*first), static_cast<LONG>(count) - 1));
}

// The work file, written beside the buffer's file and moved into place
// whole, so that a failed write leaves no cut file.
APIRET WriteWorkFile(const std::string& name, const std::string& text, const std::vector<SortLine>& lines,
                     const std::vector<size_t>& order, size_t lastLine) {
    // The process id keeps two editor processes from writing the same temporary file.
    std::string temp = name + ".~" + std::to_string(ProcessId());
    if (temp.size() >= static_cast<size_t>(CCHMAXPATH)) temp = FolderPartOf(name) + "~srt.tmp";
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(temp.c_str(), &file, &action, static_cast<ULONG>(text.size()), FILE_NORMAL,
                        OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS,
                        OPEN_ACCESS_WRITEONLY | OPEN_SHARE_DENYREADWRITE, nullptr);
    if (rc != NO_ERROR) return rc;
    std::string out;
    try {
        out.reserve(text.size());
        // Every line keeps its own line end, except that a last line
        // without one stays the last thing of the text: the line that
        // lands last gives its line end to the old last line.
        bool openEnd = lines[lastLine].endLength == 0;
        // With "b\na" sorted to "a", "b", the old last line "a" takes the LF of "b", and "b", now
        // last, takes the missing end. The result is "a\nb", of the same size as before. The order
        // must not be empty here.
        size_t lastPlaced = order.back();
        for (size_t index : order) {
            const SortLine& l = lines[index];
            out.append(text, static_cast<size_t>(l.start), static_cast<size_t>(l.length));
            const SortLine* ending = &l;
            if (openEnd && lastPlaced != lastLine) {
                if (index == lastPlaced) ending = &lines[lastLine];
                else if (index == lastLine) ending = &lines[lastPlaced];
            }
            out.append(text, static_cast<size_t>(ending->start + ending->length),
                       static_cast<size_t>(ending->endLength));
        }
    } catch (const std::bad_alloc&) {
        DosClose(file);
        DosDelete(temp.c_str());
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    ULONG written = 0;
    rc = DosWrite(file, out.data(), static_cast<ULONG>(out.size()), &written);
    // A short write returns no error by itself, so the byte count is checked too.
    if (rc == NO_ERROR && written != out.size()) rc = ERROR_DISK_FULL;
    // Flushes the data to disk before the file replaces an earlier work file.
    if (rc == NO_ERROR) rc = DosResetBuffer(file);
    APIRET closed = DosClose(file);
    // The first error is the one reported; a failed close counts only when all went well before
    // it.
    if (rc == NO_ERROR) rc = closed;
    if (rc == NO_ERROR) rc = DosMoveReplace(temp.c_str(), name.c_str(), nullptr);
    if (rc != NO_ERROR) DosDelete(temp.c_str());
    return rc;
}

// Returns 0 to give up the reload and 1 to go on. Without a callback, Cancel or a failed save
// gives 0, while an answer other than Yes and Cancel goes on without saving.
LONG AskBeforeReload(LONG mWnd, LONG eWnd, LONG eBuf, EditBuffer* buf) {
    if (SortThreadNotices().querySaveOnClose) return SortThreadNotices().querySaveOnClose(mWnd, eWnd, eBuf);
    if (!buf->Modified) return 1;
    LONG answer = QuerySaveBuffer(buf, eWnd);
    if (answer == kAnswerCancel) return 0;
    if (answer == kAnswerYes && !SaveFile(buf, buf->FileName, 0)) return 0;
    return 1;
}

// The buffer becomes the work file: emptied as for a reload and loaded
// from it, awaited at most 15 seconds.
void Reload(EditCursor* cur, EditBuffer* buf, const std::string& name) {
    // Done while the name is still there, as it is cleared further down.
    if (!buf->ReadOnly && buf->AutosaveName[0]) DosForceDelete(buf->AutosaveName);
    if (buf->hFile) {
        DosClose(buf->hFile);
        // Zeroed so that the closed handle is not used or closed again.
        buf->hFile = 0;
    }
    FreeBufferText(buf);
    if (!ResetBufferText(buf)) return;
    buf->Reloaded = 1;
    buf->LoadNullAsSpace = 0;
    buf->FileOnDisk = 1;
    buf->AutosaveName[0] = 0;
    cur->StackDepth = 0;
    ResetEditCursor(cur);
    // Raised again after the cursor reset, so that the window counts as busy throughout the load.
    cur->SortBusy = 1;
    if (!StartLoadFileThread(buf, name)) return;
    DosWaitEventSem(buf->LoadSem, 15000);
}

} // namespace

std::string_view SortKeyOf(std::string_view line, const SortOrder& order) {
    if (!order.columnKey) return line;
    // With offset 4 and length 3, "abcdefgh" gives "efg", "abcde" gives only "e" because substr
    // cuts at the line's end, and "abcd" gives an empty key. The test is needed because substr
    // throws when the offset lies past the end.
    if (order.keyOffset >= static_cast<LONG>(line.size()) || order.keyLength <= 0) return {};
    return line.substr(static_cast<size_t>(order.keyOffset), static_cast<size_t>(order.keyLength));
}

int CompareSortLines(std::string_view a, std::string_view b, const SortOrder& order) {
    std::string_view ka = SortKeyOf(a, order), kb = SortKeyOf(b, order);
    int result = 0;
    size_t n = std::min(ka.size(), kb.size());
    if (order.caseSensitive) {
        // An empty key may have a null data pointer, so memcmp is left out when there is nothing
        // to compare.
        result = n ? std::memcmp(ka.data(), kb.data(), n) : 0;
    } else {
        for (size_t i = 0; i < n && result == 0; ++i)
            result = static_cast<int>(Upper(static_cast<BYTE>(ka[i]))) - static_cast<int>(Upper(static_cast<BYTE>(kb[i])));
    }
    // When one key begins the other, the shorter is the lesser: "ab" comes before "abc" when
    // ascending. Descending order then flips the sign, and equal keys stay 0.
    if (result == 0) result = ka.size() < kb.size() ? -1 : ka.size() > kb.size() ? 1 : 0;
    return order.ascending ? result : -result;
}

SortNotices& SortThreadNotices() {
    // One set for the whole process. The sort thread reads it without a lock, so fill it in before
    // a sort starts.
    static SortNotices notices;
    return notices;
}

BOOL StartSortThread(EditCursor* cur, LONG eWnd) {
    if (!cur || !BufferOf(cur) || IsWindowBusy(cur)) return 0;
    // Both flags go up on the caller's thread, before the worker exists, so that the window is
    // already marked when this returns. They are taken back if no thread starts.
    cur->SortBusy = 1;
    cur->SortRunning = 1;
    LONG mWnd = cur->mWnd;
    // Captures the two window indices and not the cursor; SortThread looks the cursor up again.
    if (!StartWorker([mWnd, eWnd] { SortThread(mWnd, eWnd); }, 81920)) {
        cur->SortBusy = 0;
        cur->SortRunning = 0;
        return 0;
    }
    return 1;
}

void SortThread(LONG mWnd, LONG eWnd) {
    MainWindow* main = MainOfSlot(mWnd);
    EditCursor* cur = main && eWnd >= 0 && eWnd < kEditWindowsPerMain ? main->EditCursors[eWnd] : nullptr;
    EditBuffer* buf = BufferOf(cur);
    if (!buf) {
        // Nothing can be sorted, but the flags raised by StartSortThread must still come down.
        if (cur) cur->SortBusy = cur->SortRunning = 0;
        return;
    }
    WorkerQueue queue(50);
    SetWorkerPriority(-31);
    // Any block narrows the sort to its lines, whichever form of the command was used.
    cur->SortBlockOnly = HasBlock(cur) ? 1 : 0;
    cur->SortRunning = 1;
    cur->SortBusy = 1;
    // The order is fixed now: nothing that changes later moves the key.
    SortOrder order;
    order.caseSensitive = Settings().SortCaseSensitive != 0;
    order.ascending = Settings().SortAscending != 0;
    EditWindow* wnd = main->EditWnds[eWnd];
    if (cur->SortBlockOnly && wnd && OptionsOf(wnd).ColumnBlocking) {
        LONG left = std::min(cur->BlockBegin.column, cur->BlockEnd.column);
        LONG right = std::max(cur->BlockBegin.column, cur->BlockEnd.column);
        order.columnKey = true;
        // Columns count from 1: a block between columns 5 and 8 gives offset 4 and length 3. Equal
        // columns give length 0, so all keys are empty and the lines keep their order.
        order.keyOffset = std::max<LONG>(0, left - 1);
        order.keyLength = std::max<LONG>(0, right - left);
    }
    std::string text;
    std::vector<SortLine> lines;
    std::vector<size_t> sorted;
    size_t first = 0, last = 0;
    bool ok = CopyLines(buf, &text, &lines);
    if (ok) {
        try {
            sorted.resize(lines.size());
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) Tell(mWnd, eWnd, "Not enough memory to sort the text.\n\nThe text is unchanged.");
    GoToOffset(cur, 0, 0, 1);
    Stage("copied");
    if (ok && cur->SortRunning) {
        // Starts as the identity, so lines outside first to last keep their places.
        std::iota(sorted.begin(), sorted.end(), size_t{0});
        last = lines.size() - 1;
        if (cur->SortBlockOnly) BlockRange(cur, buf, lines.size(), &first, &last);
        else first = 0;
        std::atomic<LONG>& running = cur->SortRunning;
        // Each line is sorted with its key's first eight bytes packed into
        // one number, so that most comparisons touch no text at all.
        SortOrder keys = order;
        keys.columnKey = false;   // the entries hold the keys themselves
        unsigned long compares = 0;
        try {
            std::vector<SortEntry> entries;
            entries.reserve(last - first + 1);
            for (size_t i = first; i <= last; ++i) {
                std::string_view line(text.data() + lines[i].start, static_cast<size_t>(lines[i].length));
                std::string_view key = SortKeyOf(line, order);
                entries.push_back({PrefixOf(key, order.caseSensitive), key.data(), static_cast<uint32_t>(key.size()),
                                   static_cast<uint32_t>(i)});
            }
            std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
                // The stop flag is read once in 4096 comparisons, which keeps its cost out of the
                // others.
                if ((++compares & 0xFFF) == 0 && !running) throw Stopped{};
                // The prefixes differ here, so for descending order a false "less" means greater,
                // and one test serves both directions.
                if (a.prefix != b.prefix) return (a.prefix < b.prefix) == order.ascending;
                // Equal keys give false both ways, which lets the stable sort keep their order in
                // either direction.
                return CompareSortLines(std::string_view(a.key, a.length), std::string_view(b.key, b.length), keys) < 0;
            });
            // Reached only when the sort ran to its end. After a stop the identity order remains,
            // and SortRunning at 0 skips the writing and the reload.
            for (size_t i = first; i <= last; ++i) sorted[i] = entries[i - first].index;
        } catch (const Stopped&) {
        } catch (const std::bad_alloc&) {
            ok = false;
            Tell(mWnd, eWnd, "Not enough memory to sort the text.\n\nThe text is unchanged.");
        }
    }
    Stage("sorted");
    std::string work;
    if (ok && cur->SortRunning) {
        if (!buf->FileName[0]) {
            ok = false;
            Tell(mWnd, eWnd, "The text has no file name for the sort's work file.\n\nThe text is unchanged.");
        } else {
            work = SortWorkNameOf(buf->FileName);
            // The name must be shorter than the buffer's name field, to leave room for the
            // terminating zero.
            APIRET rc = work.size() < static_cast<size_t>(kFileNameSize) ? NO_ERROR : ERROR_FILENAME_EXCED_RANGE;
            if (rc == NO_ERROR) rc = WriteWorkFile(work, text, lines, sorted, lines.size() - 1);
            if (rc != NO_ERROR) {
                ok = false;
                Tell(mWnd, eWnd,
                     Format("Cannot write the sort's work file:\n%s\n\n%s\n\nThe text is unchanged.", work.c_str(),
                            ErrorTextOf(rc).c_str()));
            }
        }
    }
    Stage("written");
    // Swapping with an empty object gives the memory back before the load needs it; clear() could
    // keep it.
    std::string().swap(text);
    std::vector<SortLine>().swap(lines);
    if (ok && cur->SortRunning) {
        LONG eBuf = cur->eBuf;
        if (AskBeforeReload(mWnd, eWnd, eBuf, buf)) {
            Reload(cur, buf, work);
            if (TextView* view = ViewOf(cur)) Windows().RepaintView(view, 1);
            Stage("reloaded");
        }
    }
    cur->SortRunning = 0;
    // The last access to the cursor: once SortBusy drops, another command may use the window.
    cur->SortBusy = 0;
}

BOOL SortCommand(EditCursor* cur, BOOL blockOnly) {
    if (!cur || !BufferOf(cur) || (blockOnly && !HasBlock(cur)) || IsWindowBusy(cur)) return 0;
    // The dialog works on a copy, so a cancelled dialog leaves the settings alone.
    SortChoice choice{Settings().SortCaseSensitive, Settings().SortAscending};
    if (!Questions().SortDialog(cur->mWnd, cur->eWnd, &choice)) return 0;
    Settings().SortCaseSensitive = choice.caseSensitive;
    Settings().SortAscending = choice.ascending;
    return StartSortThread(cur, cur->eWnd);
}

} // namespace qp
