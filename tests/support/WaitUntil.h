// Waiting on observable state in a test, with a time limit, in place of a
// sleep that hopes the other thread got there:
//   ASSERT_TRUE(WaitUntil([&] { return os2::ThreadBlocked(tid); }));
#pragma once
#include <chrono>
#include <thread>

namespace twtest {

// True as soon as condition() holds; false when it still does not after `limit`.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace twtest
