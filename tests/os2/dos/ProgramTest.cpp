/*
 * Starts a helper program in the different ways the calls offer and checks what reached it. The
 * helper's output file and exit code are set through the environment block that the fixture
 * builds; its arguments are then read back from that file and compared. Further tests split
 * argument lines directly, search paths and environment variables, and repeat a start and a search
 * with drive-letter names.
 */
#include "tests/os2/dos/RuntimeDirFixture.h"
#include "os2.h"
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Programs : public RuntimeDirTest {
protected:
    std::string out() const { return dir_ + "/args"; }
    // Cuts the file at its zero bytes, so an empty argument is kept as an empty string. A file
    // that does not exist yet gives an empty list, which lets the session test poll with this
    // method.
    std::vector<std::string> DumpedArgs() const {
        std::ifstream in(out(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        size_t start = 0;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == '\0') { args.push_back(all.substr(start, i - start)); start = i + 1; }
        return args;
    }
    // Builds the form "NAME=value" zero, "NAME=value" zero, zero. The zeros are pushed one by one
    // because appending a C string would stop at them.
    std::string Env(const std::string& code = "0") const {
        std::string env = "ARGDUMP_OUT=" + out();
        env.push_back('\0');
        env += "ARGDUMP_CODE=" + code;
        env.push_back('\0');
        env.push_back('\0');
        return env;
    }
    // {"argdump", "x"} becomes "argdump", zero, "x", zero, zero: the program's name first, its
    // arguments after it, and an extra zero as the end of the block.
    static std::string ArgBlock(const std::vector<std::string>& parts) {
        std::string block;
        for (auto& p : parts) { block += p; block.push_back('\0'); }
        block.push_back('\0');
        return block;
    }
};

TEST_F(Programs, ArgumentWithBlanksAndQuotesArrivesUnchanged) {
    // Has blanks, quotes, a backslash before a quote and a backslash at the end, where it would
    // meet the closing quote.
    const std::string tricky = "say \"hi\" there \\\" end\\";
    std::string line = os2::QuoteArgument(tricky) + " plain " + os2::QuoteArgument("") + " 'single'";
    // After the name there is a single string, so it is split like a command line into four
    // arguments.
    std::string args = ArgBlock({"argdump", line});
    std::string env = Env("7");
    RESULTCODES res{};
    char failed[64] = "";
    ASSERT_EQ(DosExecPgm(failed, sizeof failed, EXEC_SYNC, args.c_str(), env.c_str(), &res, ARGDUMP), NO_ERROR);
    EXPECT_EQ(res.codeTerminate, ULONG(TC_EXIT));
    EXPECT_EQ(res.codeResult, 7u);
    EXPECT_EQ(DumpedArgs(), (std::vector<std::string>{tricky, "plain", "", "'single'"}));
}

TEST_F(Programs, SeveralStringsAreSeveralArguments) {
    // With several strings after the name, each is an argument as it stands: "a b" is not split
    // and the quote needs no escape.
    std::string args = ArgBlock({"argdump", "a b", "c\"d"});
    std::string env = Env();
    RESULTCODES res{};
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, args.c_str(), env.c_str(), &res, ARGDUMP), NO_ERROR);
    EXPECT_EQ(DumpedArgs(), (std::vector<std::string>{"a b", "c\"d"}));
}

TEST_F(Programs, SplitFollowsThePlatformRules) {
    // Backslashes are special just before a quote: one makes the quote literal, while two give one
    // backslash and let the quote open a quoted part. Elsewhere they stay, as in C:\dir\.
    struct Case { const char* line; std::vector<std::string> args; } cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"  ", {}},
        {"\"\"", {""}},
    };
    for (auto& c : cases) EXPECT_EQ(os2::SplitArgumentLine(c.line), c.args) << c.line;
}

TEST_F(Programs, AsyncResultIsCollectedByWaitChild) {
    std::string args = ArgBlock({"argdump", "x"});
    std::string env = Env("3");
    RESULTCODES res{};
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_ASYNCRESULT, args.c_str(), env.c_str(), &res, ARGDUMP), NO_ERROR);
    // For this kind of start the field holds the child's process id, not the reason for its end.
    PID child = res.codeTerminate;
    EXPECT_GT(child, 0u);
    RESULTCODES done{};
    PID ended = 0;
    ASSERT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_WAIT, &done, &ended, child), NO_ERROR);
    EXPECT_EQ(ended, child);
    EXPECT_EQ(done.codeResult, 3u);
    // The result was collected above, so no child is left to wait for.
    EXPECT_EQ(DosWaitChild(DCWA_PROCESS, DCWW_NOWAIT, &done, &ended, 0), ERROR_WAIT_NO_CHILDREN);
}

