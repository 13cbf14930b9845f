// The front end's fixed tables: return codes to errno, the names it
// refuses, request paths, the attach command line and the node table; the
// driver channel's sequences that are waited for later.
#include "os2/fsd/AttachCommand.h"
#include "os2/fsd/FsdErrno.h"
#include "os2/fsd/FsdNames.h"
#include "os2/fsd/KernelRequests.h"
#include "os2/fsd/NodeTable.h"

#include "os2/errors.h"
#include "os2/internal/FsCtlChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

using namespace os2::fsd;

TEST(FsdErrno, EveryCodeHasItsErrno) {
    const struct { APIRET rc; int err; } cases[] = {
        {0, 0},          {2, ENOENT},        {3, ENOENT},   {18, ENOENT},   {5, EACCES},
        {21, EIO},       {29, EIO},          {50, EOPNOTSUPP}, {87, EINVAL}, {110, EEXIST},
        {123, EINVAL},   {206, ENAMETOOLONG}, {266, EXDEV},  {15, ENODEV},  {111, EOVERFLOW},
        {131, EINVAL},   {1, EIO},           {999, EIO},    {0xEE02, EIO},  {95, EINTR},
        {32, EBUSY},     {112, ENOSPC},      {39, ENOSPC},  {223, EFBIG},   {145, ENOTEMPTY},
    };
    for (auto& c : cases) EXPECT_EQ(ErrnoOf(c.rc), c.err) << "rc " << c.rc;
    EXPECT_EQ(ReadErrnoOf(5), EIO) << "a read that broke off";
    EXPECT_EQ(ReadErrnoOf(21), EIO);
    EXPECT_EQ(ReadErrnoOf(0), 0);
}

TEST(FsdNames, RefusesWhatTheDaemonCannotServe) {
    const struct { const char* name; int err; } cases[] = {
        {"a.txt", 0}, {"with blank", 0}, {"ümlaut", 0}, {"a;b#c?d", 0}, {".hidden", 0},
        {"", EINVAL}, {"a\\b", EINVAL}, {"a\rb", EINVAL}, {"a\nb", EINVAL}, {"tab\t", EINVAL},
        {"\x1b", EINVAL}, {"del\x7f", EINVAL}, {"a/b", EINVAL},
    };
    for (auto& c : cases) EXPECT_EQ(CheckName(c.name), c.err) << c.name;
    EXPECT_EQ(CheckName(std::string_view("a\0b", 3)), EINVAL);
}

TEST(FsdNames, RequestPathsFitTheRecord) {
    std::string out;
    EXPECT_EQ(DrivePath('X', "/", out), 0);
    EXPECT_EQ(out, "X:\\");
    EXPECT_EQ(DrivePath('X', "/a/b c/d.txt", out), 0);
    EXPECT_EQ(out, "X:\\a\\b c\\d.txt");
    std::string longest = "/" + std::string(256, 'n');  // "X:" + 257 characters + NUL = 260
    EXPECT_EQ(DrivePath('X', longest, out), 0);
    EXPECT_EQ(DrivePath('X', longest + "n", out), ENAMETOOLONG);
    EXPECT_EQ(ChildPath("/", "a"), "/a");
    EXPECT_EQ(ChildPath("/a", "b"), "/a/b");
}

TEST(AttachCommandLine, BuildsTheAttachParameter) {
    const struct { std::vector<std::string> words; bool ok; std::string device, parameter; } cases[] = {
        {{"X:", "ftp.example.org"}, true, "X:", "ftp.example.org"},
        {{"x:", "-o", "PA", "-o", "L=2", "host:2121;user;pw"}, true, "x:", "\x01PA\x01L=2\x02host:2121;user;pw"},
        {{"X:\\other", "h"}, true, "X:\\other", "h"},
        {{"X:"}, false, "", ""},
        {{"X:", "-o"}, false, "", ""},
        {{"1:", "h"}, false, "", ""},
        {{"X:", "-o", "a\x01" "b", "h"}, false, "", ""},
        {{"X:", "-o", "pa", "-o", "ds=10", "-o", "PR=http://p:3128", "h"}, true, "X:", "\x01pa\x01" "ds=10\x01PR=http://p:3128\x02h"},
        {{"X:", "-o", "XYZ", "h"}, false, "", ""},  // a key the daemon would ignore
        {{"X:", "-o", "P", "h"}, false, "", ""},
        {{"X:", "-o", "PX=1", "h"}, false, "", ""},
        {{"X:", "-x", "h"}, false, "", ""},  // an option, not a host
    };
    for (auto& c : cases) {
        size_t at = 0;
        AttachCommand command;
        std::string error;
        EXPECT_EQ(ParseAttachCommand(c.words, at, command, error), c.ok) << c.words[0] << " " << error;
        if (!c.ok) continue;
        EXPECT_EQ(at, c.words.size());
        EXPECT_EQ(command.device, c.device);
        EXPECT_EQ(command.parameter, c.parameter);
    }
    EXPECT_EQ(MaskedParameter("\x01PA\x02host;user;secret"), "\x01PA\x02host;user;****");
    EXPECT_EQ(MaskedParameter("host;user"), "host;user");
}

TEST(NodeTable, NumbersStayWithThePath) {
    NodeTable nodes;
    NodeId dir = nodes.Child(kRootNode, "dir");
    NodeId file = nodes.Child(dir, "f");
    EXPECT_EQ(nodes.Child(dir, "f"), file);
    EXPECT_NE(nodes.Child(dir, "F"), file);  // names differ by case: two files
    std::string path;
    ASSERT_TRUE(nodes.PathOf(file, path));
    EXPECT_EQ(path, "/dir/f");
    nodes.Forget(file, 2);
    EXPECT_EQ(nodes.Child(dir, "f"), file);  // still there: a path keeps its number

    // A renamed directory takes its tree along.
    nodes.Rename(kRootNode, "dir", kRootNode, "moved");
    ASSERT_TRUE(nodes.PathOf(file, path));
    EXPECT_EQ(path, "/moved/f");

    // A deleted name gets a new number when it comes back.
    nodes.Remove(dir, "f");
    EXPECT_FALSE(nodes.PathOf(file, path));
    EXPECT_NE(nodes.Child(dir, "f"), file);
}

