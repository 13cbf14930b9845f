// A drive of a server that misbehaves on purpose: what it sends must never
// take the daemon's memory, change a name into another, or lose a file.
#include "DirCache.h"
#include "FtpTestServer.h"
#include "HostileFtpServers.h"
#include "MountedDrive.h"
#include "Registries.h"

#include <gtest/gtest.h>

namespace {

using namespace ftptest;

// Bytes held by the listings the daemon keeps now.
size_t ListingBytesHeld() {
    size_t bytes = 0;
    skiffd::List& registry = skiffd::Registry(skiffd::kTypeDirCache);
    for (int i = 0; i < registry.GetCount(); ++i) {
        if (skiffd::Item* item = registry.LockElementAt(i)) {
            bytes += static_cast<skiffd::DirCache*>(item)->size();
            item->Unlock();
        }
    }
    return bytes;
}

TEST(HostileServers, AnEndlessListingIsNotTakenAndHoldsNoMemory) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    MemoryFtpServer server;
    server.endlessList = true;
    skiffd::DirCache::SetMaxListing(size_t(1) << 20);
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", "-o", "T=2", server.HostPart()}));
    const std::string out = drive.Local("ls.out");
    EXPECT_EQ(WaitToolWithin(StartTool({"ls", drive.At("")}, out), 60000), 2) << ReadFileText(out);
    EXPECT_NE(ReadFileText(out).find("Input/output error"), std::string::npos) << ReadFileText(out);
    EXPECT_LT(ListingBytesHeld(), size_t(1) << 20);
    skiffd::DirCache::SetMaxListing(size_t(64) << 20);
}

// Names keep every byte: a leading blank is part of the name, on a real
// server as well; and a name the drive cannot show exactly is not shown.
TEST(HostileServers, NamesKeepEveryByteOrAreNotShown) {
    if (std::string why = FuseMissing(); !why.empty()) GTEST_SKIP() << why;
    auto server = FtpTestServer::Start(ServerKind::PyFtpd);
    if (!server) GTEST_SKIP() << FtpTestServer::LastError();
    server->WriteFile(" lead.txt", "blank first");
    {
        MountedDrive drive;
        ASSERT_TRUE(drive.Attach({"-o", "PA", "127.0.0.1:" + std::to_string(server->Port()) + ";" + server->User() +
                                                  ";" + server->Password()}));
        std::string listing;
        ASSERT_EQ(RunTool({"ls", "-1", drive.At("")}, &listing), 0) << listing;
        EXPECT_NE(listing.find(" lead.txt\n"), std::string::npos) << listing;
        EXPECT_EQ(ReadFileText(drive.At(" lead.txt")), "blank first");
        WriteFileText(drive.At("lead.txt"), "another file");
        EXPECT_EQ(server->ReadFile(" lead.txt"), "blank first");
        EXPECT_EQ(server->ReadFile("lead.txt"), "another file");
    }
    MemoryFtpServer hostile;
    hostile.Put("cr", "not the file that was listed");
    hostile.rawListing = "-rw-r--r-- 1 u g 5 Jan 01 12:00 cr\rname.txt\r\n-rw-r--r-- 1 u g 2 Jan 01 12:00 ok.txt\r\n";
    MountedDrive drive;
    ASSERT_TRUE(drive.Attach({"-o", "PA", hostile.HostPart()}));
    std::string listing;
    ASSERT_EQ(RunTool({"ls", "-1", drive.At("")}, &listing), 0) << listing;
    EXPECT_EQ(listing, "ok.txt\n");
    std::string error;
    EXPECT_NE(RunTool({"cat", drive.At("cr")}, &error), 0);
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
