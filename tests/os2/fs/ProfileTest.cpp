/*
 * Exercises the profile (INI) functions on real files: round trips, listing, damaged files,
 * built-in defaults, and writers that compete or are killed. The fixture points TW_CONFIG_DIR at a
 * fresh folder, and relative profile names as well as OS2.INI resolve there, so SetUp must run
 * before the first profile call. Small helpers turn the buffer-based answers into strings and name
 * lists. The tests with several processes fork, and the parent then judges what the children left
 * on disk.
 */
#include "tests/os2/fs/TempDir.h"
#include "os2/errors.h"
#include "os2/prf.h"
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own configuration folder.
struct ProfileTest : ::testing::Test {
    void SetUp() override { ::setenv("TW_CONFIG_DIR", config.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("TW_CONFIG_DIR"); }
    HINI Open(const std::string& name) { return PrfOpenProfile(0, name.c_str()); }
    std::string QueryString(HINI h, const char* app, const char* key) {
        char buf[512];
        ULONG n = PrfQueryProfileString(h, app, key, "<none>", buf, sizeof buf);
        return n ? std::string(buf) : "<fail>";
    }
    // The NUL-separated names of a list answer.
    std::vector<std::string> Names(HINI h, const char* app) {
        // Asks for the size first and then fetches exactly that much. A failing size query gives
        // an empty list, a failing fetch gives "<fail>".
        ULONG size = 0;
        if (!PrfQueryProfileSize(h, app, nullptr, &size)) return {};
        std::string buf(size, '\0');
        if (!PrfQueryProfileData(h, app, nullptr, buf.data(), &size)) return {"<fail>"};
        std::vector<std::string> names;
        // Each step skips one name and its NUL. An empty name marks the end of the list, and the
        // size check stops the walk if that mark is absent.
        for (size_t at = 0; at < buf.size() && buf[at]; at += names.back().size() + 1) names.emplace_back(&buf[at]);
        return names;
    }
    TempDir config;
};

TEST_F(ProfileTest, ValuesRoundTripAndEnumerate) {
    HINI h = Open("QUILLPAD.INI");
    ASSERT_NE(h, NULLHANDLE);
    // Opening alone already creates the file.
    EXPECT_TRUE(std::filesystem::exists(config / "QUILLPAD.INI"));
    // The zero bytes inside and at the end show that binary values are kept by length and not cut
    // at the first NUL.
    const unsigned char record[] = {1, 0, 2, 0, 0xFF, 0};
    ASSERT_TRUE(PrfWriteProfileData(h, "Quillpad", "Settings", record, sizeof record));
    ASSERT_TRUE(PrfWriteProfileString(h, "Quillpad", "Font", "Courier"));
    ASSERT_TRUE(PrfWriteProfileString(h, "Other", "Count", "42"));
    unsigned char buf[16];
    ULONG cb = sizeof buf;
    ASSERT_TRUE(PrfQueryProfileData(h, "Quillpad", "Settings", buf, &cb));
    EXPECT_EQ(cb, sizeof record);
    EXPECT_EQ(std::memcmp(buf, record, sizeof record), 0);
    cb = 3;
    EXPECT_FALSE(PrfQueryProfileData(h, "Quillpad", "Settings", buf, &cb));  // did not fit: not a success
    EXPECT_EQ(cb, 3u);
    EXPECT_EQ(QueryString(h, "Quillpad", "Font"), "Courier");
    EXPECT_EQ(QueryString(h, "Quillpad", "Missing"), "<none>");
    EXPECT_EQ(PrfQueryProfileInt(h, "Other", "Count", -1), 42);
    // "Courier" is not a number, so the default comes back.
    EXPECT_EQ(PrfQueryProfileInt(h, "Quillpad", "Font", -1), -1);
    // Names come in the order they were first written, not sorted.
    EXPECT_EQ(Names(h, nullptr), (std::vector<std::string>{"Quillpad", "Other"}));
    EXPECT_EQ(Names(h, "Quillpad"), (std::vector<std::string>{"Settings", "Font"}));
    // A string that is too long is cut, unlike binary data, which is refused: five bytes hold
    // "Cour" and the NUL, and the result counts both.
    char small[5];
    EXPECT_EQ(PrfQueryProfileString(h, "Quillpad", "Font", nullptr, small, sizeof small), 5u);
    EXPECT_STREQ(small, "Cour");

    ASSERT_TRUE(PrfWriteProfileData(h, "Quillpad", "Font", nullptr, 0));  // deletes the key
    EXPECT_EQ(Names(h, "Quillpad"), std::vector<std::string>{"Settings"});
    ASSERT_TRUE(PrfWriteProfileString(h, "Quillpad", nullptr, nullptr));  // deletes the application
    EXPECT_EQ(Names(h, nullptr), std::vector<std::string>{"Other"});
    ASSERT_TRUE(PrfCloseProfile(h));
    // The handle is dead after the first close, and the second close must say so.
    EXPECT_FALSE(PrfCloseProfile(h));
    EXPECT_EQ(os2::PrfLastError(), ERROR_INVALID_HANDLE);

    // A second open sees what the first wrote.
    h = Open(config / "QUILLPAD.INI");
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(PrfQueryProfileInt(h, "Other", "Count", -1), 42);
    PrfCloseProfile(h);
}

TEST_F(ProfileTest, DamagedAndForeignFilesAreRefusedClearly) {
    HINI h = Open("good.ini");
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "App", "Key", "a value long enough to matter"));
    PrfCloseProfile(h);
    // The bytes of a valid profile, from which the damaged copies below are made.
    std::string good = config.Read("good.ini");

    config.Write("foreign.ini", "[section]\nkey=value\n");
    EXPECT_EQ(Open("foreign.ini"), NULLHANDLE);
    EXPECT_EQ(os2::PrfLastError(), ERROR_BAD_FORMAT);
    EXPECT_NE(os2::PrfLastErrorText().find("is not a profile"), std::string::npos);
    EXPECT_EQ(config.Read("foreign.ini"), "[section]\nkey=value\n");  // left as it was

    // Every cut and every flipped byte is caught, never half read.
    for (size_t len = 0; len < good.size(); ++len) {
        config.Write("bad.ini", good.substr(0, len));
        if (len == 0) continue;  // an empty file reads as not a profile below
        EXPECT_EQ(Open("bad.ini"), NULLHANDLE) << len;
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // Flipping bits with a nonzero mask changes the byte whatever it was, so each copy really
        // differs from the good file in one place.
        bad[i] ^= 0x41;
        config.Write("bad.ini", bad);
        EXPECT_EQ(Open("bad.ini"), NULLHANDLE) << i;
        APIRET rc = os2::PrfLastError();
        EXPECT_TRUE(rc == ERROR_INVALID_DATA || rc == ERROR_BAD_FORMAT) << i << " " << rc;
    }
}

