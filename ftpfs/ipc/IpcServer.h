// The daemon's pipe server: accepts monitors on "\PIPE\SKIFF\IPC", answers
// their requests (enumerate a registry, get a property, attach a host) and
// announces every object's creation, end and property changes to all.
//
// Lock order, never reversed: request mutex, then a registry's mutex, then
// the client table, then one client's queue. Announcements come with a
// registry mutex held and only queue messages, so no sender waits on a
// monitor; an enumeration queues its items while it holds the registry, so
// a monitor sees an object's creation before its listing and its end after.
#pragma once
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/ipc/IpcClient.h"
#include "ftpfs/protocol/IpcProtocol.h"
#include "ftpfs/threads/OneShotThreads.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skiffd {

class HostCon;

class IpcServer : public IpcAnnouncer {
public:
    // Attaches a host (device, attach parameter): 0, 15, 87 or 253.
    using AttachHandler = std::function<uint32_t(const std::string& device, const std::string& parameter)>;

    static constexpr int kMaxInstances = 18;
    static constexpr int kMaxClients = 20;
    static constexpr size_t kDefaultQueueBytes = 2 * 1024 * 1024;

    explicit IpcServer(std::string pipeName = kIpcPipeName, size_t maxQueuedBytes = kDefaultQueueBytes);
    ~IpcServer() override;  // Stop()

    void SetAttachHandler(AttachHandler handler);
    // Starts the listener and installs this server as the announcer.
    void Start();
    // Uninstalls the announcer, stops the listener and drops every monitor.
    void Stop();

    int ClientCount() const;

    // IpcAnnouncer.
    void NewObject(Item& item) override;
    void DoneObject(Item& item) override;
    void PropertyChanged(Item& item, int property, int64_t value) override;
    void PropertyChanged(Item& item, int property, std::string_view text) override;

private:
    struct PropertyValue {
        bool isText = false;
        int32_t number = 0;
        std::string text;
    };

    void ListenLoop();
    APIRET CreateInstance(HPIPE* pipe) const;
    void ServeClient(std::shared_ptr<IpcClient> client);
    void Serve(IpcClient& client, const IpcRequest& request, const uint8_t* data, size_t size);
    void Enumerate(IpcClient& client, const IpcRequest& request);
    void GetProperty(IpcClient& client, const IpcRequest& request);
    void GetHostProperty(IpcClient& client, HostCon& host, uint32_t property);
    void GetConnectionProperty(IpcClient& client, Item& connection, uint32_t property);
    void Attach(IpcClient& client, const IpcRequest& request, const uint8_t* data, size_t size);
    void Broadcast(const std::string& message);
    bool CachedProperty(uint32_t object, uint32_t property, PropertyValue& out) const;
    void RemoveClient(const std::shared_ptr<IpcClient>& client);

    std::string pipeName_;
    size_t maxQueuedBytes_;
    AttachHandler attach_;
    std::recursive_mutex requestMutex_;  // one request is served at a time
    mutable std::mutex tableMutex_;      // guards clients_
    std::vector<std::shared_ptr<IpcClient>> clients_;
    mutable std::mutex cacheMutex_;  // guards properties_
    std::map<uint32_t, std::map<uint32_t, PropertyValue>> properties_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> started_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepWake_;
    std::thread listener_;
    std::mutex listeningMutex_;  // guards listening_
    HPIPE listening_ = 0;        // the pipe the listener waits on for a monitor
    std::mutex threadsMutex_;  // guards threads_
    OneShotThreads threads_;   // one per monitor; those of monitors that left are joined at the next
};

}  // namespace skiffd
