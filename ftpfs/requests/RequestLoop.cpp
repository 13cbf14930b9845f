/*
 * Runs the threads that take requests from the driver, dispatch them and send the answers back.
 * Serve is each thread's loop and ServeRequest handles one request within it; Run serves on the
 * calling thread and then joins the rest. One mutex guards the thread counts and list as well as
 * the two cancel collections, and it is not held during driver calls or handlers. A fatal driver
 * error sets fatal_ and shuts the route down, which brings the loops to their end.
 */
#include "ftpfs/requests/RequestLoop.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/requests/RequestHandlers.h"
#include "ftpfs/requests/RequestRecord.h"
#include "ftpfs/trace/Trace.h"
#include "os2/dosfsctl.h"
#include "os2/errors.h"
#include "os2/internal/FsCtlChannel.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace skiffd {

namespace {

constexpr char kRoute[] = "FTP";
constexpr APIRET kNoWaitingCaller = 0xEF03;

// The driver is addressed by the route name (FSCTL_FSDNAME), so no file handle is passed. The
// returned lengths stay in local copies and are dropped.
APIRET CallDriver(ULONG function, PVOID parms, ULONG cbParms, PVOID data = nullptr, ULONG cbData = 0) {
    ULONG cbParmsIo = cbParms, cbDataIo = cbData;
    return DosFSCtl(data, cbData, &cbDataIo, parms, cbParms, &cbParmsIo, function, kRoute, HFILE(-1), FSCTL_FSDNAME);
}

// Hides "=password@" inside the text runs of a record, keeping every
// offset: up to the last '@' before the run's next separator, as the host
// of a META path element follows its last '@'.
void MaskPasswords(uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        // For "=ann:pw@host" the run ends at the next separator or NUL, and the six bytes of
        // "ann:pw" become '*' while '=' and '@' stay. With no '@' in the run nothing is changed.
        if (bytes[i] != '=') continue;
        size_t end = i + 1, at = 0;
        for (; end < size && bytes[end] && bytes[end] != '\\' && bytes[end] != '/' && bytes[end] != '='; ++end)
            if (bytes[end] == '@') at = end;
        if (at != 0) {
            for (size_t k = i + 1; k < at; ++k) bytes[k] = '*';
            i = at;
        }
    }
}

}  // namespace

std::string DumpRecord(const uint8_t* record) {
    uint8_t copy[kRecordSize];
    // Masks a copy, because the handler still needs the real password in the record.
    std::memcpy(copy, record, kRecordSize);
    MaskPasswords(copy, kRecordSize);
    std::string out;
    out.reserve(kRecordSize * 22);
    char cell[32];
    for (size_t i = 0; i < kRecordSize; ++i) {
        std::snprintf(cell, sizeof cell, "%03i 0x%02x (%c)    ", copy[i], copy[i], copy[i] < 32 ? ' ' : char(copy[i]));
        out += cell;
    }
    return out;
}

RequestLoop::RequestLoop(size_t maxThreads) : max_(maxThreads ? maxThreads : 1) {
    // The hook captures this, so the destructor takes it off before the members go.
    os2::FsCtlChannel::ForRoute(kRoute).SetCancelHook([this](uint32_t id) { CancelRequest(id); });
}