TEST_F(Programs, MissingProgramAndStrangers) {
    RESULTCODES res{};
    char failed[64] = "";
    std::string args = ArgBlock({"nothere"});
    EXPECT_EQ(DosExecPgm(failed, sizeof failed, EXEC_SYNC, args.c_str(), nullptr, &res, "NOTHERE.EXE"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(failed, "NOTHERE.EXE");
    // Process 1 was not started by this test, so it may not be ended from here.
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, 1), ERROR_NOT_DESCENDANT);
}

TEST_F(Programs, EnvironmentAndPathSearch) {
    setenv("TW_TEST_VALUE", "42", 1);
    PCSZ value = nullptr;
    ASSERT_EQ(DosScanEnv("TW_TEST_VALUE", &value), NO_ERROR);
    EXPECT_STREQ(value, "42");
    EXPECT_EQ(DosScanEnv("TW_TEST_NO_SUCH_VALUE", &value), ERROR_ENVVAR_NOT_FOUND);
    std::ofstream(dir_ + "/OSO001.MSG") << "x";
    // The first folder does not exist; the search has to pass over it and go on to the second.
    std::string list = "/nonexistent;" + dir_;
    setenv("TW_TEST_PATH", list.c_str(), 1);
    BYTE buf[512];
    ASSERT_EQ(DosSearchPath(SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS, "TW_TEST_PATH", "OSO001.MSG", buf, sizeof buf),
              NO_ERROR);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), dir_ + "/OSO001.MSG");
    EXPECT_EQ(DosSearchPath(SEARCH_PATH, list.c_str(), "MISSING.MSG", buf, sizeof buf), ERROR_FILE_NOT_FOUND);
    // Five bytes cannot hold the path that was found, so the call reports that instead of a
    // shortened path.
    EXPECT_EQ(DosSearchPath(SEARCH_PATH, list.c_str(), "OSO001.MSG", buf, 5), ERROR_BUFFER_OVERFLOW);
}

TEST_F(Programs, StartSessionSplitsItsInputs) {
    std::string inputs = "one \"two three\"";
    std::string env = Env();
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.PgmName = const_cast<PSZ>(ARGDUMP);
    sd.PgmInputs = reinterpret_cast<PBYTE>(inputs.data());
    sd.Environment = reinterpret_cast<PBYTE>(env.data());
    ULONG session = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &session, &pid), NO_ERROR);
    EXPECT_EQ(session, pid);
    // The child is reaped in the background; wait for its file.
    for (int i = 0; i < 3000 && DumpedArgs().size() < 2; ++i) DosSleep(10);
    // The loop above gives up after 3000 waits of 10 ms, about 30 seconds, so a lost child fails
    // here instead of hanging the test.
    EXPECT_EQ(DumpedArgs(), (std::vector<std::string>{"one", "two three"}));
}

}  // namespace

namespace {

// Turns /tmp/x into C:\tmp\x.
std::string DriveForm(const std::string& linuxPath) {
    std::string out = "C:" + linuxPath;
    for (char& c : out) if (c == '/') c = '\\';
    return out;
}

TEST_F(Programs, DriveFormNamesGoThroughTheDriveTable) {
    std::string args = ArgBlock({"argdump", "x"});
    std::string env = Env("5");
    RESULTCODES res{};
    std::string program = DriveForm(ARGDUMP);
    ASSERT_EQ(DosExecPgm(nullptr, 0, EXEC_SYNC, args.c_str(), env.c_str(), &res, program.c_str()), NO_ERROR);
    EXPECT_EQ(res.codeResult, 5u);
    std::ofstream(dir_ + "/HELP.TXT") << "x";
    std::string list = DriveForm(dir_);
    BYTE buf[512];
    ASSERT_EQ(DosSearchPath(SEARCH_PATH, list.c_str(), "HELP.TXT", buf, sizeof buf), NO_ERROR);
    // The result keeps the drive form of the list it was searched with; the earlier search with a
    // Linux path gave a Linux path.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf)), list + "\\HELP.TXT");
}

}  // namespace
