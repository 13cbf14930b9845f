// The directory requests as the kernel sends them: request records with
// drive paths, answered through a resolver that maps drive X: to a host.
#include "ftpfs/directory/DirectoryRequests.h"
#include "ftpfs/directory/DirectorySearch.h"

#include "tests/ftpfs/directory/ScriptedHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace skiffd;

namespace {

// Maps drive X: to one host and refuses other letters. The two characters of the drive are cut off
// and the slashes turned, so X:\dir\one.txt becomes /dir/one.txt. The host is only borrowed and
// must outlive the resolver.
class DriveX : public DirectoryResolver {
public:
    explicit DriveX(DirectoryHost& host) : host_(host) {}
    // An unknown drive gives 3 here but 266 from ResolveOnDrive, so a test can tell from the code
    // which of the two lookups a request went through.
    uint32_t Resolve(const HandleData&, const std::string& path, ResolvedPath& out) override {
        return ResolveOnDrive(path, out) == 0 ? 0 : 3;
    }
    uint32_t ResolveOnDrive(const std::string& path, ResolvedPath& out) override {
        // Three characters are the shortest full path, "X:\", which leaves "/" as the remote path.
        if (path.size() < 3 || (path[0] != 'X' && path[0] != 'x')) return 266;
        out.host = &host_;
        out.remotePath = path.substr(2);
        std::replace(out.remotePath.begin(), out.remotePath.end(), '\\', '/');
        return 0;
    }

private:
    DirectoryHost& host_;
};

// Holds the host, the resolver that refers to it and the data buffer for the replies. The resolver
// is registered globally by the constructor and cleared by the destructor, so two Fixtures must
// not be alive at once: the first to go would unregister the other's.
struct Fixture {
    ScriptedHost host{[](int, const std::string& c) {
        if (c.empty()) return 226;
        if (c == "PASV") return 227;
        if (c.rfind("RETR", 0) == 0 || c.rfind("STOR", 0) == 0) return 150;
        if (c.rfind("RNFR", 0) == 0) return 350;
        return 250;
    }};
    DriveX drive{host};
    std::vector<uint8_t> data = std::vector<uint8_t>(kDataBufferSize);
    Fixture() {
        SetDirectoryResolver(&drive);
        // The searches below expect the names in the order of these lines, after "." and ".."
        // where those are given.
        host.listings.SetListing("/dir/", "drwxr-xr-x 2 a b 512 Jan 1 2000 sub\r\n"
                                          "-rw-r--r-- 1 a b 10 Jan 1 2000 one.txt\r\n"
                                          "-rw-r--r-- 1 a b 20 Jan 1 2000 two.txt\r\n");
    }
    ~Fixture() { SetDirectoryResolver(nullptr); }