RequestLoop::~RequestLoop() {
    os2::FsCtlChannel::ForRoute(kRoute).SetCancelHook(nullptr);
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void RequestLoop::CancelRequest(uint32_t transaction) {
    std::lock_guard lock(mutex_);
    if (Tracing()) Trace("Request info:%08x given up by its caller\n", transaction);
    if (auto it = serving_.find(transaction); it != serving_.end()) {
        it->second->Cancel();
        return;
    }
    // Taken from the driver but not entered yet (or already answered).
    earlyCancels_.push_back(transaction);
    // A cancel for a request already answered may never be matched, so the oldest entry is dropped
    // once there are more than 64.
    if (earlyCancels_.size() > kEarlyCancels) earlyCancels_.pop_front();
}

int RequestLoop::Register() {
    Trace("%d 0x%x\n", FSCTL_FTP_REGISTER, FSCTL_FTP_REGISTER);
    ULONG pid = 0xFFFF;
    char area[10] = {'S', 'K', 'I', 'F', 'F', 'D'};
    APIRET rc = CallDriver(FSCTL_FTP_REGISTER, &pid, sizeof pid, area, sizeof area);
    Trace("Init done PID=%d(0x%x)\n", int(pid), unsigned(pid));
    if (rc != NO_ERROR) {
        Trace("FSCtl failed - init: 0x%x %d\n", unsigned(rc), int(rc));
        std::fflush(stdout);
        return 1;
    }
    return 0;
}

int RequestLoop::Run() {
    Serve();
    // The list only grows while threads serve; once this one is done, no
    // thread that is still running can be the last to start another.
    std::vector<std::thread> started;
    for (;;) {
        {
            // The list is swapped out under the lock and joined without it, because an ending
            // thread needs mutex_ to lower running_. A joined thread may have started others
            // first, hence the loop until the list is empty.
            std::lock_guard lock(mutex_);
            if (threads_.empty()) break;
            started.swap(threads_);
        }
        for (auto& t : started) t.join();
        started.clear();
    }
    return fatal_.load() ? 1 : 0;
}

size_t RequestLoop::ThreadCount() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void RequestLoop::AddThreadIfAllBusy() {
    // The caller has already taken itself out of waiting_. The first thread, for example, takes a
    // request with running_ 1 and waiting_ 0, so a second is started and running_ becomes 2.
    if (waiting_ != 0 || running_ >= max_ || fatal_.load()) return;
    try {
        if (failStarts_.load()) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        threads_.emplace_back([this] { Serve(); });
        // The new thread cannot lower running_ before this, as it has to wait for the mutex the
        // caller holds.
        ++running_;
    } catch (const std::system_error& e) {
        // The request waits in the driver for the next thread that is free.
        Trace("Cant start a worker thread: %s\n", e.what());
    }
}

void RequestLoop::Serve() {
    // The blocks are this thread's for all its requests.
    auto record = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kRecordSize]());
    auto data = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[kDataBufferSize]());
    if (!record || !data) {
        Trace(!record ? "alloc failed - OpData: %d\n" : "alloc failed - Buf: %d\n", ERROR_NOT_ENOUGH_MEMORY);
        // Even one thread without its blocks ends the whole loop, and Run then answers 1.
        fatal_.store(true);
        os2::FsCtlChannel::ForRoute(kRoute).ShutDown();
    }
    CancelToken token;  // of the request this thread serves
    while (record && data && !fatal_.load()) {
        {
            std::lock_guard lock(mutex_);
            ++waiting_;
        }
        FSREQUESTPAIR pair{record.get(), data.get()};
        APIRET rc = CallDriver(FSCTL_FTP_GETREQUEST, &pair, sizeof pair);
        {
            std::lock_guard lock(mutex_);
            --waiting_;
            if (rc == NO_ERROR) AddThreadIfAllBusy();
        }
        if (rc == ERROR_INTERRUPT) break;  // the driver is shutting down: end in order
        if (Tracing()) Trace("Request get info:%08x\n", RequestRecord(record.get()).Info());
        if (rc != NO_ERROR) {
            Trace("FSCtl failed - get: 0x%x %d\n", unsigned(rc), int(rc));
            std::fflush(stdout);
            fatal_.store(true);
            os2::FsCtlChannel::ForRoute(kRoute).ShutDown();  // the other threads end too
            break;
        }
        // Read before the handler runs, so the entry is later erased under the same key.
        const uint32_t transaction = RequestRecord(record.get()).Info();
        {
            std::lock_guard lock(mutex_);
            // Entering the token and looking for an early cancel happen under one lock, so a
            // cancel either finds the entry or is found in the list. The pointer is to this
            // thread's stack and must be erased before Serve returns.
            serving_[transaction] = &token;
            if (std::erase(earlyCancels_, transaction)) token.Cancel();
        }
        {
            CancelScope scope(token);
            ServeRequest(record.get(), data.get());
        }
        {
            std::lock_guard lock(mutex_);
            serving_.erase(transaction);
        }
        // Must follow the erase: from then on CancelRequest can no longer reach the token, so no
        // late cancel carries over to the next request.
        token.Reset();
    }
    std::lock_guard lock(mutex_);
    --running_;
}

void RequestLoop::ServeRequest(uint8_t* recordBytes, uint8_t* data) {
    RequestRecord record(recordBytes);
    const uint8_t function = record.Function();
    if (Tracing()) {
        Trace("req=%x func=%x\n", record.RequestNumber(), record.Function());
        if (TracingBits(kTraceRecords)) TraceVerbatim(DumpRecord(recordBytes) + "\n");
    }
    uint16_t rc;
    // The thread serves many requests, and a failure noted for the last one would otherwise be
    // answered for this one.
    ClearConnectionFailure();
    try {
        rc = DispatchRequest(record, data);
    } catch (const std::bad_alloc&) {
        rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    record.SetReturnCode(rc);
    if (Tracing()) Trace("req=%x rc=0x%x\n", record.RequestNumber(), rc);
    std::memcpy(recordBytes, record.data(), kRecordSize);
    FSREQUESTPAIR pair{recordBytes, data};
    APIRET done = CallDriver(FSCTL_FTP_REQUESTDONE, &pair, sizeof pair);
    if (Tracing()) Trace("Request Done info:%08x\n", record.Info());
    // Undone only after success; a request that failed gets no undo call.
    if (done == kNoWaitingCaller && rc == 0) UndoUnanswered(function, record, data);
    if (done != NO_ERROR) {
        Trace("FSCtl failed - OK: %d(0x%x)\n", int(done), unsigned(done));
        // A caller that has gone is an ordinary outcome and the loop goes on; any other failure
        // ends the daemon's service.
        if (done != kNoWaitingCaller) {
            fatal_.store(true);
            os2::FsCtlChannel::ForRoute(kRoute).ShutDown();  // wakes the main loop, which ends with 1
        }
    }
}

}  // namespace skiffd
