/*
 * Fixes the widths of the basic types, the packing of 16-bit halves and some error numbers, then
 * tries out the tables behind DosOpen, DosRead and DosClose. An opener is registered for the start
 * of a name; it makes a file object, registers that and hands back its handle, through which later
 * reads and closes find the object. The tests do not take their openers out again, so each uses a
 * prefix of its own.
 */
#include <gtest/gtest.h>
#include <os2.h>

extern "C" const char* Os2LayerVersion();

TEST(Types, HaveThePlatformSizes) {
    EXPECT_EQ(sizeof(ULONG), 4u);
    EXPECT_EQ(sizeof(USHORT), 2u);
    EXPECT_EQ(sizeof(HWND), 4u);
    // The low half comes first in the arguments: 0x1234 ends up in the lower 16 bits and 0xABCD in
    // the upper.
    EXPECT_EQ(MAKEULONG(0x1234, 0xABCD), 0xABCD1234u);
    EXPECT_EQ(LOUSHORT(0xABCD1234u), 0x1234);
    EXPECT_EQ(HIUSHORT(0xABCD1234u), 0xABCD);
}

TEST(Types, ReturnCodesKeepThePlatformNumbers) {
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, 2);
    EXPECT_EQ(ERROR_ACCESS_DENIED, 5);
    EXPECT_EQ(ERROR_SHARING_VIOLATION, 32);
    EXPECT_EQ(ERROR_TIMEOUT, 640);
    EXPECT_STREQ(Os2LayerVersion(), "1.0");
}

#include "os2/internal/FileObject.h"

namespace {
// A file that is always at its end: reading succeeds with 0 bytes, and writing reports the full
// length as taken.
struct NullFile : os2::FileObject {
    APIRET Read(void*, ULONG, ULONG* actual) override { *actual = 0; return NO_ERROR; }
    APIRET Write(const void*, ULONG length, ULONG* actual) override { *actual = length; return NO_ERROR; }
};
}  // namespace

TEST(FileObjects, HandlesAreFoundUntilRemovedAndPrefixesIgnoreCaseAndSlashes) {
    HFILE h = os2::RegisterFileObject(std::make_shared<NullFile>());
    // 0, 1 and 2 are the standard input, output and error handles, so registered objects have to
    // start above them.
    EXPECT_GE(h, 3u);
    EXPECT_NE(os2::FindFileObject(h), nullptr);
    EXPECT_NE(os2::RemoveFileObject(h), nullptr);
    EXPECT_EQ(os2::FindFileObject(h), nullptr);

    os2::RegisterDeviceOpener("\\PIPE\\", [](const std::string&, ULONG, ULONG, HFILE* out, ULONG*) {
        *out = 42; return APIRET(NO_ERROR); });
    EXPECT_TRUE(os2::FindDeviceOpener("/pipe/skiff/ipc"));
    // Only names that start with the prefix go to the pipe opener; others
    // go to the disk opener registered under "".
    HFILE out = 0;
    ULONG action = 0;
    // This name contains the prefix, but not at its start. 42 serves as a mark: it would appear in
    // out if the pipe opener had been called. The opener for all other names may be absent, hence
    // the test before the call.
    auto other = os2::FindDeviceOpener("C:\\pipe\\x");
    if (other) other("C:\\pipe\\x", 0, 0, &out, &action);
    EXPECT_NE(out, 42u);
}

TEST(FileObjects, DosOpenDispatchesToTheLongestPrefixAndClosesOnce) {
    struct Counting : NullFile {
        int* closes;
        explicit Counting(int* c) : closes(c) {}
        APIRET Close() override { ++*closes; return NO_ERROR; }
    };
    // Static, because the opener stays registered after the test has returned; it also lets the
    // lambdas use both variables without a capture.
    static int closes = 0;
    static std::string lastDisk;
    os2::RegisterDeviceOpener("TESTDEV:", [](const std::string& name, ULONG, ULONG, HFILE* out, ULONG* action) {
        lastDisk = name;
        *out = os2::RegisterFileObject(std::make_shared<Counting>(&closes));
        *action = FILE_EXISTED;
        return APIRET(NO_ERROR); });
    HFILE h = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("TESTDEV:x.txt", &h, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr), NO_ERROR);
    EXPECT_EQ(lastDisk, "TESTDEV:x.txt");
    EXPECT_EQ(action, ULONG(FILE_EXISTED));
    char buf[4];
    // Starts at 9 so that the 0 expected below must have been written by the read.
    ULONG got = 9;
    EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), NO_ERROR);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(DosClose(h), NO_ERROR);
    // The handle is gone after the first close, so the second is refused before it reaches the
    // object and the count stays at 1.
    EXPECT_EQ(DosClose(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(DosRead(h, buf, sizeof buf, &got), ERROR_INVALID_HANDLE);
}