    // Writes a handle that carries the daemon's own pid. Tests pass another pid to play a handle
    // that belongs to a different process, which the requests answer with 21.
    void Cdfsd(RequestRecord& r, size_t offset, uint32_t pid = DaemonPid()) {
        HandleData handle;
        handle.object = 1;
        handle.pid = pid;
        handle.Write(r, offset);
    }
    RequestRecord FindFirst(const char* path, uint16_t entries, uint16_t size = 4096, uint16_t flags = 0) {
        namespace f = rec::FindFirst;
        RequestRecord r;
        Cdfsd(r, f::Cdfsd);
        r.SetText(f::Path, path);
        r.SetU16(f::Attribute, 0x0037);
        r.SetU16(f::DataSize, size);
        r.SetU16(f::Entries, entries);
        r.SetU16(f::Level, 1);
        r.SetU16(f::Flags, flags);
        return r;
    }
    // Reads back level 1 entries: 22 fixed bytes, a length byte, the name and one closing byte.
    // "one.txt" takes 22 + 1 + 7 + 1 = 31 bytes, so the next entry starts at byte 31. This does
    // not fit a search with flags 1, whose entries have four more bytes in front.
    std::vector<std::string> Names(uint16_t count) {
        std::vector<std::string> names;
        size_t at = 0;
        for (uint16_t i = 0; i < count; ++i) {
            at += 22;
            uint8_t len = data[at++];
            names.emplace_back(reinterpret_cast<const char*>(&data[at]), len);
            at += len + 1;
        }
        return names;
    }
};

TEST(DirectoryRequests, SearchFirstNextAndClose) {
    Fixture f;
    // Two names match, but only one entry is asked for, so two.txt is left for the next request.
    RequestRecord first = f.FindFirst("X:\\dir\\*.txt", 1);
    ASSERT_EQ(HandleFindFirst(first, f.data.data()), 0);
    ASSERT_EQ(first.U16(rec::FindFirst::Entries), 1);
    EXPECT_EQ(f.Names(1), (std::vector<std::string>{"one.txt"}));

    RequestRecord next;
    // The answer to the first request carries the search handle in the same record. It has to be
    // copied into each later request, as that is how the search is found again.
    HandleData fsfsd = HandleData::Read(first, rec::FindFirst::Fsfsd, true);
    EXPECT_EQ(fsfsd.attribute, 0x0037);
    fsfsd.Write(next, rec::FindNext::Fsfsd, true);
    next.SetU16(rec::FindNext::DataSize, 4096);
    next.SetU16(rec::FindNext::Entries, 10);
    next.SetU16(rec::FindNext::Level, 1);
    ASSERT_EQ(HandleFindNext(next, f.data.data()), 0);
    EXPECT_EQ(f.Names(next.U16(rec::FindNext::Entries)), (std::vector<std::string>{"two.txt"}));
    // The search stays open at its end and answers 18 until it is closed.
    EXPECT_EQ(HandleFindNext(next, f.data.data()), 18);

    RequestRecord close;
    fsfsd.Write(close, rec::FindClose::Fsfsd, true);
    EXPECT_EQ(HandleFindClose(close, f.data.data()), 0);
    EXPECT_EQ(HandleFindNext(next, f.data.data()), 6);  // the search is gone
    EXPECT_EQ(HandleFindClose(close, f.data.data()), 0);  // a second close does nothing
}

TEST(DirectoryRequests, RootSearchHasNoDotsSubdirectorySearchHas) {
    Fixture f;
    f.host.listings.SetListing("/", "-rw-r--r-- 1 a b 1 Jan 1 2000 top\r\n");
    RequestRecord root = f.FindFirst("X:\\*", 10);
    ASSERT_EQ(HandleFindFirst(root, f.data.data()), 0);
    EXPECT_EQ(f.Names(root.U16(rec::FindFirst::Entries)), (std::vector<std::string>{"top"}));
    RequestRecord sub = f.FindFirst("X:\\dir\\*", 10);
    ASSERT_EQ(HandleFindFirst(sub, f.data.data()), 0);
    EXPECT_EQ(f.Names(sub.U16(rec::FindFirst::Entries)),
              (std::vector<std::string>{".", "..", "sub", "one.txt", "two.txt"}));
    // Searches are not tied to the Fixture, so each one opened here is closed before the host goes
    // away.
    for (RequestRecord* r : {&root, &sub}) {
        RequestRecord close;
        HandleData::Read(*r, rec::FindFirst::Fsfsd, true).Write(close, rec::FindClose::Fsfsd, true);
        HandleFindClose(close, f.data.data());
    }
}

TEST(DirectoryRequests, SearchErrors) {
    Fixture f;
    // A directory that lists but has no matching name gives 18, while one that cannot be listed
    // gives 3.
    RequestRecord none = f.FindFirst("X:\\dir\\*.zip", 10);
    EXPECT_EQ(HandleFindFirst(none, f.data.data()), 18);
    RequestRecord missing = f.FindFirst("X:\\nowhere\\*", 10);
    EXPECT_EQ(HandleFindFirst(missing, f.data.data()), 3);
    // 21 bytes is one less than the fixed part of an entry, so not even the first one can fit.
    RequestRecord tiny = f.FindFirst("X:\\dir\\*", 10, 21);
    EXPECT_EQ(HandleFindFirst(tiny, f.data.data()), 111);
    RequestRecord level = f.FindFirst("X:\\dir\\*", 10);
    level.SetU16(rec::FindFirst::Level, 4);
    EXPECT_EQ(HandleFindFirst(level, f.data.data()), 50);
    RequestRecord foreign = f.FindFirst("X:\\dir\\*", 10);
    // Replaces the handle that FindFirst has just written into the record.
    f.Cdfsd(foreign, rec::FindFirst::Cdfsd, DaemonPid() + 1);
    EXPECT_EQ(HandleFindFirst(foreign, f.data.data()), 21);
    RequestRecord next;
    HandleData bad;
    // No search has this number, which alone would give 6 as after a close. The expected 21 shows
    // that the pid is checked first.
    bad.object = 12345;
    bad.pid = DaemonPid() + 1;
    bad.Write(next, rec::FindNext::Fsfsd, true);
    EXPECT_EQ(HandleFindNext(next, f.data.data()), 21);
}

TEST(DirectoryRequests, FindFromNameContinuesAfterAPosition) {
    Fixture f;
    // Flags 1 puts a four-byte position in front of each entry, which a later request can name to
    // continue from there.
    RequestRecord first = f.FindFirst("X:\\dir\\*", 4, 4096, 1);
    ASSERT_EQ(HandleFindFirst(first, f.data.data()), 0);
    ASSERT_EQ(first.U16(rec::FindFirst::Entries), 4);  // ".", "..", "sub", "one.txt"
    // The position in front of "sub" (the third entry).
    size_t at = 0;
    // Skips two entries of 4 position bytes, 22 fixed bytes, a length byte, the name and a closing
    // byte. "." takes 29 bytes and ".." takes 30, so "sub" starts at byte 59.
    for (int i = 0; i < 2; ++i) at += 4 + 22 + 1 + f.data[at + 4 + 22] + 1;
    // The position is stored low byte first. The top byte is made unsigned before the shift, since
    // 128 or more shifted by 24 does not fit an int.
    uint32_t position = f.data[at] | f.data[at + 1] << 8 | f.data[at + 2] << 16 | uint32_t(f.data[at + 3]) << 24;
    RequestRecord from;
    HandleData::Read(first, rec::FindFirst::Fsfsd, true).Write(from, rec::FindFromName::Fsfsd, true);
    from.SetU16(rec::FindFromName::DataSize, 4096);
    from.SetU16(rec::FindFromName::Entries, 10);
    from.SetU16(rec::FindFromName::Level, 1);
    from.SetU32(rec::FindFromName::Position, position);
    ASSERT_EQ(HandleFindFromName(from, f.data.data()), 0);
    // The search resumes behind the named entry, so "sub" itself is left out and one.txt, already
    // delivered by the first request, comes again.
    EXPECT_EQ(from.U16(rec::FindFromName::Entries), 2);  // one.txt, two.txt
    RequestRecord close;
    HandleData::Read(first, rec::FindFirst::Fsfsd, true).Write(close, rec::FindClose::Fsfsd, true);
    HandleFindClose(close, f.data.data());
}

TEST(DirectoryRequests, ChangesThroughRecords) {
    Fixture f;
    RequestRecord del;
    f.Cdfsd(del, rec::Delete::Cdfsd);
    del.SetText(rec::Delete::Path, "X:\\dir\\one.txt");
    EXPECT_EQ(HandleDelete(del, f.data.data()), 0);
    RequestRecord mkdir;
    f.Cdfsd(mkdir, rec::MkDir::Cdfsd);
    mkdir.SetText(rec::MkDir::Path, "X:\\dir\\new");
    EXPECT_EQ(HandleMkDir(mkdir, f.data.data()), 0);
    RequestRecord rmdir;
    f.Cdfsd(rmdir, rec::RmDir::Cdfsd);
    rmdir.SetText(rec::RmDir::Path, "X:\\dir\\new");
    EXPECT_EQ(HandleRmDir(rmdir, f.data.data()), 0);
    // Each request takes its own connection and the host does not reuse them, hence the numbers 1
    // to 3.
    EXPECT_EQ(f.host.Log(), (std::vector<std::string>{"1: DELE /dir/one.txt", "2: MKD /dir/new", "3: RMD /dir/new"}));
}

TEST(DirectoryRequests, MoveAcrossDrivesIsNotSupported) {
    Fixture f;
    RequestRecord move;
    f.Cdfsd(move, rec::Move::Cdfsd);
    move.SetText(rec::Move::Source, "X:\\dir\\one.txt");
    move.SetText(rec::Move::Target, "Y:\\dir\\one.txt");
    // The resolver does not know Y:, yet the answer is neither 3 nor 266: the differing drives
    // decide first. The log below starts with connection 1 for the second move, so this one sent
    // nothing.
    EXPECT_EQ(HandleMove(move, f.data.data()), 50);
    move.SetText(rec::Move::Target, "X:\\dir\\renamed.txt");
    EXPECT_EQ(HandleMove(move, f.data.data()), 0);
    EXPECT_EQ(f.host.Log(), (std::vector<std::string>{"1: CWD /dir", "1: RNFR one.txt", "1: RNTO renamed.txt"}));
}

TEST(DirectoryRequests, CopyToADriveWithoutHost) {
    Fixture f;
    RequestRecord copy;
    f.Cdfsd(copy, rec::Copy::Cdfsd);
    copy.SetU16(rec::Copy::Flag, 1);
    copy.SetText(rec::Copy::Source, "X:\\dir\\one.txt");
    // The resolver's 266 for the target drive reaches the caller unchanged.
    copy.SetText(rec::Copy::Target, "Q:\\elsewhere\\one.txt");
    EXPECT_EQ(HandleCopy(copy, f.data.data()), 266);
    copy.SetText(rec::Copy::Target, "X:\\dir\\copy.txt");
    EXPECT_EQ(HandleCopy(copy, f.data.data()), 0);
}

TEST(DirectoryRequests, ChangeDirectoryAsksTheServer) {
    Fixture f;
    f.host.listings.SetDirectories({"/dir/", "/"});
    // The directory is found with or without a closing backslash. The last two cases differ only
    // in the flag: with 0 an unknown directory gives 3, with 2 it is accepted.
    struct {
        const char* path;
        uint16_t flag;
        uint16_t rc;
    } cases[] = {{"X:\\dir", 0, 0}, {"X:\\dir\\", 0, 0}, {"X:\\", 0, 0}, {"X:\\nowhere", 0, 3}, {"X:\\nowhere", 2, 0}};
    for (auto& c : cases) {
        RequestRecord cd;
        f.Cdfsd(cd, rec::ChDir::Cdfsd);
        cd.SetU16(rec::ChDir::Flag, c.flag);
        cd.SetText(rec::ChDir::Path, c.path);
        EXPECT_EQ(HandleChDir(cd, f.data.data()), c.rc) << c.path;
    }
    RequestRecord foreign;
    f.Cdfsd(foreign, rec::ChDir::Cdfsd, DaemonPid() + 1);
    foreign.SetText(rec::ChDir::Path, "X:\\dir");
    EXPECT_EQ(HandleChDir(foreign, f.data.data()), 21);
}

TEST(DirectoryRequests, NoResolverAnswersNotReady) {
    Fixture f;
    // Undoes the registration made by the Fixture, so a well-formed request meets no resolver.
    SetDirectoryResolver(nullptr);
    RequestRecord del;
    f.Cdfsd(del, rec::Delete::Cdfsd);
    del.SetText(rec::Delete::Path, "X:\\dir\\one.txt");
    EXPECT_EQ(HandleDelete(del, f.data.data()), 21);
}

}  // namespace

namespace {

TEST(DirectorySearch, WholeDirectoryAtOnce) {
    Fixture f;
    std::vector<DirEntry> entries;
    // The flag asks for "." and "..", which makes five entries out of the three listed and puts
    // "sub" at index 2.
    ASSERT_EQ(ListWholeDirectory(f.host, "/dir/", true, entries), 0u);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[2].Name(), "sub");
    // The path may lack its closing slash. The vector is refilled rather than added to, so it
    // holds 3 entries and not 8, and a failed listing leaves it empty.
    ASSERT_EQ(ListWholeDirectory(f.host, "/dir", false, entries), 0u);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(ListWholeDirectory(f.host, "/missing/", false, entries), 3u);
    EXPECT_TRUE(entries.empty());
}

}  // namespace
