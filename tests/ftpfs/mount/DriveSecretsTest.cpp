// What a META drive's paths give away: the login of a sub-host stands in
// every path below it ("user=password@host"), and the trace log, readable
// only by its owner, never shows the password.
#include "tests/ftpfs/support/FtpTestServer.h"
#include "tests/ftpfs/mount/MountedDrive.h"
#include "ftpfs/trace/Trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace ftptest;

TEST(DriveSecrets, TracesOfAMetaDriveHideTheSubHostsPassword) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile("a.txt", "through the META drive");
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "*"})) << drive.Why();
    const std::string log = drive.Local("skiffd.log");
    skiffd::SetTraceToStdout(false);
    skiffd::SetTraceLevel(1);
    skiffd::SetTraceLog(log, "", 0);
    const std::string element = server->User() + "=" + server->Password() + "@127.0.0.1;" + std::to_string(server->Port());
    std::string listing;
    EXPECT_EQ(RunTool({"ls", "-l", drive.At(element)}, &listing), 0) << listing;
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    EXPECT_EQ(ReadFileText(drive.At(element + "/a.txt")), "through the META drive");
    skiffd::SetTraceLevel(0);
    skiffd::SetTraceLog("", "", 0);

    std::string text = ReadFileText(log);
    EXPECT_NE(text.find(server->User() + "=****@127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find(server->Password()), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
