/*
 * Checks how a device argument is split into an upper-case drive letter and an optional sub-host,
 * one table row per form. Well-formed input returns 0, a malformed device 15 and an over-long
 * sub-host 87.
 */
#include "ftpfs/attach/AttachParameter.h"

#include <gtest/gtest.h>

#include <string>

using namespace skiffd;

namespace {

struct DeviceCase {
    std::string device;
    uint32_t rc;
    char letter;
    std::string subHost;
};

class AttachDeviceTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(AttachDeviceTest, DeviceIsCheckedAndSplit) {
    const DeviceCase& c = GetParam();
    AttachDevice d;
    EXPECT_EQ(ParseAttachDevice(c.device, d), c.rc) << c.device;
    // A refused row is judged by its code alone; its letter and sub-host are fillers.
    if (c.rc == 0) {
        EXPECT_EQ(d.letter, c.letter);
        EXPECT_EQ(d.subHost, c.subHost);
    }
}

// The bounds sit side by side: 99 characters of sub-host pass and 100 do not, and "[" is the
// character right after "Z". One closing backslash is dropped, so "M:\name\" gives "name".
INSTANTIATE_TEST_SUITE_P(
    Table, AttachDeviceTest,
    ::testing::Values(DeviceCase{"F:", 0, 'F', ""}, DeviceCase{"f:", 0, 'F', ""},
                      DeviceCase{"z:\\", 0, 'Z', ""}, DeviceCase{"M:\\bob@host;21", 0, 'M', "bob@host;21"},
                      DeviceCase{"M:\\name\\", 0, 'M', "name"}, DeviceCase{"1:", 15, 0, ""},
                      DeviceCase{"[:", 15, 0, ""}, DeviceCase{"\xC4:", 15, 0, ""}, DeviceCase{"", 15, 0, ""},
                      DeviceCase{"F", 15, 0, ""}, DeviceCase{"FF", 15, 0, ""}, DeviceCase{"F:x", 15, 0, ""},
                      DeviceCase{"M:\\" + std::string(100, 'n'), 87, 0, ""},
                      DeviceCase{"M:\\" + std::string(99, 'n'), 0, 'M', std::string(99, 'n')}));

}  // namespace
