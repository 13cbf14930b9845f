/*
 * Turns the daemon's pipe messages into changes of the mirrors. OpenIpcPipe makes the mirror list,
 * opens the pipe and asks for the two enumerations; ReadIpcMessages then takes one message at a
 * time, has it decoded and passes it to ApplyPipeMessage, which creates, updates or releases a
 * mirror. CreateMirror writes its property requests to the same pipe, and the answers come back
 * through the same loop. The threads share the handle, the list and the shut-down flag through
 * State(). At the end ShutDownIpcPipe comes first, then the reader's end, then CloseIpcPipe.
 */
#include "ftpmon/PipeClient.h"
#include "ftpmon/ConnectionRecord.h"
#include "ftpmon/ErrorLog.h"
#include "ftpmon/HostRecord.h"
#include "ftpfs/protocol/IpcProtocol.h"
#include "ftpmon/MirrorList.h"
#include "ftpmon/ModuleState.h"
#include "ftpmon/PendingTexts.h"
#include "os2/doscalls.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/pmwin.h"
#include <cstdio>
#include <initializer_list>

namespace connview {

namespace {

constexpr size_t kReadBuffer = 4096;
constexpr uint32_t kHostProperties[] = {kHostParent, kHostUrl, kHostType, kHostIdle, kHostMade, kHostName};
constexpr uint32_t kConnectionProperties[] = {kConnHost,    kConnState, kConnError,   kConnReply,  kConnListing,
                                              kConnPosition, kConnPath, kConnBytes, kConnElapsed};

APIRET WriteRequest(HFILE pipe, const skiffd::IpcRequest& request) {
    std::string bytes = skiffd::EncodeIpcRequest(request);
    ULONG written = 0;
    return DosWrite(pipe, bytes.data(), ULONG(bytes.size()), &written);
}

template <size_t N> void AskProperties(HFILE pipe, USHORT type, ULONG object, const uint32_t (&properties)[N]) {
    for (uint32_t property : properties)
        WriteRequest(pipe, {0, skiffd::kReqGetProperty, type, object, property});  // a failure shows as a missing value
}

MirrorList* List() { return State().mirrorList.load(); }

void ApplyHostProperty(HostRecord& host, const PipeMessage& m) {
    switch (m.property) {
    case kHostUrl: host.SetUrl(m.text); break;
    case kHostName: host.SetName(m.text); break;
    case kHostParent:
        // An unknown id gives null, which the cast passes on, so the host keeps the parent it had.
        // A host named as its own parent is refused, as that would make a loop in the tree.
        if (auto* parent = dynamic_cast<ContainerRecord*>(List()->FindById(m.valueObject));
            parent && parent->ObjectType() == kTypeHost && parent != &host)
            host.SetParent(parent);
        break;
    case kHostType: host.SetHostType(m.number); break;
    case kHostMade: host.SetMadeCount(m.number); break;
    case kHostIdle: host.SetFreeCount(m.number); break;
    default: break;  // 2, the sub-hosts, and anything else
    }
}

void ApplyConnectionProperty(ConnectionRecord& connection, const PipeMessage& m) {
    // Set by the setters that report whether the status has to be rebuilt; the host and state
    // cases return before UpdateStatus.
    bool rebuild = false;
    switch (m.property) {
    case kConnHost:
        if (auto* host = dynamic_cast<ContainerRecord*>(List()->FindById(m.valueObject));
            host && host->ObjectType() == kTypeHost)
            connection.SetParent(host);
        return;
    case kConnState: connection.SetState(m.number); return;
    case kConnError: rebuild = connection.SetErrorCode(m.number); break;
    case kConnReply: rebuild = connection.SetReply(m.text); break;
    case kConnPath: rebuild = connection.SetPath(m.text); break;
    case kConnPosition: rebuild = connection.SetPosition(m.number); break;
    case kConnListing: rebuild = connection.SetListingKind(m.number); break;
    case kConnBytes: rebuild = connection.SetBytes(m.number); break;
    case kConnElapsed: rebuild = connection.SetElapsedMs(m.number); break;
    default: return;  // 5, 6 and anything else
    }
    if (rebuild) connection.UpdateStatus();
}

}  // namespace

ULONG OpenIpcPipe() {
    ModuleState& s = State();
    if (HWND frame = s.hwndFrame.load()) WinSetWindowText(frame, "Opening process pipe...");
    s.mirrorList.store(new MirrorList);
    HFILE pipe = 0;
    ULONG action = 0;
    // Opens an existing pipe only and never creates one, so the call fails while the daemon offers
    // none.
    APIRET rc = DosOpen(skiffd::kIpcPipeName, &pipe, &action, 0, FILE_NORMAL,
                        OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                        OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == NO_ERROR) {
        // Stored before the requests go out, so that after a failed write CloseIpcPipe still finds
        // the handle.
        s.hIPC.store(pipe);
        // Each read then holds exactly one of the daemon's messages.
        DosSetNPHState(pipe, NP_READMODE_MESSAGE);
        WriteRequest(pipe, {0, skiffd::kReqEnumerate, 0, 0, kTypeHost});
        rc = WriteRequest(pipe, {0, skiffd::kReqEnumerate, 0, 0, kTypeConnection});
    }
    if (rc == NO_ERROR) {
        if (HWND frame = s.hwndFrame.load()) WinSetWindowText(frame, "Opened process pipe...");
        return 0;
    }
    char line[128];
    std::snprintf(line, sizeof line, "DosOpen hwndFrame[%lX]  hIPC[%lX]  rc[%lu]", (unsigned long)s.hwndFrame.load(),
                  (unsigned long)s.hIPC.load(), (unsigned long)rc);
    LogError(line);
    return rc;
}

void ReadIpcMessages(HWND container, HAB hab) {
    ModuleState& s = State();
    const HFILE pipe = s.hIPC.load();
    if (!pipe) return;
    if (PendingTexts* pending = s.pendingTexts.load()) pending->SetTitle(kWindowTitle);
    uint8_t buffer[kReadBuffer];
    PipeMessage message;
    // Tested before each read, so a shut-down that falls between two messages ends the loop
    // without another DosRead.
    while (s.hIPC.load() && !s.pipeShutDown.load()) {
        ULONG got = 0;
        APIRET rc = DosRead(pipe, buffer, sizeof buffer, &got);
        // In message mode a message longer than the buffer arrives in pieces. One of 10000 bytes
        // takes three reads, of 4096, 4096 and 1808 bytes, and only the last returns NO_ERROR.
        // Stopping sooner would make the remainder look like a new message.
        if (rc == ERROR_MORE_DATA) {
            // Longer than any message of the daemon: skipped whole.
            while (rc == ERROR_MORE_DATA) rc = DosRead(pipe, buffer, sizeof buffer, &got);
            if (rc != NO_ERROR) break;
            continue;
        }
        if (rc != NO_ERROR || got == 0) break;
        if (DecodePipeMessage(buffer, got, &message)) ApplyPipeMessage(message, container, hab);
    }
}

void ApplyPipeMessage(const PipeMessage& m, HWND container, HAB hab) {
    MirrorList* list = List();
    if (!list) return;
    switch (m.kind) {
    case skiffd::kMesPropChanged: {
        MirrorItem* mirror = list->FindById(m.object);
        if (!mirror || mirror->ObjectType() != m.objectType) return;  // not yet made, or not what it claims
        // These static casts rely on the type test above: CreateMirror makes a HostRecord for
        // kTypeHost and a ConnectionRecord for kTypeConnection.
        if (m.objectType == kTypeHost) ApplyHostProperty(static_cast<HostRecord&>(*mirror), m);
        else if (m.objectType == kTypeConnection) ApplyConnectionProperty(static_cast<ConnectionRecord&>(*mirror), m);
        return;
    }
    case skiffd::kMesNewObject: CreateMirror(m.object, m.objectType, container, hab); return;
    case skiffd::kMesDoneObject:
        // The id and the type must both match before the reference is dropped; an end message for
        // an object without a mirror does nothing.
        if (MirrorItem* mirror = list->FindById(m.object); mirror && mirror->ObjectType() == m.objectType)
            mirror->Release();
        return;
    // OpenIpcPipe enumerates with object type 0 and the registry number as the property, so an
    // item of registry 1 counts only with value type 1.
    case skiffd::kMesGetColItem:
        // Only the daemon's own registries, whose number is the item's type.
        if (m.objectType == 0 && USHORT(m.property) == m.valueType)
            CreateMirror(m.valueObject, m.valueType, container, hab);
        return;
    default: return;  // the brackets of an answer, request done
    }
}

void CreateMirror(ULONG objectId, USHORT objectType, HWND container, HAB hab) {
    MirrorList* list = List();
    if (!list || objectId == 0) return;
    if (list->FindById(objectId)) return;  // listed and announced: one mirror
    const HFILE pipe = State().hIPC.load();
    if (objectType == kTypeHost) {
        // The answers cannot overtake the mirror: the thread that reads them is the one running
        // this call, so the record exists before the next DosRead.
        AskProperties(pipe, kTypeHost, objectId, kHostProperties);
        new HostRecord(objectId, container, nullptr);  // owned by the list until its end message
    } else if (objectType == kTypeConnection) {
        AskProperties(pipe, kTypeConnection, objectId, kConnectionProperties);
        new ConnectionRecord(objectId, hab, container, nullptr);
    }
}

void ShutDownIpcPipe() {
    ModuleState& s = State();
    // Only the first caller disconnects. The flag is set before that, so it is already visible
    // when the reader's DosRead fails.
    if (s.pipeShutDown.exchange(true)) return;
    if (HFILE pipe = s.hIPC.load()) DosDisConnectNPipe(pipe);
}

void CloseIpcPipe() {
    ModuleState& s = State();
    // Taking the handle out in one step means a second call finds 0 and closes nothing.
    if (HFILE pipe = s.hIPC.exchange(0)) DosClose(pipe);
}

}  // namespace connview
