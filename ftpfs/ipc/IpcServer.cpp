/*
 * Serves monitors over a named pipe: it answers their requests and announces to all of them when
 * items appear, change or go. A listener thread takes on one monitor after another and gives each
 * its own reader thread, while replies and announcements leave through the client's queue.
 * Property changes are also cached, and queries about a connection's state are answered from that
 * cache. Requests run one at a time across all monitors, but announcements may fall between a
 * request's start and end messages. Stop ends the listener first and the readers after it.
 */
#include "ftpfs/ipc/IpcServer.h"

#include "ftpfs/attach/AttachParameter.h"
#include "ftpfs/ftp/FtpConnection.h"
#include "ftpfs/host/HostCon.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace skiffd {

namespace {

constexpr ULONG kPipeMode = NP_WAIT | NP_TYPE_MESSAGE | NP_READMODE_MESSAGE;
constexpr ULONG kPipeBuffer = 65535;
constexpr auto kRetryCreate = std::chrono::milliseconds(2000);
constexpr size_t kRequestHeader = 8;  // number, type, object type

// Compared with the argument that a monitor sends, so these values are part of the pipe protocol.
enum HostProperty : uint32_t {
    kHostUrl = 1, kHostSubHosts = 2, kHostName = 3, kHostParent = 4, kHostType = 5,
    kHostConnections = 6, kHostIdle = 7,
};
constexpr uint32_t kConnHost = 4;

IpcObject ObjectOf(const Item* item) {
    if (!item) return {};
    return {item->RegistryNumber(), item->Id()};
}

bool IsTextProperty(uint32_t property) { return property == kPropErrorText || property == kPropPath; }

}  // namespace

IpcServer::IpcServer(std::string pipeName, size_t maxQueuedBytes)
    : pipeName_(std::move(pipeName)), maxQueuedBytes_(maxQueuedBytes) {}

IpcServer::~IpcServer() { Stop(); }

void IpcServer::SetAttachHandler(AttachHandler handler) {
    // Serve holds the same mutex while it calls the handler, so the handler is not replaced in the
    // middle of an attach.
    std::lock_guard lock(requestMutex_);
    attach_ = std::move(handler);
}

void IpcServer::Start() {
    // Works once: a second call does nothing, even after Stop, since started_ stays set.
    if (started_.exchange(true)) return;
    CreateRegistries();
    SetIpcAnnouncer(this);
    listener_ = std::thread([this] { ListenLoop(); });
}

void IpcServer::Stop() {
    // Stop before Start leaves stopping_ clear, so a later Start still works; of several calls
    // after Start, one does the work.
    if (!started_.load() || stopping_.exchange(true)) return;
    SetIpcAnnouncer(nullptr);
    {
        // Taking the mutex for a moment makes sure that the listener is either already waiting or
        // has yet to test stopping_; otherwise the notification could fall between its test and
        // its wait and be lost.
        std::lock_guard lock(sleepMutex_);
    }
    sleepWake_.notify_all();
    // A listener waiting for a monitor ends when its pipe is closed. (Opening
    // the pipe by name to wake it would reach another daemon that has taken
    // the name over, again and again.)
    {
        std::lock_guard lock(listeningMutex_);
        if (listening_) DosClose(listening_);
        // The 0 tells ListenLoop that the handle is already closed, so it does not close it again.
        listening_ = 0;
    }
    if (listener_.joinable()) listener_.join();
    {
        std::lock_guard lock(tableMutex_);
        // The listener has ended, so no client is added after this pass. Disconnecting the pipes
        // ends the readers' blocked DosRead; the lock is released before they are joined because
        // RemoveClient needs it.
        for (auto& client : clients_) client->Drop();
    }
    OneShotThreads threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads = threads_.TakeAll();
    }
    threads.JoinAll();
}

int IpcServer::ClientCount() const {
    std::lock_guard lock(tableMutex_);
    return int(clients_.size());
}

APIRET IpcServer::CreateInstance(HPIPE* pipe) const {
    return DosCreateNPipe(pipeName_.c_str(), pipe, NP_ACCESS_DUPLEX | NP_NOINHERIT,
                          kPipeMode | IpcServer::kMaxInstances, kPipeBuffer, kPipeBuffer, 0);
}

