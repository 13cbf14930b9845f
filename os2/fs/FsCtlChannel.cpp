// The in-process stand-in of the FTP file system's kernel driver: a queue of
// requests from the front ends and a table of those the daemon is serving.
#include "os2/internal/FsCtlChannel.h"

#include "os2/errors.h"

#include <algorithm>
#include <cassert>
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

// One sequence of requests between Transact and its answers (most often a
// single one). Shared by the front end thread and the daemon thread that
// answers it, so that neither has to outlive the other's last touch. Each
// has its own semaphore: an answer wakes only the front end thread that
// waits for it, and nothing spins. The member served now is members[at];
// the next one is queued only when it was answered.
struct FsSequence {
    enum Stage : uint8_t {
        Queued,     // the member waits for a daemon thread
        Taken,      // a daemon thread serves it
        Answering,  // its answer is being copied into the request
        Answered,   // the sequence is over
    };
    std::vector<FsRequest*> members;
    std::vector<uint32_t> ids;  // the members' transaction ids
    size_t at = 0;              // the member queued or served now (under the channel's mutex)
    size_t answered = 0;        // members answered so far (under the channel's mutex)
    std::atomic<Stage> stage{Queued};  // written under the channel's mutex; read also without it
    bool abandoned = false;     // given up by another thread (under the channel's mutex)
    bool waitsOnCopy = false;   // its caller gave up during a copy and waits for its end (under the mutex)
    std::counting_semaphore<> wake{0};  // answered, abandoned, a copy ended, or the channel shut down
    uint32_t Key() const { return ids.front(); }
    uint32_t CurrentId() const { return ids[at]; }
};

namespace {

using Transaction = FsSequence;
using TransactionRef = FsSequenceRef;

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
constexpr size_t kReturnCodeAt = 6;  // the record's return code word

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
    std::deque<TransactionRef> queued;           // members not yet taken by the daemon
    std::map<uint32_t, TransactionRef> serving;  // taken, not yet answered, by the member's id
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
    FsRequest* one[] = {&request};
    size_t answered = 0;
    return TransactInOrder(one, answered, timeoutMs, interrupt);
}

FsTransactResult FsCtlChannel::TransactInOrder(std::span<FsRequest* const> requests, size_t& answered,
                                               uint32_t timeoutMs, FsInterrupt* interrupt) {
    answered = 0;
    if (requests.empty()) return FsTransactResult::Answered;
    // An interrupt that came before: nothing is handed in.
    if (interrupt && interrupt->Interrupted()) return FsTransactResult::Interrupted;
    FsSequenceRef t = StartInOrder(requests);
    if (!t) return FsTransactResult::ShutDown;
    return WaitInOrder(*t, answered, timeoutMs, interrupt);
}

FsSequenceRef FsCtlChannel::StartInOrder(std::span<FsRequest* const> requests) {
    auto& s = *state_;
    assert(!requests.empty());
    auto t = std::make_shared<Transaction>();
    t->members.assign(requests.begin(), requests.end());
    for (FsRequest* request : requests) {
        uint32_t id = s.nextId.fetch_add(1);
        if (id == 0) id = s.nextId.fetch_add(1);
        t->ids.push_back(id);
        PutU32(request->record + 2, id);
    }
    TakerRef taker;
    {
        std::lock_guard lock(s.mutex);
        if (s.shutDown) return nullptr;
        if (!s.idle.empty()) {
            taker = std::move(s.idle.back());
            s.idle.pop_back();
            t->stage.store(Transaction::Taken);
            s.serving.emplace(t->CurrentId(), t);
        } else {
            s.queued.push_back(t);
        }
    }
    if (taker) {
        // Out of the idle list, the thread waits for this request alone:
        // its blocks are ours to fill until it is woken.
        CopyToDaemon(*t->members.front(), taker->pair);
        taker->id = t->CurrentId();
        taker->wake.release();
    }
    return t;
}

bool FsCtlChannel::IsAnswered(const FsSequence& sequence) { return sequence.stage.load() == FsSequence::Answered; }

