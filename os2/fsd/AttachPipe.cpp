#include "os2/fsd/AttachPipe.h"

#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/FsAttach.h"
#include "os2/internal/FsdFrontEnd.h"

#include <chrono>
#include <cstring>

namespace os2::fsd {
namespace {

constexpr ULONG kPipeMode = NP_NOWAIT | NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | AttachPipe::kInstances;
constexpr ULONG kPollMs = 20;  // how often a waiting thread looks for its caller and for Stop

}  // namespace

AttachPipe::AttachPipe(FsdFrontEnd& frontEnd, const std::string& fsName)
    : frontEnd_(frontEnd), pipeName_(FsAttachPipeName(fsName)) {}

AttachPipe::~AttachPipe() { Stop(); }

APIRET AttachPipe::Start() {
    if (listener_.joinable()) return NO_ERROR;
    HPIPE pipe = 0;
    // Made here, so that a failure (a pipe of another daemon) is seen by the
    // caller; it stays open for the listener, so that callers reach the
    // pipe from now on.
    APIRET rc = DosCreateNPipe(pipeName_.c_str(), &pipe, NP_ACCESS_DUPLEX | NP_NOINHERIT, kPipeMode,
                               kFsAttachMaxMessage, kFsAttachMaxMessage, 0);
    if (rc) return rc;
    listener_ = std::thread([this, pipe] { Listen(pipe); });
    return NO_ERROR;
}

void AttachPipe::Stop() {
    if (!listener_.joinable()) return;
    stopping_.store(true);
    listener_.join();
    std::vector<Caller> callers;
    {
        std::lock_guard lock(callersMutex_);
        callers.swap(callers_);
    }
    for (auto& caller : callers) caller.thread.join();
}

// The listener polls for callers (the pipe does not wait), so that Stop
// ends it even when the pipe's socket file was taken away meanwhile. Each
// caller gets a thread; the listener goes on with the next instance.
void AttachPipe::Listen(unsigned long first) {
    HPIPE next = first;
    while (!stopping_.load()) {
        HPIPE pipe = next;
        next = 0;
        if (!pipe && DosCreateNPipe(pipeName_.c_str(), &pipe, NP_ACCESS_DUPLEX | NP_NOINHERIT, kPipeMode,
                                    kFsAttachMaxMessage, kFsAttachMaxMessage, 0) != NO_ERROR) {
            DosSleep(kPollMs);  // every instance serves a caller now
            continue;
        }
        APIRET rc;
        while ((rc = DosConnectNPipe(pipe)) == ERROR_PIPE_NOT_CONNECTED && !stopping_.load()) DosSleep(kPollMs);
        if (rc != NO_ERROR || stopping_.load()) {
            DosDisConnectNPipe(pipe);
            DosClose(pipe);
            continue;
        }
        std::lock_guard lock(callersMutex_);
        // Threads of callers that have left are joined as new ones come.
        std::erase_if(callers_, [](Caller& c) {
            if (!c.done->load()) return false;
            c.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        callers_.push_back(Caller{std::thread([this, pipe, done] {
                                      Serve(pipe);
                                      DosDisConnectNPipe(pipe);
                                      DosClose(pipe);
                                      done->store(true);
                                  }),
                                  done});
    }
    if (next) DosClose(next);  // stopped before it was served
}

ULONG AttachPipe::ReadRequest(unsigned long pipe, std::vector<uint8_t>& request) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestWaitMs);
    for (;;) {
        ULONG got = 0;
        APIRET rc = DosRead(pipe, request.data(), ULONG(request.size()), &got);
        if (rc == NO_ERROR) return got;  // 0: the caller left
        if (rc != ERROR_NO_DATA || stopping_.load() || std::chrono::steady_clock::now() >= end) return 0;
        DosSleep(kPollMs);
    }
}

void AttachPipe::Serve(unsigned long pipe) {
    std::vector<uint8_t> request(kFsAttachMaxMessage);
    ULONG got = ReadRequest(pipe, request);
    if (got == 0) return;  // silent, gone, or the daemon ends
    uint32_t flag = 0;
    std::string device, data, message;
    APIRET rc;
    if (!DecodeFsAttach(request.data(), got, flag, device, data)) {
        rc = ERROR_INVALID_PARAMETER;
        message = "bad attach request";
    } else if (flag == 0) {
        // The parameter ends at its NUL, as the kernel hands it on.
        rc = frontEnd_.Attach(device, std::string(data.c_str()), message);
    } else if (flag == 1) {
        rc = frontEnd_.Detach(device, message);
    } else {
        rc = ERROR_INVALID_PARAMETER;
        message = "unknown attach flag";
    }
    std::vector<uint8_t> answer(4);
    for (int i = 0; i < 4; ++i) answer[i] = uint8_t(rc >> (8 * i));
    message.resize(std::min(message.size(), kFsAttachMaxMessage - 5));
    answer.insert(answer.end(), message.begin(), message.end());
    answer.push_back(0);
    ULONG written = 0;
    DosWrite(pipe, answer.data(), ULONG(answer.size()), &written);
}

}  // namespace os2::fsd
