#include "editor/engine/load/FileLoad.h"
#include "editor/engine/TextStore.h"
#include "editor/engine/WindowServices.h"

#include <os2.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace qp {
namespace {

bool EndsInSys(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".sys") == 0;
}

// What the scan of the blocks carries from one block to the next.
struct Scan {
    BYTE previous = 0;  // last byte of the previous block
    LONG lineFeeds = 0;
};

// One pass over a block for line ends, non-text bytes, NUL bytes and line
// feeds. The rules follow the bytes in file order: the line-end flags take
// the kind met last (a CR that ends a block starts no CR LF pair), a byte 2
// to 6 before the first line end makes the file hex, a NUL makes it hex
// unless NULs load as blanks, and line feeds count while the text flag is on.
void ScanBlock(EditBuffer* buf, const char* data, LONG n, bool nullAsSpace, Scan& scan) {
    LONG i = 0;
    auto lineEnd = [&](LONG at) {
        BYTE before = at > 0 ? BYTE(data[at - 1]) : scan.previous;
        if (before == '\r') {
            if (at > 0 && !buf->LineEndIsCRLF) { buf->LineEndIsCRLF = 1; buf->LineEndIsLF = 0; }
        } else if (!buf->LineEndIsLF) {
            buf->LineEndIsLF = 1;
            buf->LineEndIsCRLF = 0;
        }
    };
    auto nul = [&] {
        if (!buf->LoadNullAsSpace && nullAsSpace) buf->LoadNullAsSpace = 1;
        if (buf->LoadNullAsSpace) {
            buf->Modified = 1;
            buf->FileIsHex = 0;
            buf->IsText = 1;
        } else {
            buf->FileIsHex = 1;
            buf->IsText = 0;
        }
    };
    // Until the first line end, every byte is looked at on its own.
    for (; i < n && !buf->FileIsHex && !buf->LineEndIsLF && !buf->LineEndIsCRLF; ++i) {
        BYTE b = BYTE(data[i]);
        if (b == '\n') lineEnd(i);
        else if (b >= 2 && b <= 6) {
            buf->FileIsHex = 1;
            buf->LoadNullAsSpace = 0;
            buf->Modified = 0;
            buf->IsText = 0;
            buf->LineEndIsCRLF = buf->LineEndIsLF = 0;
        } else if (b == 0) nul();
        if (buf->IsText && b == '\n') ++scan.lineFeeds;
    }
    // Then line feeds are found a block at a time; a NUL is only looked at
    // while the file still counts as text.
    while (i < n) {
        LONG stop = n;
        if (!buf->FileIsHex && !buf->LoadNullAsSpace) {
            const void* z = std::memchr(data + i, 0, size_t(n - i));
            if (z) stop = LONG(static_cast<const char*>(z) - data);
        }
        const char* p = data + i;
        const char* end = data + stop;
        while (p < end) {
            const void* lf = std::memchr(p, '\n', size_t(end - p));
            if (!lf) break;
            LONG at = LONG(static_cast<const char*>(lf) - data);
            lineEnd(at);
            if (buf->IsText) ++scan.lineFeeds;
            p = data + at + 1;
        }
        if (stop < n) nul();
        i = stop < n ? stop + 1 : n;
    }
    if (n > 0) scan.previous = BYTE(data[n - 1]);
}

}  // namespace

LoadState& Loads() {
    static LoadState state;
    return state;
}

LONG CheckFileBeforeLoad(const std::string& name, const LoadCheck& check) {
    if (name.empty()) return LoadBadArgs;
    FILESTATUS3 status{};
    APIRET rc = DosQueryPathInfo(name.c_str(), FIL_STANDARD, &status, sizeof status);
    if (rc == NO_ERROR && double(status.cbFile) > double(check.maxFileSizeMB) * 1048576.0) {
        if (check.tell)
            check.tell("File load error",
                       "File:\r" + name + "\r\rError - Exceeds maximum file size specified in 'Setup'.");
        return LoadTooLarge;
    }
    Loads().fileInUse = 0;
    if (rc == NO_ERROR) {
        // Probe 1 fails for an existing and for a new file alike, so only
        // access and sharing are tested.
        HFILE probe = 0;
        ULONG action = 0;
        rc = DosOpen(name.c_str(), &probe, &action, 0, FILE_NORMAL,
                     OPEN_ACTION_FAIL_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                     OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        if (rc == NO_ERROR) DosClose(probe);
        if (rc == ERROR_OPEN_FAILED) {
            rc = DosOpen(name.c_str(), &probe, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                         OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr);
            if (rc == NO_ERROR) DosClose(probe);
            if (rc == ERROR_SHARING_VIOLATION) Loads().fileInUse = 1;
        } else if (rc != NO_ERROR && !check.suppressReadOnlyQuery && (status.attrFile & FILE_READONLY) &&
                   rc != ERROR_WRITE_PROTECT) {
            std::string text = "File:\n" + name + "\n\nThe file has the read only attribute set.\nLoad anyway[" +
                               std::to_string(rc) + "]?";
            if (check.ask && !check.ask("File load query", text)) return LoadCancelled;
        }
    }
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
        if (check.history) check.history->Remove(name.c_str());
        return LONG(rc);
    }
    if (check.reuseBuffers || !check.isLoaded) return LoadOk;
    for (LONG i = 0; i < 20 && i < check.editWindows; ++i) {
        std::string shown;
        if (!check.isLoaded(i, name, &shown)) continue;
        if (check.goToLinePending) return LoadAlreadyOpen + i;
        if (check.multiWnd) {
            std::string text = "This file is loaded in window " + std::to_string(i + 1) + ".\n\n" + shown +
                               "\n\nLoad again?";
            return check.ask && !check.ask("Load duplicate", text) ? LoadCancelled : LoadOk;
        }
    }
    return LoadOk;
}

