// The desktop objects the platform knows by id, and the objects of files
// and folders, whose settings open as the desktop's properties window
// through the file manager interface of the session bus (here a stand-in
// gdbus first on PATH that records how it was called).
#include "os2/pm/testkit/PmTestKit.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

struct FakeBus {
    std::string dir;
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit FakeBus(int exitCode) {
        char tmpl[] = "/tmp/tw-fakebus-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "";
        std::ofstream(dir + "/gdbus") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir
                                      << "/args\"\nexit " << exitCode << "\n";
        std::filesystem::permissions(dir + "/gdbus", std::filesystem::perms::owner_all);
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    }
    ~FakeBus() {
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    std::string Args() {
        std::ifstream in(dir + "/args");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST(DesktopObjects, TheSystemEditorIsKnownAndExistingPathsAreObjects) {
    os2::pmtest::PmThread pm;
    EXPECT_EQ(WinQueryObject("<WP_SYSED>"), 20001u);  // the editor of the profile's associations
    EXPECT_EQ(WinQueryObject("<WP_BROWSER>"), 20002u);
    HOBJECT tmp = WinQueryObject("/tmp");
    EXPECT_NE(tmp, 0u);
    EXPECT_EQ(WinQueryObject("/tmp"), tmp);  // one object per path
    EXPECT_EQ(WinQueryObject("/no/such/file"), 0u);
    EXPECT_EQ(WinQueryObject("relative"), 0u);
    EXPECT_EQ(WinQueryObject(nullptr), 0u);
    // The named objects have no settings view here; the call says so.
    EXPECT_FALSE(WinSetObjectData(20001, "OPEN=SETTINGS"));
    EXPECT_FALSE(WinSetObjectData(0, "OPEN=SETTINGS"));
}

TEST(DesktopObjects, APathsSettingsAskTheDesktopsFileManagerForItsProperties) {
    os2::pmtest::PmThread pm;
    char tmpl[] = "/tmp/tw-object-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string file = std::string(tmpl) + "/a b'c.txt";
    std::ofstream(file) << "x";
    HOBJECT object = WinQueryObject(file.c_str());
    ASSERT_NE(object, 0u);
    {
        FakeBus bus(0);
        EXPECT_TRUE(WinSetObjectData(object, "OPEN=SETTINGS"));
        std::string args = bus.Args();
        EXPECT_NE(args.find("--session\n"), std::string::npos) << args;
        EXPECT_NE(args.find("org.freedesktop.FileManager1.ShowItemProperties\n"), std::string::npos) << args;
        // The name escaped inside the URI: the quote cannot end the argument's text.
        EXPECT_NE(args.find("['file://" + std::string(tmpl) + "/a%20b%27c.txt']\n"), std::string::npos) << args;
        EXPECT_FALSE(WinSetObjectData(object, "OPEN=DEFAULT"));  // other views have no Linux meaning
    }
    {
        FakeBus bus(1);  // no file manager on the bus
        EXPECT_FALSE(WinSetObjectData(object, "OPEN=SETTINGS"));
    }
    std::filesystem::remove_all(tmpl);
}
