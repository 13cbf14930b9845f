#include "os2/fsd/WriteBehind.h"

#include <atomic>
#include <cstring>

namespace os2::fsd {
namespace {

std::atomic<int64_t> g_held{0};  // bytes of every handle's write-behind buffers

}  // namespace

WriteBehind::~WriteBehind() {
    pending_.reset();  // gives the rest up and waits for the copy being made
    Free();
}

int64_t WriteBehind::BytesHeld() { return g_held.load(); }

bool WriteBehind::Reserve(std::vector<uint8_t>& buffer, size_t size) {
    const size_t before = buffer.capacity();
    if (before >= size) return true;
    const int64_t more = int64_t(size - before);
    if (g_held.fetch_add(more) + more > kBudget) {
        g_held.fetch_sub(more);
        return false;
    }
    buffer.reserve(size);
    g_held.fetch_add(int64_t(buffer.capacity()) - int64_t(before) - more);
    return true;
}

void WriteBehind::Free() {
    g_held.fetch_sub(int64_t(staged_.capacity() + sending_.capacity()));
    std::vector<uint8_t>().swap(staged_);
    std::vector<uint8_t>().swap(sending_);
    stagedSize_ = sendingSize_ = 0;
}

bool WriteBehind::Stage(int64_t offset, const uint8_t* bytes, size_t size) {
    if (failure_ != NO_ERROR || size == 0) return false;
    if (stagedSize_ > 0 && offset != stagedAt_ + int64_t(stagedSize_)) return false;
    const size_t end = stagedSize_ + size;
    // A run is as large as the largest write; growth to that size at once.
    if (end > kLargestRun || !Reserve(staged_, stagedSize_ ? kLargestRun : size)) return false;
    staged_.resize(end);
    std::memcpy(staged_.data() + stagedSize_, bytes, size);
    if (stagedSize_ == 0) stagedAt_ = offset;
    stagedSize_ = end;
    return true;
}

void WriteBehind::StartStaged(const KernelRequests& requests, const OpenFile& file) {
    if (stagedSize_ == 0 || pending_ || failure_ != NO_ERROR) return;
    std::swap(staged_, sending_);
    sendingSize_ = stagedSize_;
    stagedSize_ = 0;
    pending_ = requests.StartWriteInOrder(file, sending_.data(), sendingSize_);
    if (!pending_) failure_ = ERROR_NOT_READY;  // the daemon is gone: the bytes are lost
}

APIRET WriteBehind::Settle(const KernelRequests& requests, OpenFile& file) {
    if (!pending_) return failure_;
    size_t written = 0;
    APIRET rc = requests.FinishWriteInOrder(*pending_, file, written);
    pending_.reset();
    // The program was told of every byte: fewer taken is a failure too.
    if (rc == NO_ERROR && written < sendingSize_) rc = ERROR_WRITE_FAULT;
    // An interrupted wait gave the rest up: those bytes are lost.
    if (rc == ERROR_INTERRUPT) rc = ERROR_WRITE_FAULT;
    if (rc != NO_ERROR && failure_ == NO_ERROR) failure_ = rc;
    sendingSize_ = 0;
    return failure_;
}

}  // namespace os2::fsd