TEST(FindBuffer, ReadsEntriesAndLeavesOutDotNames) {
    std::vector<uint8_t> buffer;
    auto add = [&](const std::string& name, uint32_t size, uint16_t attribute) {
        std::vector<uint8_t> entry(22, 0);
        for (int i = 0; i < 4; ++i) entry[12 + i] = uint8_t(size >> (8 * i));
        entry[20] = uint8_t(attribute);
        entry.push_back(uint8_t(name.size()));
        entry.insert(entry.end(), name.begin(), name.end());
        entry.push_back(0);
        buffer.insert(buffer.end(), entry.begin(), entry.end());
    };
    add(".", 0, 0x10);
    add("..", 0, 0x10);
    add("a.txt", 70000, 0x20);
    add("sub", 0, 0x10);
    std::vector<EntryInfo> entries;
    ASSERT_TRUE(ParseFindBuffer(buffer.data(), buffer.size(), 4, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[0].size, 70000u);
    EXPECT_TRUE(entries[1].IsDirectory());
    entries.clear();
    EXPECT_FALSE(ParseFindBuffer(buffer.data(), buffer.size() - 1, 4, entries));
}

// A sequence started now and waited for later (a read-ahead): the daemon
// serves it meanwhile; given up, or interrupted before the wait, the rest
// is not served and the daemon's late answer finds no caller.
TEST(FsCtlChannelSequences, StartedNowWaitedForLater) {
    os2::FsCtlChannel& channel = os2::FsCtlChannel::ForRoute("SEQUENCE-TEST");
    std::vector<uint8_t> record(kRecordSize), block(kDataBufferSize);
    auto serve = [&](uint8_t fill, APIRET expected) {
        FSREQUESTPAIR pair{record.data(), block.data()};
        ASSERT_EQ(channel.GetRequest(pair), NO_ERROR);
        std::fill(block.begin(), block.end(), fill);
        EXPECT_EQ(channel.RequestDone(pair), expected);
    };
    std::vector<uint8_t> out(2 * 100);
    os2::FsRequest first, second;
    first.out = std::span<uint8_t>(out.data(), 100);
    second.out = std::span<uint8_t>(out.data() + 100, 100);
    os2::FsRequest* both[] = {&first, &second};

    os2::FsSequenceRef sequence = channel.StartInOrder(both);
    ASSERT_TRUE(sequence);
    serve(1, NO_ERROR);
    serve(2, NO_ERROR);  // served before anybody waits
    size_t answered = 0;
    EXPECT_EQ(channel.WaitInOrder(*sequence, answered, 0), os2::FsTransactResult::Answered);
    EXPECT_EQ(answered, 2u);
    EXPECT_EQ(out[99], 1);
    EXPECT_EQ(out[199], 2);

    sequence = channel.StartInOrder(both);
    FSREQUESTPAIR pair{record.data(), block.data()};
    ASSERT_EQ(channel.GetRequest(pair), NO_ERROR);
    channel.GiveUp(*sequence);
    EXPECT_EQ(channel.WaitInOrder(*sequence, answered, 0), os2::FsTransactResult::Interrupted);
    EXPECT_EQ(answered, 0u);
    EXPECT_EQ(channel.RequestDone(pair), 0xEF03u) << "nobody waits for it any more";
    EXPECT_EQ(channel.QueuedCount(), 0u) << "the second member is not served";

    os2::FsInterrupt interrupt;
    sequence = channel.StartInOrder(both);
    interrupt.Interrupt();  // before the wait: it counts from the wait on
    EXPECT_EQ(channel.WaitInOrder(*sequence, answered, 0, &interrupt), os2::FsTransactResult::Interrupted);
    EXPECT_EQ(channel.QueuedCount(), 0u);
}

// An answer brings back the bytes of the daemon's block that the request
// uses: all of them by default, a few for an information request, none for
// one whose answer is all in its record.
TEST(FsCtlChannelAnswers, CopyBackOnlyTheBytesTheRequestUses) {
    os2::FsCtlChannel& channel = os2::FsCtlChannel::ForRoute("ANSWER-TEST");
    std::vector<uint8_t> record(kRecordSize), block(kDataBufferSize);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
    for (size_t size : {size_t(kDataBufferSize), size_t(18), size_t(0)}) {
        SCOPED_TRACE(size);
        os2::FsRequest request;
        request.answerSize = size;
        request.data.assign(40, 0xAB);  // what the caller handed in
        os2::FsRequest* one[] = {&request};
        os2::FsSequenceRef sequence = channel.StartInOrder(one);
        ASSERT_TRUE(sequence);
        FSREQUESTPAIR pair{record.data(), block.data()};
        ASSERT_EQ(channel.GetRequest(pair), NO_ERROR);
        EXPECT_EQ(block[39], 0xAB) << "the data went in";
        block[39] = uint8_t(39 * 7 + 1);
        ASSERT_EQ(channel.RequestDone(pair), NO_ERROR);
        size_t answered = 0;
        EXPECT_EQ(channel.WaitInOrder(*sequence, answered, 0), os2::FsTransactResult::Answered);
        ASSERT_EQ(request.data.size(), size);
        EXPECT_TRUE(std::equal(request.data.begin(), request.data.end(), block.begin()));
    }
}
