// The daemon's request loop: registers with the kernel driver (DosFSCtl
// 0x9000 on the route "FTP"), then serves requests on a group of threads.
// Each thread takes a request itself (0x9001), serves it and answers it
// (0x9002); when a thread takes one and no other is left waiting for the
// next, another thread starts, up to the maximum. A request thus reaches the
// thread that serves it without a further hand-over, and slow requests
// (a listing, a login) never hold back the others.
//
// A request whose caller gives it up (the driver says so, FsCtlChannel's
// cancel hook) has its thread's CancelToken cancelled: the request ends at
// once with ERROR_INTERRUPT. An answer that finds no caller any more undoes
// what the request made (the open file, the search) through the handlers'
// unanswered table (RequestHandlers.h).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skiffd {

class RequestLoop {
public:
    explicit RequestLoop(size_t maxThreads = 256);
    ~RequestLoop();

    // Registers with the driver and prints the process id. Answers 0, or 1
    // after printing "FSCtl failed - init: ..." when the driver refuses.
    int Register();
    // Serves requests until the driver is shut down (answers 0) or a call to
    // the driver fails (answers 1, the daemon's exit code). The calling
    // thread is the first to serve; Run waits for the others before it answers.
    int Run();

    // Serves one request held in the blocks and answers it to the driver.
    void ServeRequest(uint8_t* record, uint8_t* data);
    // The driver's word that a request's caller gave it up.
    void CancelRequest(uint32_t transaction);

    // Threads serving or waiting for requests now.
    size_t ThreadCount() const;
    // Test seam: makes the next thread starts fail, as when the system is out of threads.
    void FailThreadStartsForTest(bool fail) { failStarts_.store(fail); }

private:
    // One serving thread: takes, serves and answers requests until the end.
    void Serve();
    // Starts another serving thread when none is left waiting (caller holds mutex_).
    void AddThreadIfAllBusy();

    mutable std::mutex mutex_;  // guards the counts and the thread list
    std::vector<std::thread> threads_;
    size_t running_ = 1;   // serving threads, the one in Run included
    size_t waiting_ = 0;   // of those, the ones waiting in 0x9001
    size_t max_;
    std::atomic<bool> fatal_{false};  // a call to the driver failed: every thread ends
    std::atomic<bool> failStarts_{false};
    // The requests being served, by transaction, with their threads' tokens;
    // cancels that came before their request was entered (guarded by mutex_).
    std::map<uint32_t, class CancelToken*> serving_;
    std::deque<uint32_t> earlyCancels_;
    static constexpr size_t kEarlyCancels = 64;
};

// The hex dump of a record as bit 0x10 traces it, with user passwords hidden.
std::string DumpRecord(const uint8_t* record);

}  // namespace skiffd
