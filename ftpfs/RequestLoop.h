// The daemon's request loop: registers with the kernel driver (DosFSCtl
// 0x9000 on the route "FTP"), takes one request after another (0x9001) and
// serves each on a worker, which answers it with 0x9002.
#pragma once
#include "WorkerPool.h"

#include <atomic>
#include <cstdint>

namespace skiffd {

class RequestLoop {
public:
    explicit RequestLoop(size_t maxWorkers = 256);

    // Registers with the driver and prints the process id. Answers 0, or 1
    // after printing "FSCtl failed - init: ..." when the driver refuses.
    int Register();
    // Serves requests until the driver is shut down (answers 0) or a call to
    // the driver fails (answers 1, the daemon's exit code). Waits for the
    // workers before it answers.
    int Run();

    // Serves one request held in the blocks (the worker's procedure).
    void ServeRequest(uint8_t* record, uint8_t* data);

    WorkerPool& Pool() { return pool_; }

private:
    WorkerPool pool_;
    std::atomic<bool> fatal_{false};  // set by a worker whose answer the driver refused
};

// The hex dump of a record as bit 0x10 traces it, with user passwords hidden.
std::string DumpRecord(const uint8_t* record);

}  // namespace skiffd