LONG LoadFile(EditBuffer* buf, const std::string& name, const LoadOptions& options) {
    if (!buf || name.empty()) return LoadBadArgs;
    InvalidateAccessCache(buf);

    if (EndsInSys(name)) {
        if (buf->WordWrap) {
            buf->WordWrap = 0;
            buf->WrapRestore = 1;
        }
    } else if (buf->WrapRestore) {
        buf->WordWrap = 1;
        buf->WrapRestore = 0;
    }
    if (options.history && buf->FileOnDisk) options.history->Add(name.c_str());
    std::strncpy(buf->FileName, name.c_str(), kFileNameSize - 1);
    buf->FileName[kFileNameSize - 1] = 0;

    buf->IsText = 1;
    buf->FileIsHex = options.hexStart;
    buf->LineEndIsCRLF = options.lineEndLF ? 0 : 1;
    buf->LineEndIsLF = 0;
    buf->PartialLoad = 0;

    ULONG mode = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE;
    if (options.autoLock && !buf->ReadOnly && buf->FileOnDisk && options.mainIndex < 10) {
        mode = OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE;
        buf->Locked = 1;
    }
    HFILE file = 0;
    ULONG action = 0;
    APIRET rc = DosOpen(name.c_str(), &file, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS, mode, nullptr);
    LONG result = LoadOk;
    LONG read = 0;
    Scan scan;
    if (rc == NO_ERROR) buf->hFile = file;
    else buf->Locked = 0;

    if (rc == NO_ERROR && buf->FileOnDisk) {
        FILESTATUS3 status{};
        DosQueryFileInfo(file, FIL_STANDARD, &status, sizeof status);
        const LONG size = LONG(std::min<ULONG>(status.cbFile, 0x7FFFFFFF));
        if (size > 2) buf->LineEndIsCRLF = 0;
        buf->LoadingFile = 1;
        ULONG started = 0;
        DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &started, sizeof started);
        LONG shownPercent = 0;
        LONG k = FirstTextList(buf);
        while (read < size) {
            if (!buf->LoadingFile) {
                if (options.statusHint) options.statusHint("Aborted loading file " + name + "]");
                buf->PartialLoad = 1;
                break;
            }
            const LONG n = std::min<LONG>(size - read, kMaxBlockSize);
            if (read > 0) {
                // A block of the size the first one is grown to below; the
                // read fills it, the rest is cleared after the read.
                LONG fresh = NewTextList(buf, std::min(n + kNewBlockSize, kMaxBlockSize), false);
                if (fresh < 0) { result = LoadNoMemory; break; }
                buf->TextLists[fresh].previous = k;
                buf->TextLists[k].next = fresh;
                k = fresh;
            } else {
                ResizeTextBlock(buf, k, n);
            }
            if (buf->TextLists[k].allocated < n) { result = LoadNoMemory; break; }
            ULONG got = 0;
            if (DosRead(file, buf->TextLists[k].data, ULONG(n), &got) != NO_ERROR) got = 0;
            TextList& block = buf->TextLists[k];
            if (LONG(got) < block.allocated) std::memset(block.data + got, 0, size_t(block.allocated - LONG(got)));
            block.used = LONG(got);
            if (got == 0) {
                // The file ended early (or the read failed): what was read
                // is all there is, and the buffer says so.
                buf->PartialLoad = 1;
                break;
            }
            ScanBlock(buf, buf->TextLists[k].data, LONG(got), options.nullAsSpace, scan);
            read += LONG(got);
            if (options.onBlock) options.onBlock(read);
            ULONG now = 0;
            DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &now, sizeof now);
            if (options.statusHint && now - started > 1000 && size > 0) {
                LONG percent = LONG(int64_t(read) * 100 / size);
                if (percent - shownPercent >= 10) {
                    options.statusHint("Loading file... [ " + std::to_string(percent) + "% ]");
                    shownPercent = percent;
                }
            }
        }
        buf->LoadingFile = 0;
        if (result == LoadNoMemory) {
            Windows().MessageBox(BoxKind::Error, "File load error", "Buffer memory allocation error.");
            ResetBufferText(buf);
            read = 0;
        }
    } else if (rc != NO_ERROR && buf->FileOnDisk) {
        if (options.openError) *options.openError = rc;
        result = LoadOpenFailed;
    }

    if (!buf->Locked && buf->hFile) {
        if (DosClose(buf->hFile) == NO_ERROR) buf->hFile = 0;
    }
    buf->TextLen = read;
    buf->Lines = read == 0 ? 1 : scan.lineFeeds + 1;
    buf->LineFeeds = buf->Lines;
    if (buf->TextLen > 0) SetAccessCache(buf, FirstTextList(buf), 0, 0);
    Loads().lineEndMode = buf->LineEndIsCRLF ? 1 : 2;
    return result;
}

}  // namespace qp
