// The named-pipe calls, and the "\PIPE\" opener through which DosOpen makes
// client ends.
#include "os2/dos/NamedPipe.h"
#include "os2/dosfiles.h"
#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace os2;

namespace {

// The lambda runs once, while this file's static data is initialised, and its result exists just
// to make that happen. Afterwards a DosOpen of a "\PIPE\" name is routed to the inner lambda.
const bool pipeOpenerRegistered = [] {
    RegisterDeviceOpener("\\PIPE\\", [](const std::string& name, ULONG openFlags, ULONG openMode, HFILE* handle,
                                        ULONG* action) -> APIRET {
        // A pipe is only ever opened, never created by a client.
        if ((openFlags & 0x0F) != OPEN_ACTION_OPEN_IF_EXISTS) return ERROR_OPEN_FAILED;
        // The action is filled in only on success; a failed open leaves the caller's variable as
        // it was.
        APIRET rc = OpenPipeClient(name, openMode, handle);
        if (rc == NO_ERROR) *action = FILE_EXISTED;
        return rc;
    });
    return true;
}();

}  // namespace

extern "C" {

// The buffer sizes and the timeout are accepted and have no effect here; name, open mode and pipe
// mode decide the instance.
APIRET APIENTRY DosCreateNPipe(PCSZ pszName, PHPIPE pHpipe, ULONG openMode, ULONG pipeMode, ULONG cbOutbuf,
                               ULONG cbInbuf, ULONG msec) {
    (void)cbOutbuf; (void)cbInbuf; (void)msec;
    (void)pipeOpenerRegistered;
    if (!pszName || !pHpipe) return ERROR_INVALID_PARAMETER;
    return CreatePipeInstance(pszName, openMode, pipeMode, pHpipe);
}

APIRET APIENTRY DosConnectNPipe(HPIPE hpipe) {
    auto pipe = FindPipe(hpipe);
    return pipe ? pipe->Connect() : ERROR_INVALID_HANDLE;
}

APIRET APIENTRY DosDisConnectNPipe(HPIPE hpipe) {
    auto pipe = FindPipe(hpipe);
    return pipe ? pipe->Disconnect() : ERROR_INVALID_HANDLE;
}

APIRET APIENTRY DosPeekNPipe(HPIPE hpipe, PVOID pBuf, ULONG cbBuf, PULONG pcbActual, PAVAILDATA pAvail,
                             PULONG pState) {
    if (!pcbActual || !pAvail || !pState) return ERROR_INVALID_PARAMETER;
    auto pipe = FindPipe(hpipe);
    return pipe ? pipe->Peek(pBuf, cbBuf, pcbActual, pAvail, pState) : ERROR_INVALID_HANDLE;
}

APIRET APIENTRY DosSetNPHState(HPIPE hpipe, ULONG state) {
    auto pipe = FindPipe(hpipe);
    return pipe ? pipe->SetState(state) : ERROR_INVALID_HANDLE;
}

APIRET APIENTRY DosQueryNPHState(HPIPE hpipe, PULONG pState) {
    if (!pState) return ERROR_INVALID_PARAMETER;
    auto pipe = FindPipe(hpipe);
    if (!pipe) return ERROR_INVALID_HANDLE;
    *pState = pipe->QueryState();
    return NO_ERROR;
}

// Writes the request, then waits for one reply message on the same pipe. A byte pipe is turned
// down before anything is sent, since its stream has no message ends to mark where a reply stops.
// If the write fails, its code is returned and no read is tried.
APIRET APIENTRY DosTransactNPipe(HPIPE hpipe, PVOID pOutbuf, ULONG cbOut, PVOID pInbuf, ULONG cbIn,
                                 PULONG pcbRead) {
    if (!pcbRead || (cbOut && !pOutbuf) || (cbIn && !pInbuf)) return ERROR_INVALID_PARAMETER;
    auto pipe = FindPipe(hpipe);
    if (!pipe) return ERROR_INVALID_HANDLE;
    if (!pipe->MessageType()) return ERROR_BAD_FORMAT;
    ULONG written = 0;
    if (APIRET rc = pipe->Write(pOutbuf, cbOut, &written)) return rc;
    // ReadMessage ignores the handle's read mode, so the reply comes back as a message even on a
    // handle left in byte mode.
    return pipe->ReadMessage(pInbuf, cbIn, pcbRead);
}

// Polls for the pipe's socket file. Success means that the name exists, not that an instance is
// listening, so a following open can still give ERROR_PIPE_BUSY.
APIRET APIENTRY DosWaitNPipe(PCSZ pszName, ULONG msec) {
    if (!pszName) return ERROR_INVALID_PARAMETER;
    std::string path;
    if (APIRET rc = PipeSocketPath(pszName, &path)) return rc;
    // An indefinite wait becomes 2^30 ms, about 12 days, which keeps the deadline a plain finite
    // time.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(msec == NP_DEFAULT_WAIT ? 50 : msec == NP_INDEFINITE_WAIT ? 1u << 30 : msec);
    struct stat st {};
    // The file is looked up before the clock is read, so a wait of 0 still gets one look.
    while (stat(path.c_str(), &st) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return ERROR_PATH_NOT_FOUND;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return NO_ERROR;
}

// Open, transact and close in one call. The names follow the server's view: pInbuf is what is
// sent, pOutbuf receives the reply.
APIRET APIENTRY DosCallNPipe(PCSZ pszName, PVOID pInbuf, ULONG cbIn, PVOID pOutbuf, ULONG cbOut, PULONG pcbActual,
                             ULONG msec) {
    if (!pszName || !pcbActual) return ERROR_INVALID_PARAMETER;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec == NP_INDEFINITE_WAIT ? 1u << 30 : msec);
    HFILE handle = 0;
    APIRET rc;
    // Only a busy pipe is tried again, at 20 ms steps; another error ends the loop at once. The
    // first try is made whatever the timeout.
    while ((rc = OpenPipeClient(pszName, OPEN_ACCESS_READWRITE, &handle)) == ERROR_PIPE_BUSY &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (rc) return rc;
    DosSetNPHState(handle, NP_READMODE_MESSAGE);
    rc = DosTransactNPipe(handle, pInbuf, cbIn, pOutbuf, cbOut, pcbActual);
    // The handle is closed whether or not the exchange worked, and the transaction's code is the
    // one returned.
    DosClose(handle);
    return rc;
}

}