// Defaults are supplied when a key is read and are not stored. OS2.INI therefore appears only with
// the first write.
TEST_F(ProfileTest, UserProfileSuppliesNationalBrowserAndAssociationDefaults) {
    EXPECT_NE(QueryString(HINI_USERPROFILE, "PM_National", "iCountry"), "<none>");
    EXPECT_FALSE(std::filesystem::exists(config / "OS2.INI"));  // reading makes no file
    std::string iDate = QueryString(HINI_USERPROFILE, "PM_National", "iDate");
    EXPECT_TRUE(iDate == "0" || iDate == "1" || iDate == "2") << iDate;
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "PM_National", "sTime").size(), 1u);
    char browser[261];
    ULONG cb = sizeof browser;
    // The value is fetched as binary data but used as a string below, so it has to include its
    // NUL.
    ASSERT_TRUE(PrfQueryProfileData(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", browser, &cb));
    EXPECT_GT(std::strlen(browser), 0u);
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "PMWP_ASSOC_FILTER", "*.TXT"),
              QueryString(HINI_USERPROFILE, "PMWP_ASSOC_TYPE", "Plain Text"));
    // The user's own value wins over the default and is kept on disk.
    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "PM_National", "sDate", "-"));
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "PM_National", "sDate"), "-");
    EXPECT_TRUE(std::filesystem::exists(config / "OS2.INI"));
    // HINI_PROFILE reads the user profile, then the system one.
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "SysApp", "K", "sys"));
    EXPECT_EQ(QueryString(HINI_PROFILE, "SysApp", "K"), "sys");
    // The fallback belongs to HINI_PROFILE alone. A query on the user profile does not reach the
    // system one.
    EXPECT_EQ(QueryString(HINI_USERPROFILE, "SysApp", "K"), "<none>");
}