void IpcServer::ListenLoop() {
    HPIPE next = 0;  // the instance made while the last monitor was taken on
    while (!stopping_.load()) {
        if (Tracing()) Trace("IPC: Awaiting for connection.\n");
        HPIPE pipe = std::exchange(next, 0);
        if (!pipe && CreateInstance(&pipe) != NO_ERROR) {
            std::unique_lock lock(sleepMutex_);
            // A failed creation is retried after 2 seconds, and Stop cuts the wait short.
            sleepWake_.wait_for(lock, kRetryCreate, [&] { return stopping_.load(); });
            continue;
        }
        {
            std::lock_guard lock(listeningMutex_);
            // Tested under the same mutex with which Stop closes listening_: either Stop sees this
            // pipe and closes it, or the loop sees stopping_ and closes it itself.
            if (stopping_.load()) {
                DosClose(pipe);
                break;
            }
            listening_ = pipe;
        }
        APIRET connected = DosConnectNPipe(pipe);
        {
            std::lock_guard lock(listeningMutex_);
            if (!listening_) break;  // Stop closed the pipe
            listening_ = 0;
        }
        if (connected != NO_ERROR || stopping_.load()) {
            DosDisConnectNPipe(pipe);
            DosClose(pipe);
            if (stopping_.load()) break;
            continue;
        }
        // The next instance exists before this monitor is served: a monitor
        // that leaves at once would otherwise close the pipe's last instance
        // and with it the name, and the next monitor to come would not find it.
        if (CreateInstance(&next) != NO_ERROR) next = 0;
        auto client = std::make_shared<IpcClient>(pipe, maxQueuedBytes_);
        {
            std::lock_guard lock(tableMutex_);
            if (int(clients_.size()) >= kMaxClients) {
                // This client is not in the table, so its destructor closes the pipe when this
                // turn of the loop ends.
                client->Drop();
                continue;
            }
            if (Tracing()) Trace("IPC: Connection established.\n");
            clients_.push_back(client);
        }
        bool started;
        {
            std::lock_guard lock(threadsMutex_);
            // The thread's copy of the pointer keeps the client and its pipe handle alive until
            // ServeClient returns, even after it has left the table.
            started = threads_.Start([this, client] { ServeClient(client); });
        }
        if (!started) {
            Trace("IPC: Cant start a thread for a monitor\n");
            RemoveClient(client);
        }
    }
    if (next) DosClose(next);
}

void IpcServer::ServeClient(std::shared_ptr<IpcClient> client) {
    std::vector<uint8_t> buffer(kIpcMaxRequest);
    APIRET rc = NO_ERROR;
    ULONG size = 0;
    for (;;) {
        size = 0;
        // A message larger than the buffer makes DosRead answer an error, so it ends the
        // connection instead of being served in part.
        rc = DosRead(client->Pipe(), buffer.data(), ULONG(buffer.size()), &size);
        if (rc != NO_ERROR || size == 0) break;
        IpcRequest request;
        if (size < kRequestHeader) break;
        request.number = int32_t(ReadLe32(buffer.data()));
        request.type = ReadLe16(buffer.data() + 4);
        request.objectType = ReadLe16(buffer.data() + 6);
        if (Tracing())
            Trace("IPC: Message received: reqnum=%i reqtype=%i otp=%i.\n", request.number, request.type,
                  request.objectType);
        if (request.type > kReqAttach || request.objectType > kIpcMaxObjectType) break;
        // Attach requests skip this decoding, because Attach takes its texts from the raw message.
        if (request.type != kReqAttach && !DecodeIpcRequest(buffer.data(), size, request)) break;
        Serve(*client, request, buffer.data(), size);
        if (client->Dropped()) break;
    }
    if (Tracing()) Trace("IPC: Connection broken rc=%i sz=%i\n", int(rc), int(size));
    RemoveClient(client);
}

void IpcServer::RemoveClient(const std::shared_ptr<IpcClient>& client) {
    // The caller still holds a reference, so taking the client out of the table does not run its
    // destructor, which joins the writer, under tableMutex_.
    client->Drop();
    std::lock_guard lock(tableMutex_);
    auto it = std::find(clients_.begin(), clients_.end(), client);
    if (it == clients_.end()) return;
    *it = clients_.back();  // the last entry takes its place
    clients_.pop_back();
}

void IpcServer::Serve(IpcClient& client, const IpcRequest& request, const uint8_t* data, size_t size) {
    // Held for the whole request, so a long attach delays the requests of the other monitors too.
    std::lock_guard lock(requestMutex_);
    // Start and end messages are sent even when the request yields nothing, so the monitor can
    // tell an empty answer from a pending one.
    client.Send(EncodeReqStart(request.number));
    switch (request.type) {
    case kReqEnumerate: Enumerate(client, request); break;
    case kReqGetProperty: GetProperty(client, request); break;
    case kReqAttach: Attach(client, request, data, size); break;
    default: break;
    }
    client.Send(EncodeReqEnd(request.number));
}

