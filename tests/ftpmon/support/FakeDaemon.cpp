#include "tests/ftpmon/support/FakeDaemon.h"
#include "os2/errors.h"
#include <gtest/gtest.h>

namespace cvtest {

FakeDaemon::FakeDaemon() {
    APIRET rc = DosCreateNPipe(skiffd::kIpcPipeName, &pipe_, NP_ACCESS_DUPLEX | NP_NOINHERIT,
                               NP_WAIT | NP_TYPE_MESSAGE | NP_READMODE_MESSAGE | 1, 65535, 65535, 0);
    EXPECT_EQ(rc, NO_ERROR) << "the fake daemon's pipe";
    if (rc == NO_ERROR) thread_ = std::thread([this] { Serve(); });
}

FakeDaemon::~FakeDaemon() {
    stopping_.store(true);
    if (pipe_) {
        DosDisConnectNPipe(pipe_);
        DosClose(pipe_);
    }
    if (thread_.joinable()) thread_.join();
}

void FakeDaemon::Serve() {
    if (DosConnectNPipe(pipe_) != NO_ERROR || stopping_.load()) return;
    connected_.store(true);
    std::vector<uint8_t> buffer(32767);
    for (;;) {
        ULONG got = 0;
        if (DosRead(pipe_, buffer.data(), ULONG(buffer.size()), &got) != NO_ERROR || got == 0) return;
        skiffd::IpcRequest request;
        if (!skiffd::DecodeIpcRequest(buffer.data(), got, request)) continue;
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
}

bool FakeDaemon::WaitForMonitor(std::chrono::milliseconds within) {
    auto end = std::chrono::steady_clock::now() + within;
    while (!connected_.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<skiffd::IpcRequest> FakeDaemon::WaitForRequests(size_t n, std::chrono::milliseconds within) {
    auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (requests_.size() >= n || std::chrono::steady_clock::now() > end) return requests_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FakeDaemon::Send(const std::string& message) {
    ULONG written = 0;
    EXPECT_EQ(DosWrite(pipe_, message.data(), ULONG(message.size()), &written), NO_ERROR);
}

void FakeDaemon::HangUp() { DosDisConnectNPipe(pipe_); }

std::string ColItem(USHORT registry, ULONG index, ULONG item) {
    return skiffd::EncodeGetColItem({}, registry, index, {registry, item});
}
std::string PropText(USHORT type, ULONG object, ULONG property, const std::string& text) {
    return skiffd::EncodePropText({type, object}, property, text);
}
std::string PropInt(USHORT type, ULONG object, ULONG property, LONG value) {
    return skiffd::EncodePropInt({type, object}, property, value);
}
std::string PropObject(USHORT type, ULONG object, ULONG property, USHORT valueType, ULONG value) {
    return skiffd::EncodePropObject({type, object}, property, {valueType, value});
}
std::string NewObject(USHORT type, ULONG object) { return skiffd::EncodeNewObject({type, object}); }
std::string DoneObject(USHORT type, ULONG object) { return skiffd::EncodeDoneObject({type, object}); }

}  // namespace cvtest