TEST_F(ProfileTest, WritesOfTwoProcessesMerge) {
    std::string path = config / "shared.ini";
    // The parent opens the profile before the children write and keeps this handle, so the counts
    // at the end also show that an open handle sees what other processes wrote.
    HINI h = Open(path);
    ASSERT_NE(h, NULLHANDLE);
    std::vector<pid_t> children;
    for (int c = 0; c < 2; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child opens its own handle and writes 30 keys under its own application name.
            // If one process wrote back a stale copy of the whole file, keys of the other would be
            // lost.
            HINI mine = PrfOpenProfile(0, path.c_str());
            bool ok = mine != NULLHANDLE;
            for (int i = 0; i < 30 && ok; ++i)
                ok = PrfWriteProfileString(mine, ("child" + std::to_string(c)).c_str(), std::to_string(i).c_str(), "v");
            // Leaves without running destructors or the rest of the test program, which belong to
            // the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Names(h, "child0").size(), 30u);
    EXPECT_EQ(Names(h, "child1").size(), 30u);
    PrfCloseProfile(h);
}

// A value whose every byte tells which write it came from.
std::string Payload(int i) { return std::to_string(i) + ":" + std::string(100 + (i * 37) % 3000, static_cast<char>('a' + i % 26)); }

TEST_F(ProfileTest, SurvivesKillDuringAWriteLoop) {
    std::string path = config / "loop.ini";
    // The rounds share one file, so a later writer starts from whatever the killed one left
    // behind.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            HINI h = PrfOpenProfile(0, path.c_str());
            for (int i = 0;; ++i) {
                // The child never stops by itself. A failed write ends it with an exit code, which
                // the parent tells apart from the kill through WIFSIGNALED.
                if (!PrfWriteProfileString(h, "Loop", "Value", Payload(i).c_str())) _exit(2);
                PrfWriteProfileString(h, "Loop", ("k" + std::to_string(i % 50)).c_str(), Payload(i).c_str());
            }
        }
        // Let the child get going, for a different time each round.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits only in the first round, as the file exists from then on. The sleep after it grows
        // from 5 to 33 ms, so the kill hits different moments.
        while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
        ::kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        HINI h = PrfOpenProfile(0, path.c_str());
        ASSERT_NE(h, NULLHANDLE) << os2::PrfLastErrorText();
        char buf[4096];
        ULONG n = PrfQueryProfileString(h, "Loop", "Value", "", buf, sizeof buf);
        std::string value(buf);
        // A length of 1 is just the NUL of the empty default: the writer was killed before its
        // first value was stored. Otherwise the number at the front tells which payload must be
        // there, byte for byte.
        if (n > 1) {
            int i = std::atoi(value.c_str());
            EXPECT_EQ(value, Payload(i)) << "round " << round;
        }
        PrfCloseProfile(h);
    }
    // No temporary file of a killed writer stays behind once the profile is opened again.
    for (auto& e : std::filesystem::directory_iterator(config.Path()))
        EXPECT_EQ(e.path().filename().string().find("loop.ini.new"), std::string::npos) << e.path();
}

// Four threads write through the same handle, each under its own application name, and each reads
// its key back at once.
TEST_F(ProfileTest, ThreadsShareOneProfile) {
    HINI h = Open("threads.ini");
    ASSERT_NE(h, NULLHANDLE);
    std::vector<std::thread> threads;
    // The threads only count failures, and the main thread checks the sum after joining them.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::string app = "T" + std::to_string(t);
            for (int i = 0; i < 25; ++i) {
                if (!PrfWriteProfileString(h, app.c_str(), std::to_string(i).c_str(), "x")) ++failures;
                char buf[8];
                // The answer is 2 because "x" is counted with its NUL.
                if (PrfQueryProfileString(h, app.c_str(), std::to_string(i).c_str(), nullptr, buf, sizeof buf) != 2)
                    ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(Names(h, ("T" + std::to_string(t)).c_str()).size(), 25u);
    PrfCloseProfile(h);
}

TEST_F(ProfileTest, BadCallsFailWithoutHarm) {
    EXPECT_EQ(PrfOpenProfile(0, nullptr), NULLHANDLE);
    // A missing folder is an error here and is not created.
    EXPECT_EQ(PrfOpenProfile(0, "/no/such/folder/x.ini"), NULLHANDLE);
    EXPECT_FALSE(PrfWriteProfileString(12345, "A", "B", "C"));
    EXPECT_EQ(os2::PrfLastError(), ERROR_INVALID_HANDLE);
    ULONG cb = 0;
    EXPECT_FALSE(PrfQueryProfileSize(HINI_USERPROFILE, "NoSuchApp", "NoKey", &cb));
    // A write needs an application name, so both null and an empty string are refused.
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, nullptr, "K", "V"));
    EXPECT_FALSE(PrfWriteProfileString(HINI_USERPROFILE, "", "K", "V"));
}

}  // namespace