void IpcServer::Enumerate(IpcClient& client, const IpcRequest& request) {
    if (request.objectType == 0) {
        if (request.object != 0 || request.argument < 1 || request.argument > uint32_t(kRegistryCount)) return;
        List& registry = Registry(int(request.argument));
        // Keeps the count and the elements in step during the loop. Send only queues, so the
        // registry is not locked over a pipe write.
        std::lock_guard lock(registry.Mutex());
        int count = registry.GetCount();
        for (int i = 0; i < count; ++i) {
            Item* element = registry.ElementAt(i, false);
            if (Tracing())
                Trace("IPC: mesgetcolitem tosend=%i, obj=%08x, propid=%i, idx=%i, newobj=%08x\n",
                      int(client.Pipe()), 0u, int(request.argument), i, element ? element->Id() : 0u);
            client.Send(EncodeGetColItem({}, request.argument, uint32_t(i), ObjectOf(element)));
        }
        return;
    }
    // A META drive's sub-hosts (collection 2); other hosts list nothing.
    if (request.objectType != kTypeHostCon || request.argument != kHostSubHosts) return;
    ItemRef object(Item::LockById(request.object, kTypeHostCon));
    auto* host = dynamic_cast<HostCon*>(object.get());
    if (!host || host->Type() != kHostMeta) return;
    for (int i = 0;; ++i) {
        HostConPtr sub = host->LockSubHostAt(i);
        if (!sub) break;
        if (Tracing())
            Trace("IPC: mesgetcolitem tosend=%i, obj=%08x, propid=%i, idx=%i, newobj=%08x\n", int(client.Pipe()),
                  host->Id(), int(request.argument), i, sub->Id());
        client.Send(EncodeGetColItem(ObjectOf(host), request.argument, uint32_t(i), ObjectOf(sub.get())));
    }
}

void IpcServer::GetProperty(IpcClient& client, const IpcRequest& request) {
    if (request.objectType == 0) {
        if (request.object != 0 || request.argument < 1 || request.argument > uint32_t(kRegistryCount)) return;
        // A registry's property is answered with 0; its elements come from Enumerate.
        client.Send(EncodePropInt({}, request.argument, 0));
        return;
    }
    ItemRef object(Item::LockById(request.object, uint8_t(request.objectType)));
    if (!object) return;  // gone: the start and end messages only
    if (request.objectType == kTypeHostCon) {
        if (auto* host = dynamic_cast<HostCon*>(object.get())) GetHostProperty(client, *host, request.argument);
    }
    else if (request.objectType == kTypeFtpConnection)
        GetConnectionProperty(client, *object.get(), request.argument);
}

void IpcServer::GetHostProperty(IpcClient& client, HostCon& host, uint32_t property) {
    IpcObject self = ObjectOf(&host);
    switch (property) {
    case kHostUrl:
        if (host.Type() == kHostMeta)
            client.Send(EncodePropText(self, property, "Meta drive"));
        else  // the password itself never leaves the daemon
            client.Send(EncodePropText(
                self, property, HostUrl(host.User(), host.HasPassword(), host.HostName(), host.Port(), host.StartDirectory())));
        break;
    case kHostSubHosts: client.Send(EncodePropNone(self, property)); break;
    case kHostName: client.Send(EncodePropText(self, property, host.Name())); break;
    case kHostParent: {
        // No parent id and a parent that is gone both yield an empty reference.
        ItemRef parent(host.ParentId() ? Item::LockById(host.ParentId(), kTypeHostCon) : nullptr);
        client.Send(EncodePropObject(self, property, ObjectOf(parent.get())));
        break;
    }
    case kHostType: client.Send(EncodePropInt(self, property, host.Type())); break;
    case kHostConnections: client.Send(EncodePropInt(self, property, host.ConnectionsMade())); break;
    case kHostIdle: {
        // The last announced count is the pool's own report of it.
        PropertyValue cached;
        bool known = CachedProperty(host.Id(), property, cached);
        client.Send(EncodePropInt(self, property, known ? cached.number : host.IdleCount()));
        break;
    }
    default: break;
    }
}

