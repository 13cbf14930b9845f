// The in-process stand-in of the FTP file system's kernel driver: a queue of
// requests from the front ends and a table of those the daemon is serving.
#include "os2/internal/FsCtlChannel.h"

#include "os2/errors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <semaphore>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace os2 {

namespace {

// One request between Transact and its answer. Shared by the front end
// thread and the daemon thread that answers it, so that neither has to
// outlive the other's last touch. Each has its own semaphore: an answer
// wakes only the front end thread that waits for it, and nothing spins.
struct Transaction {
    enum Stage : uint8_t {
        Queued,     // waits for a daemon thread
        Taken,      // a daemon thread serves it
        Answering,  // its answer is being copied into the request
        Answered,
    };
    FsRequest* request = nullptr;
    std::atomic<Stage> stage{Queued};  // written under the channel's mutex; read also without it
    bool abandoned = false;            // given up by another thread (under the channel's mutex)
    std::counting_semaphore<> wake{0};  // answered, abandoned, or the channel shut down
};
using TransactionRef = std::shared_ptr<Transaction>;

// A daemon thread waiting in GetRequest. A front end hands a request to it
// straight away: it copies the record and the data into the thread's blocks
// and wakes it, and the thread returns with no lock to take again.
struct IdleTaker {
    FSREQUESTPAIR pair{};
    uint32_t id = 0;  // the request handed over; 0 when woken by the shut-down
    std::binary_semaphore wake{0};
};
using TakerRef = std::shared_ptr<IdleTaker>;

constexpr APIRET kNoWaitingCaller = 0xEF03;

// Copies the request's record and its data block into a daemon thread's blocks.
void CopyToDaemon(const FsRequest& request, const FSREQUESTPAIR& pair) {
    std::memcpy(pair.pRecord, request.record, FS_REQUEST_RECORD_SIZE);
    const uint8_t* in = request.in.empty() ? request.data.data() : request.in.data();
    size_t n = std::min<size_t>(request.in.empty() ? request.data.size() : request.in.size(), FS_REQUEST_DATA_SIZE);
    if (n) std::memcpy(pair.pData, in, n);
}

}  // namespace

struct FsCtlChannel::State {
    mutable std::mutex mutex;                      // guards everything below
    mutable std::condition_variable registered;    // a daemon registered, or shut down
    std::deque<std::pair<uint32_t, TransactionRef>> queued;  // not yet taken by the daemon
    std::map<uint32_t, TransactionRef> serving;              // taken, not yet answered
    std::vector<TakerRef> idle;  // daemon threads waiting for a request, the latest last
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
    auto t = std::make_shared<Transaction>();
    t->request = &request;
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
    PutU32(request.record + 2, id);
    TakerRef taker;
    {
        std::lock_guard lock(s.mutex);
        if (s.shutDown) return FsTransactResult::ShutDown;
        if (!s.idle.empty()) {
            taker = std::move(s.idle.back());
            s.idle.pop_back();
            t->stage.store(Transaction::Taken);
            s.serving.emplace(id, t);
        } else {
            s.queued.emplace_back(id, t);
        }
    }
    if (taker) {
        // Out of the idle list, the thread waits for this request alone:
        // its blocks are ours to fill until it is woken.
        CopyToDaemon(request, taker->pair);
        taker->id = id;
        taker->wake.release();
        taker.reset();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool woken = timeoutMs == 0 ? (t->wake.acquire(), true) : t->wake.try_acquire_until(deadline);
        if (t->stage.load(std::memory_order_acquire) == Transaction::Answered) return FsTransactResult::Answered;
        std::unique_lock lock(s.mutex);
        if (t->stage.load() == Transaction::Answering) {
            // The answer is being copied into the request: it is ours in a moment.
            lock.unlock();
            while (t->stage.load(std::memory_order_acquire) != Transaction::Answered) t->wake.acquire();
            return FsTransactResult::Answered;
        }
        if (woken && !t->abandoned && !s.shutDown) continue;  // a wake meant for an earlier stage
        // Given up: forget the request wherever it is, so a late answer finds nothing.
        bool taken = s.serving.erase(id) != 0;
        std::erase_if(s.queued, [id](const auto& q) { return q.first == id; });
        FsTransactResult result = s.shutDown     ? FsTransactResult::ShutDown
                                  : t->abandoned ? FsTransactResult::Interrupted
                                                 : FsTransactResult::TimedOut;
        std::function<void(uint32_t)> hook = result == FsTransactResult::TimedOut && taken ? s.cancelHook : nullptr;
        lock.unlock();
        if (hook) hook(id);  // a daemon thread still serves it: it may stop
        return result;
    }
}

void FsCtlChannel::Abandon(uint32_t id) {
    auto& s = *state_;
    std::function<void(uint32_t)> hook;
    {
        std::lock_guard lock(s.mutex);
        TransactionRef t;
        for (auto& [queuedId, queuedT] : s.queued)
            if (queuedId == id) t = queuedT;
        if (auto it = s.serving.find(id); it != s.serving.end()) {
            t = it->second;
            hook = s.cancelHook;  // taken by a daemon thread: tell it
        }
        if (!t || t->stage.load() >= Transaction::Answering) return;
        t->abandoned = true;
        t->wake.release();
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
    std::vector<TakerRef> idle;
    {
        std::lock_guard lock(s.mutex);
        s.shutDown = true;
        s.registered.notify_all();
        for (auto& [id, t] : s.queued) t->wake.release();
        for (auto& [id, t] : s.serving) t->wake.release();
        idle.swap(s.idle);
    }
    for (auto& taker : idle) taker->wake.release();  // id 0: the end
}

void FsCtlChannel::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->shutDown = false;
    state_->pid = 0;
    state_->queued.clear();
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
    TakerRef taker;
    {
        std::lock_guard lock(s.mutex);
        if (s.shutDown) return ERROR_INTERRUPT;
        if (!s.queued.empty()) {
            // Requests came while every thread was busy: the oldest first,
            // copied under the lock (its caller may give it up meanwhile).
            auto [id, t] = std::move(s.queued.front());
            s.queued.pop_front();
            t->stage.store(Transaction::Taken);
            CopyToDaemon(*t->request, pair);
            s.serving.emplace(id, std::move(t));
            return NO_ERROR;
        }
        taker = std::make_shared<IdleTaker>();
        taker->pair = pair;
        s.idle.push_back(taker);
    }
    taker->wake.acquire();
    return taker->id != 0 ? NO_ERROR : ERROR_INTERRUPT;
}

APIRET FsCtlChannel::RequestDone(const FSREQUESTPAIR& pair) {
    auto& s = *state_;
    TransactionRef t;
    {
        std::lock_guard lock(s.mutex);
        auto it = s.serving.find(GetU32(pair.pRecord + 2));
        if (it == s.serving.end()) return kNoWaitingCaller;
        t = std::move(it->second);
        s.serving.erase(it);
        // From here on its caller waits for the answer whatever happens.
        t->stage.store(Transaction::Answering);
    }
    FsRequest& request = *t->request;
    std::memcpy(request.record, pair.pRecord, FS_REQUEST_RECORD_SIZE);
    if (!request.out.empty())
        std::memcpy(request.out.data(), pair.pData, std::min<size_t>(request.out.size(), FS_REQUEST_DATA_SIZE));
    else
        request.data.assign(pair.pData, pair.pData + FS_REQUEST_DATA_SIZE);
    t->stage.store(Transaction::Answered, std::memory_order_release);
    t->wake.release();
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
