/*
 * Fetches numbered system messages, fills in their insertions, and checks the errors for unknown
 * numbers, unknown files, short buffers and bad counts. Most tests go through one helper, which
 * returns exactly the bytes the call reports as written. The last test reads the header of return
 * codes at run time, so the texts are compared with the codes as they stand now.
 */
#include "os2.h"
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Get(ULONG number, const char* file = "OSO001.MSG", PCHAR* table = nullptr, ULONG count = 0,
                APIRET* rc = nullptr, ULONG size = 512) {
    std::string buf(size, '\0');
    ULONG len = 0;
    APIRET r = DosGetMessage(table, count, buf.data(), size, number, file, &len);
    if (rc) *rc = r;
    return buf.substr(0, len);
}

TEST(Messages, TextsInThePlatformsForm) {
    EXPECT_EQ(Get(2), "SYS0002: The system cannot find the file specified.\r\n");
    EXPECT_EQ(Get(640, "C:\\OS2\\SYSTEM\\oso001.msg"), "SYS0640: The operation timed out.\r\n");
}

TEST(Messages, InsertionsAndErrors) {
    PCHAR table[] = {const_cast<PCHAR>("FOO.EXE")};
    EXPECT_EQ(Get(193, "OSO001.MSG", table, 1), "SYS0193: FOO.EXE is not a valid program or module.\r\n");
    APIRET rc;
    // A missing message still gives a text: message 317 comes back with the number and the file
    // name filled in, beside the error code.
    EXPECT_EQ(Get(9999, "OSO001.MSG", nullptr, 0, &rc),
              "SYS0317: The system cannot find message 9999 in message file OSO001.MSG.\r\n");
    EXPECT_EQ(rc, ERROR_MR_MID_NOT_FOUND);
    std::string cut = Get(2, "OSO001.MSG", nullptr, 0, &rc, 10);
    EXPECT_EQ(rc, ERROR_MR_MSG_TOO_LONG);
    // "SYS0002: " takes 9 of the 10 bytes and leaves one for the "T"; no byte goes to a closing
    // zero.
    EXPECT_EQ(cut, "SYS0002: T");
    Get(2, "OTHER.MSG", nullptr, 0, &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    // The table holds one pointer, so a count of 10 has to be refused before the entries are
    // followed.
    Get(2, "OSO001.MSG", table, 10, &rc);
    EXPECT_EQ(rc, ERROR_MR_INV_IVCOUNT);
    EXPECT_FALSE(Get(2, "OSO001H.MSG").empty());
}

TEST(Messages, InsertMessageFillsAndEndsWithPercentZero) {
    PCHAR table[] = {const_cast<PCHAR>("one"), const_cast<PCHAR>("two")};
    // With two insertions given, %3 has none and stays as written; %0 ends the text and is not
    // copied.
    const char text[] = "%2 before %1, %3 stays%0";
    char buf[64];
    ULONG len = 0;
    ASSERT_EQ(DosInsertMessage(table, 2, text, ULONG(sizeof text - 1), buf, sizeof buf, &len), NO_ERROR);
    EXPECT_EQ(std::string(buf, len), "two before one, %3 stays");
}

// Every return code of errors.h has a text. A code added there without one
// fails here: add its text to os2/dos/MessageTable.cpp.
TEST(Messages, EveryReturnCodeHasAText) {
    std::ifstream header(ERRORS_HEADER);
    ASSERT_TRUE(header) << ERRORS_HEADER;
    std::string line;
    int checked = 0;
    while (std::getline(header, line)) {
        // "#define ERROR_NAME 123" and nothing more.
        std::istringstream words(line);
        std::string define, name, number, rest;
        words >> define >> name >> number >> rest;
        if (define != "#define" || name.rfind("ERROR_", 0) != 0 || number.empty() || !rest.empty() ||
            number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        APIRET rc;
        std::string text = Get(ULONG(std::stoul(number)), "OSO001.MSG", nullptr, 0, &rc);
        EXPECT_EQ(rc, NO_ERROR) << name << " has no text";
        ++checked;
    }
    // Guards against a header whose lines no longer match the pattern: the loop would then check
    // nothing and pass.
    EXPECT_GT(checked, 200);
}

}  // namespace
