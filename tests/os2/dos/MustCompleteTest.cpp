#include "os2.h"
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The child enters a must-complete section, is sent SIGINT by the parent,
// proves it still runs, and is ended by the held signal when it leaves.
TEST(MustComplete, HoldsOffSigintUntilTheLastExit) {
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ULONG nesting = 0;
        DosEnterMustComplete(&nesting);
        DosEnterMustComplete(&nesting);
        char c = 'r';
        if (write(toParent[1], &c, 1) != 1) _exit(10);
        if (read(toChild[0], &c, 1) != 1) _exit(11);  // parent sent SIGINT before this byte
        DosExitMustComplete(&nesting);
        c = nesting == 1 ? 's' : 'x';                 // still alive inside the outer section
        if (write(toParent[1], &c, 1) != 1) _exit(12);
        DosExitMustComplete(&nesting);
        _exit(0);                                      // not reached: SIGINT ends us
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'r');
    ASSERT_EQ(kill(child, SIGINT), 0);
    c = 'g';
    ASSERT_EQ(write(toChild[1], &c, 1), 1);
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 's');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(MustComplete, ExitWithoutEnterIsRefused) {
    ULONG nesting = 5;
    EXPECT_EQ(DosExitMustComplete(&nesting), ERROR_ALREADY_RESET);
    EXPECT_EQ(nesting, 0u);
    EXPECT_EQ(DosEnterMustComplete(&nesting), NO_ERROR);
    EXPECT_EQ(nesting, 1u);
    EXPECT_EQ(DosExitMustComplete(&nesting), NO_ERROR);
    EXPECT_EQ(nesting, 0u);
}