void IpcServer::GetConnectionProperty(IpcClient& client, Item& item, uint32_t property) {
    // Valid only because GetProperty calls this for items locked as kTypeFtpConnection.
    auto& connection = static_cast<FtpConnection&>(item);
    IpcObject self = ObjectOf(&item);
    if (property == kConnHost) {
        client.Send(EncodePropObject(self, property, ObjectOf(connection.Host())));
        return;
    }
    if (property < kPropState || property > kPropMillis) return;
    // The last announced value: the connection's own fields belong to its worker.
    PropertyValue cached;
    // A property not yet announced is answered with an empty text or 0.
    bool known = CachedProperty(item.Id(), property, cached);
    if (IsTextProperty(property))
        client.Send(EncodePropText(self, property, known ? cached.text : std::string()));
    else
        client.Send(EncodePropInt(self, property, known ? cached.number : 0));
}

void IpcServer::Attach(IpcClient& client, const IpcRequest& request, const uint8_t* data, size_t size) {
    if (request.objectType != kTypeHostCon) {
        Trace("IPC: Unknown object type %i\n", int(request.objectType));
        client.Send(EncodeReqDone(1));
        return;
    }
    std::string device, parameter;
    uint32_t rc;
    if (!DecodeAttachTexts(data, size, device, parameter)) {
        rc = 87;  // the texts run past the message
    } else {
        Trace("IPC: Creating hostcon: %s %s\n", device.c_str(), MaskedAttachParameter(parameter).c_str());
        rc = attach_ ? attach_(device, parameter) : 1;
    }
    if (Tracing()) Trace("IPC: mesreqdone tosend=%i, rc=%i\n", int(client.Pipe()), int(rc));
    client.Send(EncodeReqDone(int32_t(rc)));
}

void IpcServer::Broadcast(const std::string& message) {
    std::lock_guard lock(tableMutex_);
    // Send may drop a client but does not remove it from clients_; its reader does that later
    // through RemoveClient, so the vector does not change during this loop.
    for (auto& client : clients_) client->Send(message);
}

bool IpcServer::CachedProperty(uint32_t object, uint32_t property, PropertyValue& out) const {
    std::lock_guard lock(cacheMutex_);
    auto it = properties_.find(object);
    if (it == properties_.end()) return false;
    auto p = it->second.find(property);
    if (p == it->second.end()) return false;
    // Copied under the lock, because an announcement may change or erase the entry as soon as the
    // lock is released.
    out = p->second;
    return true;
}

void IpcServer::NewObject(Item& item) {
    if (Tracing()) Trace("IPC: mesnewobject tosend=0, obj=%08x\n", item.Id());
    Broadcast(EncodeNewObject(ObjectOf(&item)));
}

void IpcServer::DoneObject(Item& item) {
    if (Tracing()) Trace("IPC: mesdoneobject tosend=0, obj=%08x\n", item.Id());
    {
        std::lock_guard lock(cacheMutex_);
        // Without this, the values of items that are gone would pile up in the cache.
        properties_.erase(item.Id());
    }
    Broadcast(EncodeDoneObject(ObjectOf(&item)));
}

void IpcServer::PropertyChanged(Item& item, int property, int64_t value) {
    // The message carries 32 bits: 3000000000 is sent as 2147483647 instead of wrapping to a
    // negative number.
    auto number = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    if (Tracing())
        Trace("IPC: mespropchanged tosend=0, obj=%08x, propid=%i, newval=%i\n", item.Id(), property, int(number));
    {
        std::lock_guard lock(cacheMutex_);
        // Stored before the broadcast, so a monitor that asks as soon as it hears of the change
        // does not get the older value.
        PropertyValue& v = properties_[item.Id()][uint32_t(property)];
        v.isText = false;
        v.number = number;
    }
    Broadcast(EncodePropInt(ObjectOf(&item), uint32_t(property), number));
}

void IpcServer::PropertyChanged(Item& item, int property, std::string_view text) {
    if (Tracing())
        Trace("IPC: mespropchanged tosend=0, obj=%08x, propid=%i, newval=%.*s\n", item.Id(), property,
              int(std::min<size_t>(text.size(), kIpcTextSize)), text.data());
    {
        std::lock_guard lock(cacheMutex_);
        PropertyValue& v = properties_[item.Id()][uint32_t(property)];
        v.isText = true;
        // The cache keeps at most kIpcTextSize bytes, while the encoder below gets the whole text.
        v.text = std::string(text.substr(0, kIpcTextSize));
    }
    Broadcast(EncodePropText(ObjectOf(&item), uint32_t(property), text));
}

}  // namespace skiffd
