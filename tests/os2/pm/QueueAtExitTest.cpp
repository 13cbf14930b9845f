// A message queue destroyed at process exit (from a static object's
// destructor, after the thread's own objects are gone) ends cleanly: the
// program's teardown answers and it exits with status 0.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(QueueAtExit, ADestroyedQueueAtProcessExitEndsCleanly) {
    FILE* out = popen(QUEUE_AT_EXIT_PATH " 2>&1", "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), out)) text.append(buffer.data(), n);
    int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("frame: made"), std::string::npos) << text;
    EXPECT_NE(text.find("queue destroyed: 1, terminated: 1"), std::string::npos) << text;
}

}  // namespace
