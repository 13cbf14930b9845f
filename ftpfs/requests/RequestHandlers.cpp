/*
 * Holds two tables indexed by function code, one of handlers and one of undo functions, and calls
 * through them. Entries are atomic, so they can be set while other threads dispatch; an empty
 * entry is a null pointer.
 */
#include "ftpfs/requests/RequestHandlers.h"

#include "ftpfs/trace/Trace.h"
#include "os2/errors.h"

#include <array>
#include <atomic>

namespace skiffd {

namespace {

// A static inside the function is built on first use, so handlers can be installed even during
// start-up of other static objects.
std::array<std::atomic<RequestHandler>, kFunctionCount>& Handlers() {
    static std::array<std::atomic<RequestHandler>, kFunctionCount> handlers{};
    return handlers;
}

std::array<std::atomic<UnansweredHandler>, kFunctionCount>& Undoers() {
    static std::array<std::atomic<UnansweredHandler>, kFunctionCount> undoers{};
    return undoers;
}

}  // namespace

void SetUnansweredHandler(uint8_t function, UnansweredHandler handler) {
    // A code outside the table is ignored without a word, as in SetRequestHandler.
    if (function < kFunctionCount) Undoers()[function].store(handler);
}

void UndoUnanswered(uint8_t function, RequestRecord& record, uint8_t* data) {
    if (function >= kFunctionCount) return;
    // Loaded once into a local, so the pointer tested is the one called even if the entry changes
    // meanwhile.
    if (UnansweredHandler undo = Undoers()[function].load()) undo(record, data);
}

void SetRequestHandler(uint8_t function, RequestHandler handler) {
    if (function < kFunctionCount) Handlers()[function].store(handler);
}

uint16_t DispatchRequest(RequestRecord& record, uint8_t* data) {
    uint8_t function = record.Function();
    if (function >= kFunctionCount) {
        Trace("Unknown IFS function code: %d\n", function);
        return ERROR_NOT_SUPPORTED;
    }
    // FS_CANCELLOCKREQUEST, FS_COMMIT, FS_FILELOCKS and FS_FLUSHBUF stay
    // unsupported unless a handler is installed for them.
    RequestHandler handler = Handlers()[function].load();
    return handler ? handler(record, data) : uint16_t(ERROR_NOT_SUPPORTED);
}

}  // namespace skiffd
