// The in-process stand-in of the FTP file system's kernel driver: a queue of
// requests from the front ends and a table of those the daemon is serving.
#include "os2/internal/FsCtlChannel.h"

#include "os2/errors.h"
#include "os2/internal/SpinWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace os2 {

namespace {

// One request between Transact and its answer. It lives on the front end's
// stack; the channel drops every pointer to it before Transact returns.
// Each has its own condition variable, so that an answer wakes only the
// front end thread that waits for it.
struct Transaction {
    FsRequest* request = nullptr;
    std::atomic<bool> answered{false};  // set under the channel's mutex, read also while spinning
    bool abandoned = false;             // given up by another thread (under the channel's mutex)
    std::condition_variable done;  // answered, abandoned, or the channel shut down
};

constexpr APIRET kNoWaitingCaller = 0xEF03;

// How long a front end watches for its answer, and one idle daemon thread
// for the next request, before they sleep: a read from the page cache is
// answered well within the first, and a reader asks again within the second.
constexpr std::chrono::microseconds kAnswerSpin{200}, kRequestSpin{100};

}  // namespace

struct FsCtlChannel::State {
    mutable std::mutex mutex;                 // guards everything below
    mutable std::condition_variable queuedOrDown;  // daemon side: a request queued, or shut down
    mutable std::condition_variable registered;    // a daemon registered, or shut down
    std::deque<std::pair<uint32_t, Transaction*>> queued;  // not yet taken by the daemon
    std::map<uint32_t, Transaction*> serving;              // taken, not yet answered
    std::atomic<size_t> queuedCount{0};   // queued.size(), for the spinning daemon thread
    std::atomic<bool> takerSpinning{false};  // one daemon thread spins at a time; the others sleep
    std::atomic<uint32_t> nextId{1};
    std::function<void(uint32_t)> cancelHook;
    uint32_t pid = 0;
    bool shutDown = false;
};

FsCtlChannel::FsCtlChannel() : state_(std::make_shared<State>()) {}

FsCtlChannel& FsCtlChannel::ForRoute(const char* route) {
    // One driver per route name. Routes live as long as the process and are
    // never destroyed: daemon threads may still use them during exit.
    static auto* mutex = new std::mutex;
    static auto* channels = new std::map<std::string, FsCtlChannel*>;
    std::lock_guard lock(*mutex);
    auto& slot = (*channels)[route ? route : ""];
    if (!slot) slot = new FsCtlChannel();
    return *slot;
}

static void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
static uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

FsTransactResult FsCtlChannel::Transact(FsRequest& request, uint32_t timeoutMs, FsInterrupt* interrupt) {
    auto& s = *state_;
    Transaction t;
    t.request = &request;
    uint32_t id = s.nextId.fetch_add(1);
    if (id == 0) id = s.nextId.fetch_add(1);
    // Known to the interrupt before it is queued, so that an interrupt from
    // now on finds it (or finds it gone).
    if (interrupt) {
        std::lock_guard lock(interrupt->mutex_);
        if (interrupt->interrupted_) return FsTransactResult::Interrupted;
        interrupt->channel_ = this;
        interrupt->id_ = id;
    }
    struct Forget {
        FsInterrupt* interrupt;
        ~Forget() {
            if (!interrupt) return;
            std::lock_guard lock(interrupt->mutex_);
            interrupt->channel_ = nullptr;
            interrupt->id_ = 0;
        }
    } forget{interrupt};
    std::unique_lock lock(s.mutex);
    if (s.shutDown) return FsTransactResult::ShutDown;
    PutU32(request.record + 2, id);
    s.queued.emplace_back(id, &t);
    s.queuedCount.store(s.queued.size());
    // A spinning daemon thread takes it without being woken; waking a
    // sleeping one as well would only cost both of them a futex call.
    if (!s.takerSpinning.load()) s.queuedOrDown.notify_one();
    // The mutex is taken again after spinning: the daemon thread that
    // answered holds it until it has stopped touching the transaction.
    lock.unlock();
    SpinFor(kAnswerSpin, [&] { return t.answered.load(std::memory_order_acquire); });
    lock.lock();
    auto done = [&] { return t.answered.load() || t.abandoned || s.shutDown; };
    if (timeoutMs == 0)
        t.done.wait(lock, done);
    else
        t.done.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    if (t.answered.load()) return FsTransactResult::Answered;
    // Given up: forget the request wherever it is, so a late answer finds nothing.
    bool taken = s.serving.count(id) != 0;
    std::erase_if(s.queued, [id](const auto& q) { return q.first == id; });
    s.queuedCount.store(s.queued.size());
    s.serving.erase(id);
    FsTransactResult result = s.shutDown     ? FsTransactResult::ShutDown
                              : t.abandoned  ? FsTransactResult::Interrupted
                                             : FsTransactResult::TimedOut;
    std::function<void(uint32_t)> hook = result == FsTransactResult::TimedOut && taken ? s.cancelHook : nullptr;
    lock.unlock();
    if (hook) hook(id);  // a daemon thread still serves it: it may stop
    return result;
}

void FsCtlChannel::Abandon(uint32_t id) {
    auto& s = *state_;
    std::function<void(uint32_t)> hook;
    {
        std::lock_guard lock(s.mutex);
        Transaction* t = nullptr;
        for (auto& [queuedId, queuedT] : s.queued)
            if (queuedId == id) t = queuedT;
        if (auto it = s.serving.find(id); it != s.serving.end()) {
            t = it->second;
            hook = s.cancelHook;  // taken by a daemon thread: tell it
        }
        if (!t || t->answered.load()) return;
        t->abandoned = true;
        t->done.notify_one();
    }
    if (hook) hook(id);
}

