/*
 * Pins down the exact bytes of the messages between client and host: requests are decoded and
 * encoded, the other messages only encoded and compared with literal strings. Numbers are
 * little-endian and fields follow each other without padding. The last part checks the URL text
 * shown for a host. A changed expectation here means a changed wire format, so both ends would
 * have to change together.
 */
#include "ftpfs/protocol/IpcProtocol.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffd;

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(IpcRequestTest, DecodesLittleEndianFields) {
    // The length is given because the text contains zeros, which would otherwise end it. The
    // fields take 4, 2, 2, 4 and 4 bytes; 78 56 34 12 is read as 0x12345678.
    const std::string raw("\x78\x56\x34\x12\x01\x00\x05\x00\xEF\xBE\xAD\xDE\x0E\x00\x00\x00", 16);
    IpcRequest r;
    ASSERT_TRUE(DecodeIpcRequest(Bytes(raw), raw.size(), r));
    EXPECT_EQ(r.number, 0x12345678);
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.objectType, 5);
    EXPECT_EQ(r.object, 0xDEADBEEFu);
    EXPECT_EQ(r.argument, 14u);
    EXPECT_EQ(EncodeIpcRequest(r), raw);
    // One byte short of the 16 is refused, and so is a null pointer with a correct length.
    EXPECT_FALSE(DecodeIpcRequest(Bytes(raw), 15, r));
    EXPECT_FALSE(DecodeIpcRequest(nullptr, 16, r));
}

TEST(IpcRequestTest, AttachTextsMustEndInsideTheMessage) {
    std::string device, parameter;
    std::string good = EncodeAttachRequest(7, "F:", "host;u;p");
    ASSERT_TRUE(DecodeAttachTexts(Bytes(good), good.size(), device, parameter));
    EXPECT_EQ(device, "F:");
    EXPECT_EQ(parameter, "host;u;p");
    const std::string header("\x07\0\0\0\x02\0\x01\0", 8);
    // In turn: no text at all, a device without its terminating zero, and a device that ends but a
    // parameter that does not.
    const std::string refused[] = {header, header + "F:", header + std::string("F:\0host", 7)};
    for (const std::string& m : refused) EXPECT_FALSE(DecodeAttachTexts(Bytes(m), m.size(), device, parameter));
    // Two zeros are two empty texts, which is valid.
    const std::string empty = header + std::string("\0\0", 2);
    ASSERT_TRUE(DecodeAttachTexts(Bytes(empty), empty.size(), device, parameter));
    EXPECT_EQ(device, "");
    EXPECT_EQ(parameter, "");
}

TEST(IpcMessageTest, LayoutsAndSizes) {
    IpcObject host{1, 0x11223344};
    EXPECT_EQ(EncodeReqStart(5), std::string("\0\0\x05\0\0\0", 6));
    // -1 travels as four FF bytes, in two's complement.
    EXPECT_EQ(EncodeReqEnd(-1), std::string("\x01\0\xFF\xFF\xFF\xFF", 6));
    EXPECT_EQ(EncodeReqDone(15), std::string("\x06\0\x0F\0\0\0", 6));
    EXPECT_EQ(EncodeNewObject(host), std::string("\x04\0\x01\0\x44\x33\x22\x11", 8));
    EXPECT_EQ(EncodeDoneObject(host), std::string("\x05\0\x01\0\x44\x33\x22\x11", 8));
    EXPECT_EQ(EncodePropNone(host, 2), std::string("\x03\0\x01\0\x44\x33\x22\x11\x02\0\0\0\0\0", 14));
    // The value starts at 14, after kind (2), object (2 + 4), property (4) and value kind (2). 258
    // is 0x0102, so its bytes are 02 01 00 00.
    EXPECT_EQ(EncodePropInt(host, 6, 258).substr(14), std::string("\x02\x01\0\0", 4));
    EXPECT_EQ(EncodePropInt(host, 6, 258).size(), kMesPropIntSize);
    std::string obj = EncodePropObject({5, 9}, 4, host);
    ASSERT_EQ(obj.size(), kMesPropObjectSize);
    EXPECT_EQ(obj.substr(12), std::string("\x01\0\x01\0\x44\x33\x22\x11", 8));
    std::string col = EncodeGetColItem({}, 5, 2, {5, 0x77});
    // 24 bytes: kind 2, an empty object 6, the two numbers 4 each, value kind 2 and the object 6.
    EXPECT_EQ(col, std::string("\x0A\0\0\0\0\0\0\0\x05\0\0\0\x02\0\0\0\x01\0\x05\0\x77\0\0\0", 24));
}

TEST(IpcMessageTest, TextIsPaddedOrCut) {
    std::string shortText = EncodePropText({5, 1}, 10, "/pub/a");
    ASSERT_EQ(shortText.size(), kMesPropTextSize);
    EXPECT_EQ(ReadLe16(Bytes(shortText) + 12), kValueText);
    EXPECT_EQ(shortText.substr(14, 7), std::string("/pub/a\0", 7));
    // "/pub/a" fills bytes 14 to 19; from 20 on there are only zeros.
    EXPECT_EQ(shortText.find_first_not_of('\0', 20), std::string::npos);
    std::string longText = EncodePropText({5, 1}, 10, std::string(3000, 'x'));
    ASSERT_EQ(longText.size(), kMesPropTextSize);
    // A text of 1024 characters or more fills the field and has no terminating zero, so a reader
    // must stop at the field's end.
    EXPECT_EQ(longText.substr(14), std::string(1024, 'x'));
}

struct UrlCase {
    std::string user;
    // HostUrl gets only this flag and never the password, so it has nothing to leak; the mask is
    // the same four stars for any length.
    bool hasPassword;
    std::string host;
    // 0 and 21 are both left out of the URL, while 2121 is written.
    int port;
    // An empty start folder becomes "/".
    std::string start;
    std::string url;
};

class HostUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(HostUrlTest, PasswordIsNeverShown) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(HostUrl(c.user, c.hasPassword, c.host, c.port, c.start), c.url);
}

INSTANTIATE_TEST_SUITE_P(Table, HostUrlTest,
                         ::testing::Values(UrlCase{"", false, "h", 21, "", "ftp://h/"},
                                           UrlCase{"", false, "h", 0, "/pub", "ftp://h/pub"},
                                           UrlCase{"bob", false, "h", 2121, "", "ftp://bob@h:2121/"},
                                           UrlCase{"bob", true, "h", 21, "/x/y", "ftp://bob:****@h/x/y"}));

}  // namespace
