/*
 * Keeps the open files and directories by handle number and tracks writers on their way to
 * closing. TakeFile removes a handle and notes its node if writable; the caller closes it and then
 * calls CloseEnded, which wakes those in WaitForClosingWriters. Handles are shared, so one found
 * here outlives its removal from the table.
 */
#include "os2/fsd/OpenHandles.h"

#include <chrono>
namespace os2::fsd {

// Files and directories draw on one counter starting at 1, so a number is never in both maps and 0
// is never a handle.
uint64_t OpenHandles::AddFile(std::shared_ptr<FileHandle> handle) {
    std::lock_guard lock(mutex_);
    files_.emplace(next_, std::move(handle));
    return next_++;
}

uint64_t OpenHandles::AddDir(std::shared_ptr<DirHandle> handle) {
    std::lock_guard lock(mutex_);
    dirs_.emplace(next_, std::move(handle));
    return next_++;
}

std::shared_ptr<FileHandle> OpenHandles::File(uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(id);
    return it == files_.end() ? nullptr : it->second;
}

std::shared_ptr<DirHandle> OpenHandles::Dir(uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = dirs_.find(id);
    return it == dirs_.end() ? nullptr : it->second;
}

std::shared_ptr<FileHandle> OpenHandles::FileOfNode(NodeId node) const {
    std::lock_guard lock(mutex_);
    for (auto& [id, handle] : files_)
        if (handle->node == node) return handle;
    return nullptr;
}

std::shared_ptr<FileHandle> OpenHandles::TakeFile(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = files_.find(id);
    if (it == files_.end()) return nullptr;
    auto handle = std::move(it->second);
    files_.erase(it);
    // Noted under the same lock that takes the handle out, so a waiter sees no gap between the two
    // states.
    if (handle->Writable()) closing_.insert(handle->node);
    if (files_.empty()) filesGone_.notify_all();
    return handle;
}

void OpenHandles::CloseEnded(const FileHandle& handle) {
    std::lock_guard lock(mutex_);
    // Erases one entry by iterator; erasing by node would also drop other writers of it that are
    // still closing.
    if (auto it = closing_.find(handle.node); handle.Writable() && it != closing_.end()) closing_.erase(it);
    ++closesEnded_;
    closeEnded_.notify_all();
}

uint64_t OpenHandles::ClosesEnded() const {
    std::lock_guard lock(mutex_);
    return closesEnded_;
}

bool OpenHandles::WaitForClosingWriters(NodeId node, uint64_t since, int timeoutMs) {
    std::unique_lock lock(mutex_);
    auto closing = [&] {
        if (closing_.count(node)) return true;
        for (auto& [id, handle] : files_)
            if (handle->node == node && handle->Writable() && handle->flushed) return true;
        return false;
    };
    // Checked first: if `since` was 4 and the count is now 5, the writer may already be gone from
    // both places searched below.
    if (closesEnded_ != since) return true;
    if (!closing()) return false;
    // The mutex is released while waiting, so CloseEnded can get in; false means a writer was
    // still closing when time ran out.
    return closeEnded_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !closing(); });
}

void OpenHandles::RemoveDir(uint64_t id) {
    std::lock_guard lock(mutex_);
    dirs_.erase(id);
}

std::vector<std::shared_ptr<FileHandle>> OpenHandles::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<FileHandle>> open;
    // Moving leaves null pointers in the map, so it is cleared before the lock goes.
    for (auto& [id, handle] : files_) open.push_back(std::move(handle));
    files_.clear();
    dirs_.clear();
    filesGone_.notify_all();
    return open;
}

std::vector<std::shared_ptr<FileHandle>> OpenHandles::Files() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<FileHandle>> open;
    for (auto& [id, handle] : files_) open.push_back(handle);
    return open;
}

bool OpenHandles::WaitForNoFiles(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Answers at once when the table is already empty.
    return filesGone_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return files_.empty(); });
}

}  // namespace os2::fsd