void FsCtlChannel::SetCancelHook(std::function<void(uint32_t)> hook) {
    std::lock_guard lock(state_->mutex);
    state_->cancelHook = std::move(hook);
}

void FsInterrupt::Interrupt() {
    FsCtlChannel* channel;
    uint32_t id;
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        channel = channel_;
        id = id_;
    }
    // The transaction may end meanwhile: Abandon then finds nothing.
    if (channel) channel->Abandon(id);
}

bool FsInterrupt::Interrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

uint32_t FsCtlChannel::RegisteredPid() const {
    std::lock_guard lock(state_->mutex);
    return state_->pid;
}

size_t FsCtlChannel::QueuedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queued.size();
}

bool FsCtlChannel::WaitForDaemon(uint32_t timeoutMs) const {
    std::unique_lock lock(state_->mutex);
    return state_->registered.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return state_->pid != 0; });
}

void FsCtlChannel::ShutDown() {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    s.shutDown = true;
    s.queuedOrDown.notify_all();
    s.registered.notify_all();
    for (auto& [id, t] : s.queued) t->done.notify_all();
    for (auto& [id, t] : s.serving) t->done.notify_all();
}

void FsCtlChannel::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->shutDown = false;
    state_->pid = 0;
    state_->queued.clear();
    state_->queuedCount.store(0);
    state_->serving.clear();
    state_->cancelHook = nullptr;
}

APIRET FsCtlChannel::Register(PULONG pid) {
    std::lock_guard lock(state_->mutex);
    if (state_->shutDown) return ERROR_INTERRUPT;
    state_->pid = uint32_t(getpid());
    *pid = state_->pid;
    state_->registered.notify_all();
    return NO_ERROR;
}

APIRET FsCtlChannel::GetRequest(FSREQUESTPAIR& pair) {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (s.queued.empty() && !s.shutDown && !s.takerSpinning.exchange(true)) {
        lock.unlock();
        SpinFor(kRequestSpin, [&] { return s.queuedCount.load(std::memory_order_relaxed) != 0; });
        s.takerSpinning.store(false);
        lock.lock();
    }
    s.queuedOrDown.wait(lock, [&] { return s.shutDown || !s.queued.empty(); });
    if (s.shutDown) return ERROR_INTERRUPT;
    auto [id, t] = s.queued.front();
    s.queued.pop_front();
    s.queuedCount.store(s.queued.size());
    if (!s.queued.empty()) s.queuedOrDown.notify_one();  // requests queued while one thread spun
    s.serving.emplace(id, t);
    const FsRequest& request = *t->request;
    std::memcpy(pair.pRecord, request.record, FS_REQUEST_RECORD_SIZE);
    const uint8_t* in = request.in.empty() ? request.data.data() : request.in.data();
    size_t n = std::min<size_t>(request.in.empty() ? request.data.size() : request.in.size(), FS_REQUEST_DATA_SIZE);
    if (n) std::memcpy(pair.pData, in, n);
    return NO_ERROR;
}

APIRET FsCtlChannel::RequestDone(const FSREQUESTPAIR& pair) {
    auto& s = *state_;
    std::lock_guard lock(s.mutex);
    auto it = s.serving.find(GetU32(pair.pRecord + 2));
    if (it == s.serving.end()) return kNoWaitingCaller;
    Transaction* t = it->second;
    s.serving.erase(it);
    FsRequest& request = *t->request;
    std::memcpy(request.record, pair.pRecord, FS_REQUEST_RECORD_SIZE);
    if (!request.out.empty())
        std::memcpy(request.out.data(), pair.pData, std::min<size_t>(request.out.size(), FS_REQUEST_DATA_SIZE));
    else
        request.data.assign(pair.pData, pair.pData + FS_REQUEST_DATA_SIZE);
    t->answered.store(true, std::memory_order_release);
    t->done.notify_one();  // under the lock: the waiter may end (and free t) once it is released
    return NO_ERROR;
}

}  // namespace os2

APIRET APIENTRY DosFSCtl(PVOID pData, ULONG cbData, PULONG pcbData, PVOID pParms, ULONG cbParms,
                         PULONG pcbParms, ULONG function, PCSZ pszRoute, HFILE, ULONG method) noexcept {
    if (method != FSCTL_FSDNAME || !pszRoute || std::strcmp(pszRoute, "FTP") != 0) return ERROR_INVALID_FSD_NAME;
    auto& channel = os2::FsCtlChannel::ForRoute(pszRoute);
    try {
        switch (function) {
        case FSCTL_FTP_REGISTER:
            if (!pParms || cbParms < sizeof(ULONG) || (cbData && !pData)) return ERROR_INVALID_PARAMETER;
            if (pcbData) *pcbData = 0;
            if (pcbParms) *pcbParms = sizeof(ULONG);
            return channel.Register(static_cast<PULONG>(pParms));
        case FSCTL_FTP_GETREQUEST:
        case FSCTL_FTP_REQUESTDONE: {
            if (!pParms || cbParms < sizeof(FSREQUESTPAIR)) return ERROR_INVALID_PARAMETER;
            auto& pair = *static_cast<PFSREQUESTPAIR>(pParms);
            if (!pair.pRecord || !pair.pData) return ERROR_INVALID_PARAMETER;
            return function == FSCTL_FTP_GETREQUEST ? channel.GetRequest(pair) : channel.RequestDone(pair);
        }
        default:
            return ERROR_INVALID_FUNCTION;
        }
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