FsTransactResult FsCtlChannel::WaitInOrder(FsSequence& sequence, size_t& answered, uint32_t timeoutMs,
                                           FsInterrupt* interrupt) {
    auto& s = *state_;
    Transaction* t = &sequence;
    answered = 0;
    // Known to the interrupt from now on, so that an interrupt finds it (or
    // finds it answered); one that came before gives it up at once.
    if (interrupt) {
        bool already;
        {
            std::lock_guard lock(interrupt->mutex_);
            already = interrupt->interrupted_;
            interrupt->channel_ = this;
            interrupt->id_ = t->Key();
        }
        if (already) Abandon(t->Key());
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool woken = timeoutMs == 0 ? (t->wake.acquire(), true) : t->wake.try_acquire_until(deadline);
        std::unique_lock lock(s.mutex);
        answered = t->answered;
        const Transaction::Stage stage = t->stage.load();
        if (stage == Transaction::Answered) return FsTransactResult::Answered;
        if (stage == Transaction::Answering) {
            // An answer is being copied into one of the requests: it ends in a moment.
            t->waitsOnCopy = true;
            lock.unlock();
            t->wake.acquire();
            continue;
        }
        bool late = timeoutMs != 0 && std::chrono::steady_clock::now() >= deadline;
        if (woken && !late && !t->abandoned && !s.shutDown) continue;  // a copy ended: wait on
        // Given up: forget the member wherever it is, so a late answer finds nothing.
        const uint32_t id = t->CurrentId();
        bool taken = s.serving.erase(id) != 0;  // (never one being answered: that waits above)
        std::erase_if(s.queued, [t](const TransactionRef& queuedT) { return queuedT.get() == t; });
        FsTransactResult result = s.shutDown     ? FsTransactResult::ShutDown
                                  : t->abandoned ? FsTransactResult::Interrupted
                                                 : FsTransactResult::TimedOut;
        std::function<void(uint32_t)> hook = result == FsTransactResult::TimedOut && taken ? s.cancelHook : nullptr;
        lock.unlock();
        if (hook) hook(id);  // a daemon thread still serves it: it may stop
        return result;
    }
}

void FsCtlChannel::Abandon(uint32_t key) {
    auto& s = *state_;
    std::function<void(uint32_t)> hook;
    uint32_t id = 0;
    {
        std::lock_guard lock(s.mutex);
        TransactionRef t;
        for (auto& queuedT : s.queued)
            if (queuedT->Key() == key) t = queuedT;
        for (auto& [servedId, servedT] : s.serving) {
            if (servedT->Key() != key) continue;
            t = servedT;
            hook = s.cancelHook;  // taken by a daemon thread: tell it
            id = servedId;
        }
        if (!t) return;
        // A member whose answer is being copied stays answered; the rest
        // of its sequence is not served.
        if (t->stage.load() == Transaction::Answering) hook = nullptr;
        t->abandoned = true;
        t->wake.release();
    }
    if (hook) hook(id);
}

void FsCtlChannel::GiveUp(const FsSequence& sequence) { Abandon(sequence.Key()); }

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
        for (auto& t : s.queued) t->wake.release();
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
            // Requests came while every thread was busy (or the next member
            // of a sequence this thread served): the oldest first, copied
            // under the lock (its caller may give it up meanwhile).
            TransactionRef t = std::move(s.queued.front());
            s.queued.pop_front();
            t->stage.store(Transaction::Taken);
            CopyToDaemon(*t->members[t->at], pair);
            s.serving.emplace(t->CurrentId(), std::move(t));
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
        t = it->second;
        // From here on its caller waits for the copy whatever happens; it
        // stays among the served ones, where an interrupt finds it.
        t->stage.store(Transaction::Answering);
    }
    FsRequest& request = *t->members[t->at];
    std::memcpy(request.record, pair.pRecord, FS_REQUEST_RECORD_SIZE);
    // A request that handed its bytes in (a write) wants none back.
    if (!request.out.empty())
        std::memcpy(request.out.data(), pair.pData, std::min<size_t>(request.out.size(), FS_REQUEST_DATA_SIZE));
    else if (request.in.empty())
        request.data.assign(pair.pData, pair.pData + std::min<size_t>(request.answerSize, FS_REQUEST_DATA_SIZE));
    const bool failed = (pair.pRecord[kReturnCodeAt] | pair.pRecord[kReturnCodeAt + 1]) != 0;
    std::lock_guard lock(s.mutex);
    s.serving.erase(t->CurrentId());
    t->answered = t->at + 1;
    if (failed || t->answered == t->members.size()) {
        t->stage.store(Transaction::Answered);
        t->wake.release();
        return NO_ERROR;
    }
    // The next member goes first in the queue without waking anybody: the
    // thread that answered this one asks for it next.
    ++t->at;
    t->stage.store(Transaction::Queued);
    if (!t->abandoned && !s.shutDown) s.queued.push_front(t);
    if (t->waitsOnCopy || t->abandoned || s.shutDown) {
        t->waitsOnCopy = false;
        t->wake.release();
    }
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
