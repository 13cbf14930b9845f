// A drive of a server that misbehaves on purpose: what it sends must never
// take the daemon's memory, change a name into another, or lose a file.
#include "DirCache.h"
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

}  // namespace
