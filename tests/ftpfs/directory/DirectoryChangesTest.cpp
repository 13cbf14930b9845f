/*
 * Runs the remote delete, make, remove, move and copy operations against scripted connections and
 * compares result codes, the exact command log and the dropped listings. Each test adjusts a
 * Fixture's Server, which the host asks for the reply to each command. Log lines start with a
 * connection's number, given in the order of taking, so they also show which end of a transfer
 * sent what.
 */
#include "ftpfs/directory/DirectoryChanges.h"

#include "tests/ftpfs/directory/ScriptedHost.h"

#include <gtest/gtest.h>

#include <map>

using namespace skiffd;

namespace {

using Log = std::vector<std::string>;

// A server that accepts everything; replies read after a 1xx come from
// `finals` by connection (226 unless set).
struct Server {
    std::map<std::string, int> codes;  // command verb -> code
    std::map<int, int> finals;
    int Answer(int number, const std::string& command) {
        if (command.empty()) return finals.count(number) ? finals[number] : 226;
        std::string verb = command.substr(0, command.find(' '));
        if (codes.count(verb)) return codes[verb];
        if (verb == "PASV") return 227;
        if (verb == "RETR" || verb == "STOR" || verb == "APPE") return 150;
        if (verb == "RNFR") return 350;
        if (verb == "CWD" || verb == "DELE" || verb == "RNTO" || verb == "RMD") return 250;
        if (verb == "MKD") return 257;
        return 200;
    }
};

struct Fixture {
    Server server;
    // The script looks at server on each call, so a test can still change codes or finals after
    // the host has been built.
    ScriptedHost host{[this](int n, const std::string& c) { return server.Answer(n, c); }};
};

TEST(DirectoryChanges, SimpleChangesDropTheParentListing) {
    struct {
        uint32_t (*op)(DirectoryHost&, const std::string&);
        const char* command;
    } cases[] = {{DeleteRemoteFile, "DELE /a/f"}, {MakeRemoteDirectory, "MKD /a/f"}, {RemoveRemoteDirectory, "RMD /a/f"}};
    for (auto& c : cases) {
        // A fresh host per case starts the log empty and the connection numbers at 1 again.
        Fixture f;
        EXPECT_EQ(c.op(f.host, "/a/f"), 0u);
        EXPECT_EQ(f.host.Log(), (Log{std::string("1: ") + c.command}));
        EXPECT_EQ(f.host.invalidated, (Log{"/a/"}));
        EXPECT_EQ(f.host.taken, f.host.returned);
    }
}

TEST(DirectoryChanges, RefusedNoConnectionAndBadNames) {
    Fixture refused;
    refused.server.codes["DELE"] = 550;
    // A refusal by the server becomes 5, and the cached listing stays because nothing changed.
    EXPECT_EQ(DeleteRemoteFile(refused.host, "/f"), 5u);
    EXPECT_TRUE(refused.host.invalidated.empty());

    Fixture none;
    none.host.maxConnections = 0;
    EXPECT_EQ(MakeRemoteDirectory(none.host, "/d"), 21u);

    // A CR LF inside a name would end the command line and start a second command, here DELE /b.
    // Names with control characters therefore give 123 before any command is sent, whichever
    // argument they are in.
    for (const char* bad : {"/a\r\nDELE /b", "/a\nb", "/tab\there", "/del\x7f"}) {
        Fixture f;
        EXPECT_EQ(DeleteRemoteFile(f.host, bad), 123u);
        EXPECT_EQ(MoveRemote(f.host, bad, "/x"), 123u);
        EXPECT_EQ(MoveRemote(f.host, "/x", bad), 123u);
        EXPECT_EQ(CopyRemote(f.host, bad, f.host, "/x", 1), 123u);
        EXPECT_TRUE(f.host.Log().empty());
    }
}

TEST(DirectoryChanges, RenameInTheRootChangesToTheRootFirst) {
    Fixture f;
    EXPECT_EQ(MoveRemote(f.host, "/old.txt", "/new.txt"), 0u);
    EXPECT_EQ(f.host.Log(), (Log{"1: CWD /", "1: RNFR old.txt", "1: RNTO new.txt"}));
    // The parents of source and target are dropped separately, so a rename within one directory
    // shows the same key twice.
    EXPECT_EQ(f.host.invalidated, (Log{"/", "/"}));
}

TEST(DirectoryChanges, RenameInADirectory) {
    Fixture f;
    EXPECT_EQ(MoveRemote(f.host, "/pub/a", "/pub/b"), 0u);
    EXPECT_EQ(f.host.Log(), (Log{"1: CWD /pub", "1: RNFR a", "1: RNTO b"}));
}

TEST(DirectoryChanges, ParentsThatDifferInCaseAreTwoDirectories) {
    Fixture f;
    MoveRemote(f.host, "/Pub/a", "/pub/b");
    ASSERT_FALSE(f.host.Log().empty());
    EXPECT_EQ(f.host.Log().front(), "1: TYPE I");  // a server-side copy, not a rename in "/pub"
}

TEST(DirectoryChanges, RenameRefusedAnswersAccessDenied) {
    Fixture f;
    f.server.codes["RNFR"] = 550;
    EXPECT_EQ(MoveRemote(f.host, "/d/a", "/d/b"), 5u);
    EXPECT_EQ(f.host.Log(), (Log{"1: CWD /d", "1: RNFR a"}));
    EXPECT_TRUE(f.host.invalidated.empty());
}

TEST(DirectoryChanges, MoveAcrossDirectoriesCopiesServerSideThenDeletes) {
    Fixture f;
    EXPECT_EQ(MoveRemote(f.host, "/a/bc", "/a/b/c"), 0u);  // a common prefix is not the same directory
    // Connection 1 is the target's end and 2 the source's. The target listens after PASV, its
    // address goes to the source's end as PORT, and the data flows directly between the two. The
    // empty commands read both final replies, and only after these is the source deleted.
    EXPECT_EQ(f.host.Log(), (Log{"1: TYPE I", "2: TYPE I", "1: PASV", "1: STOR /a/b/c", "2: PORT 127,0,0,1,4,1",
                                 "2: RETR /a/bc", "1: ", "2: ", "1: DELE /a/bc"}));
    EXPECT_EQ(f.host.invalidated, (Log{"/a/b/", "/a/"}));
    EXPECT_EQ(f.host.taken, 2);
    EXPECT_EQ(f.host.returned, 2);
}

TEST(DirectoryChanges, MoveKeepsTheSourceWhenTheRetrieveBrokeOff) {
    Fixture f;
    // Connection 1 still ends with 226, since a data connection that breaks off can look like a
    // normal end of file to the receiver. The source may only be deleted when both final replies
    // are good.
    f.server.finals[2] = 426;  // the sending server aborted the transfer
    EXPECT_EQ(MoveRemote(f.host, "/a/f", "/b/f"), 5u);
    for (const auto& line : f.host.Log()) EXPECT_EQ(line.find("DELE"), std::string::npos) << line;
}

TEST(DirectoryChanges, MoveKeepsTheSourceWhenTheStoreFailed) {
    Fixture f;
    f.server.finals[1] = 552;
    EXPECT_EQ(MoveRemote(f.host, "/a/f", "/b/f"), 5u);
    for (const auto& line : f.host.Log()) EXPECT_EQ(line.find("DELE"), std::string::npos) << line;
}

TEST(DirectoryChanges, RefusedStoreAbortsTheRetrieve) {
    Fixture f;
    // The refusal does not keep PORT and RETR from being sent, because the reply to STOR is read
    // later. Connection 2 then has a running transfer to abort and a final reply to read.
    f.server.codes["STOR"] = 553;
    EXPECT_EQ(MoveRemote(f.host, "/a/f", "/b/f"), 5u);
    EXPECT_EQ(f.host.Log(), (Log{"1: TYPE I", "2: TYPE I", "1: PASV", "1: STOR /b/f", "2: PORT 127,0,0,1,4,1", "2: RETR /a/f",
                                 "2: ABOR", "2: "}));
}

TEST(DirectoryChanges, RefusedRetrieveAbortsTheWaitingStore) {
    Fixture f;
    f.server.codes["RETR"] = 550;
    EXPECT_EQ(MoveRemote(f.host, "/a/f", "/b/f"), 5u);
    // The store on connection 1 would wait for data that never comes, so it is the one that gets
    // ABOR.
    EXPECT_EQ(f.host.Log(), (Log{"1: TYPE I", "2: TYPE I", "1: PASV", "1: STOR /b/f", "2: PORT 127,0,0,1,4,1",
                                 "2: RETR /a/f", "1: ABOR"}));
}

TEST(DirectoryChanges, MoveWithOneConnectionOnlyFails) {
    Fixture f;
    f.host.maxConnections = 1;
    EXPECT_EQ(MoveRemote(f.host, "/a/f", "/b/f"), 5u);
    EXPECT_TRUE(f.host.Log().empty());
}

TEST(DirectoryChanges, CopyStoresOrAppends) {
    Fixture store;
    EXPECT_EQ(CopyRemote(store.host, "/a/f", store.host, "/b/g", kCopyReplace), 0u);
    // A copy takes the source's connection first, so the numbers are the reverse of a move: 1
    // retrieves and 2 stores.
    EXPECT_EQ(store.host.Log(), (Log{"2: TYPE I", "1: TYPE I", "2: PASV", "2: STOR /b/g", "1: PORT 127,0,0,1,4,1", "1: RETR /a/f",
                                 "2: ", "1: "}));
    EXPECT_EQ(store.host.invalidated, (Log{"/b/"}));

    Fixture append;
    EXPECT_EQ(CopyRemote(append.host, "/a/f", append.host, "/b/g", kCopyAppend), 0u);
    EXPECT_EQ(append.host.Log()[3], "2: APPE /b/g");
}

TEST(DirectoryChanges, CopyOverAnExistingTargetNeedsTheReplaceFlag) {
    Fixture f;
    // Without the replace flag the target's name is looked up in its parent's listing. "g" is
    // found and gives 5 with no command sent, while "new" is not found and is copied.
    f.host.listings.SetListing("/b/", "-rw-r--r-- 1 a b 3 Jan 1 2000 g\r\n");
    EXPECT_EQ(CopyRemote(f.host, "/a/f", f.host, "/b/g", 0), 5u);
    EXPECT_TRUE(f.host.Log().empty());
    EXPECT_EQ(CopyRemote(f.host, "/a/f", f.host, "/b/new", 0), 0u);
}

TEST(DirectoryChanges, CopyFallsBackWhenPassiveModeIsRefusedOrOdd) {
    Fixture refused;
    refused.server.codes["PASV"] = 502;
    // 266 means that no copy from server to server could be set up, as opposed to 5 for one that
    // was started and failed.
    EXPECT_EQ(CopyRemote(refused.host, "/a/f", refused.host, "/b/g", 1), 266u);

    Fixture none;
    none.host.maxConnections = 1;
    EXPECT_EQ(CopyRemote(none.host, "/a/f", none.host, "/b/g", 1), 266u);
}

TEST(DirectoryChanges, CopyFailsWhenEitherEndFails) {
    Fixture f;
    f.server.finals[1] = 426;
    EXPECT_EQ(CopyRemote(f.host, "/a/f", f.host, "/b/g", 1), 5u);
    // The target may exist in part after a failed transfer, so its parent's listing is dropped
    // although the result is 5.
    EXPECT_EQ(f.host.invalidated, (Log{"/b/"}));
}

}  // namespace
