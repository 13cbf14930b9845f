// The daemon's end of a real "\PIPE\SKIFF\IPC" (message mode), scripted by
// a test: it takes one monitor, records the monitor's requests and sends
// whatever bytes the test gives it, valid messages or not.
#pragma once
#include "ftpfs/protocol/IpcProtocol.h"
#include "os2.h"
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cvtest {

class FakeDaemon {
public:
    FakeDaemon();   // creates the pipe instance and waits for a monitor on a thread
    ~FakeDaemon();  // hangs up and closes the pipe

    // True once a monitor has connected (within the time).
    bool WaitForMonitor(std::chrono::milliseconds within = std::chrono::seconds(20));
    // Waits until at least n requests have come; the requests so far.
    std::vector<skiffd::IpcRequest> WaitForRequests(size_t n, std::chrono::milliseconds within = std::chrono::seconds(20));
    // One message as it stands (any bytes).
    void Send(const std::string& message);
    // Drops the monitor: its reads fail.
    void HangUp();

private:
    void Serve();

    HPIPE pipe_ = 0;
    std::atomic<bool> connected_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  // guards requests_
    std::vector<skiffd::IpcRequest> requests_;
    std::thread thread_;
};

// Messages as the daemon sends them, and broken ones.
std::string ColItem(USHORT registry, ULONG index, ULONG item);
std::string PropText(USHORT type, ULONG object, ULONG property, const std::string& text);
std::string PropInt(USHORT type, ULONG object, ULONG property, LONG value);
std::string PropObject(USHORT type, ULONG object, ULONG property, USHORT valueType, ULONG value);
std::string NewObject(USHORT type, ULONG object);
std::string DoneObject(USHORT type, ULONG object);

}  // namespace cvtest
