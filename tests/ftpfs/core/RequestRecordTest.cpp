#include "ftpfs/requests/RequestRecord.h"

#include <gtest/gtest.h>

using namespace skiffd;

TEST(RequestRecord, FieldsAreLittleEndianAtTheirOffsets) {
    RequestRecord r;
    r.SetU16(rec::RequestNumber, 0x1234);
    r.SetU32(rec::Info, 0xA1B2C3D4);
    r.SetU8(rec::Function, FS_OPEN);
    r.SetU32(rec::Open::Mode, 0x00000042);
    r.SetI32(rec::ChgFilePtr::Offset, -2);
    const uint8_t* b = r.data();
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(b[1], 0x12);
    EXPECT_EQ(b[2], 0xD4);
    EXPECT_EQ(b[5], 0xA1);
    EXPECT_EQ(b[6], 20);
    EXPECT_EQ(b[355], 0x42);
    EXPECT_EQ(b[356], 0);
    EXPECT_EQ(b[80], 0xFE);
    EXPECT_EQ(b[83], 0xFF);
    EXPECT_EQ(r.I32(rec::ChgFilePtr::Offset), -2);
    EXPECT_EQ(r.Info(), 0xA1B2C3D4u);
}

TEST(RequestRecord, ReturnCodeOverwritesTheFunctionCodeAndTheNextByte) {
    RequestRecord r;
    r.SetU8(rec::Function, FS_READ);
    r.SetU8(7, 0x77);
    r.SetReturnCode(0x0102);
    EXPECT_EQ(r.data()[6], 0x02);
    EXPECT_EQ(r.data()[7], 0x01);
    EXPECT_EQ(r.ReturnCode(), 0x0102);
}

TEST(RequestRecord, RoundTripThroughRawBytes) {
    RequestRecord r;
    for (size_t i = 0; i < kRecordSize; ++i) r.SetU8(i, uint8_t(i * 7 + 3));
    RequestRecord copy(r.data());
    EXPECT_EQ(std::memcmp(copy.data(), r.data(), kRecordSize), 0);
}

TEST(RequestRecord, CopyPathsFillTheRecordToItsLastByte) {
    RequestRecord r;
    std::string source = "X:\\" + std::string(256, 's');
    std::string target = "Y:\\" + std::string(256, 't');
    ASSERT_EQ(source.size(), 259u);
    EXPECT_TRUE(r.SetText(rec::Copy::Source, source));
    EXPECT_TRUE(r.SetText(rec::Copy::Target, target));
    EXPECT_EQ(r.data()[kRecordSize - 1], 0);
    EXPECT_EQ(r.data()[kRecordSize - 2], 't');
    EXPECT_EQ(r.Text(rec::Copy::Source), source);
    EXPECT_EQ(r.Text(rec::Copy::Target), target);
}

TEST(RequestRecord, OverlongTextIsRefusedAndLeavesTheField) {
    RequestRecord r;
    r.SetText(rec::Open::Path, "X:\\keep");
    EXPECT_FALSE(r.SetText(rec::Open::Path, std::string(260, 'a')));
    EXPECT_FALSE(r.SetText(rec::Copy::Target, std::string(300, 'a'), 400));  // clipped to the record's end
    EXPECT_FALSE(r.SetText(rec::Open::Path, std::string("a\0b", 3)));
    EXPECT_EQ(r.Text(rec::Open::Path), "X:\\keep");
}

TEST(RequestRecord, TextWithoutNulIsCutAtTheField) {
    RequestRecord r;
    for (size_t i = 0; i < kRecordSize; ++i) r.SetU8(i, 'z');
    EXPECT_EQ(r.Text(rec::Open::Path).size(), kPathSize);
    EXPECT_EQ(r.Text(rec::Copy::Target, 1000).size(), kRecordSize - rec::Copy::Target);
}

TEST(HandleData, LayoutOfFileAndSearchHandles) {
    RequestRecord r;
    HandleData file{0x11223344, DaemonPid(), 0};
    file.Write(r, rec::Open::Sffsd);
    EXPECT_EQ(r.U32(rec::Open::Sffsd), 0x11223344u);
    EXPECT_EQ(r.U32(rec::Open::Sffsd + 4), DaemonPid());
    EXPECT_TRUE(HandleData::Read(r, rec::Open::Sffsd).Check());

    HandleData search{0x55667788, DaemonPid(), 0x0037};
    search.Write(r, rec::FindFirst::Fsfsd, true);
    EXPECT_EQ(r.U16(rec::FindFirst::Fsfsd + 4), 0x0037);
    EXPECT_EQ(r.U32(rec::FindFirst::Fsfsd + 8), DaemonPid());
    auto back = HandleData::Read(r, rec::FindFirst::Fsfsd, true);
    EXPECT_EQ(back.object, 0x55667788u);
    EXPECT_EQ(back.attribute, 0x0037);
    EXPECT_TRUE(back.Check());
}

TEST(HandleData, HandleOfAnotherDaemonProcessFailsTheCheck) {
    HandleData h{1, DaemonPid() + 1, 0};
    EXPECT_FALSE(h.Check());
}
