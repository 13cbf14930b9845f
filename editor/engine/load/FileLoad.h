// Bringing a file from disk into a buffer: the checks on the editor's
// thread before a load, and the read into the buffer's chain of text blocks
// with the detection of the line-end kind, non-text content and NUL bytes.
#pragma once
#include "editor/engine/EditBuffer.h"
#include "editor/records/FileHistory.h"

#include <atomic>
#include <functional>
#include <string>

namespace qp {

// Result codes of the load operations.
constexpr LONG LoadOk = 0;
constexpr LONG LoadBadArgs = 87;
constexpr LONG LoadNoMemory = 990;
constexpr LONG LoadTooLarge = 991;
constexpr LONG LoadCancelled = 994;
constexpr LONG LoadOpenFailed = 995;
constexpr LONG LoadAlreadyOpen = 1000;  // + the edit window index

// What a load reads of the settings and of its main window.
struct LoadOptions {
    LONG maxFileSizeMB = 5;       // MaxFileSize
    bool lineEndLF = false;       // LineEndLF: new lines end in LF alone
    bool nullAsSpace = false;     // NullAsSpace
    bool autoLock = false;        // AutoLock
    bool hexStart = false;        // the start option that opens files as hex
    LONG mainIndex = 0;           // 0-9 editor windows, 10 Collector, 11 Clipboard view
    FileHistory* history = nullptr;
    bool openEdit = false;        // OpenEdit: files open in edit mode even when view mode is asked
    APIRET* openError = nullptr;  // receives the return code of a failed open
    // Esc and the closing main window clear the buffer's LoadingFile flag.
    std::function<void(const std::string&)> statusHint;
    // Called after each block with the bytes read so far.
    std::function<void(LONG read)> onBlock;
};

// Process-wide state of the loads.
struct LoadState {
    std::atomic<LONG> fileInUse{0};  // the last check found the file opened for writing elsewhere
    BYTE lineEndMode = 1;            // 1 CR LF, 2 LF: follows the file loaded last
};
LoadState& Loads();

// The checks on the editor's thread. `isLoaded(i, name)` tells whether
// edit window i of the main window shows a buffer of that name;
// `ask(title, text)` asks Yes (true) or No.
struct LoadCheck {
    LONG maxFileSizeMB = 5;
    bool suppressReadOnlyQuery = false;
    bool reuseBuffers = false;      // start-reuse flag or OpenSameBuf
    bool multiWnd = true;           // the main window holds several edit windows
    bool goToLinePending = false;
    LONG editWindows = 20;          // EWndCount of the main window
    std::function<bool(LONG eWnd, const std::string& name, std::string* shownName)> isLoaded;
    std::function<bool(const std::string& title, const std::string& text)> ask;
    std::function<void(const std::string& title, const std::string& text)> tell;
    FileHistory* history = nullptr;
};
LONG CheckFileBeforeLoad(const std::string& name, const LoadCheck& check);

// Reads the file into the buffer (which must hold its empty text). Returns
// 0, 87, 990 or 995. A load stopped by clearing LoadingFile keeps the bytes
// read so far, sets TextLen to them and marks the buffer PartialLoad, so a
// save can never write the short text over the file.
LONG LoadFile(EditBuffer* buf, const std::string& name, const LoadOptions& options);

}  // namespace qp
