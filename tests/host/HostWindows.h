// The file manager stand-in in the test's own process, on the real headless
// display: its windows on a window thread of the test, over a folder tree
// the test makes, with a configuration folder of its own.
#pragma once
#include "host/HostApp.h"
#include "host/HostIds.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/PmInput.h"
#include "os2/prf.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace hosttest {

inline std::string MakeTempDir(const char* stem) {
    std::string templ = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    char* dir = mkdtemp(templ.data());
    return dir ? dir : "";
}

inline void WriteFile(const std::string& path, size_t size, char fill = 'x') {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

struct HostWindows : ::testing::Test {
    std::string dir = MakeTempDir("tarnhost-win");
    std::string tree = dir + "/tree";
    os2::pmtest::PmThread pm;
    std::unique_ptr<HostApp> app;

    void SetUp() override {
        std::filesystem::create_directories(tree);
        std::filesystem::create_directories(dir + "/config");
        setenv("TW_CONFIG_DIR", (dir + "/config").c_str(), 1);
        // National settings of the test's own: US order, 12-hour clock.
        for (auto [key, value] : {std::pair{"iDate", "0"}, {"iTime", "0"}, {"iLzero", "0"}, {"sDate", "/"},
                                  {"sTime", ":"}, {"sThousand", ","}, {"sDecimal", "."}, {"s1159", "AM"}, {"s2359", "PM"}})
            PrfWriteProfileString(HINI_USERPROFILE, "PM_National", key, value);
    }
    // Starts the program with its first pane on `first` (the tree by default).
    void Start(HostOptions options = {}) {
        if (options.dir.empty()) options.dir = tree;
        if (options.other.empty()) options.other = dir;
        options.homeDir = options.logDir = dir;
        std::string error;
        bool ok = pm.Run([&] {
            app = std::make_unique<HostApp>();
            return app->Start(pm.hab(), pm.hmq(), options, &error);
        });
        ASSERT_TRUE(ok) << error;
        ASSERT_TRUE(os2::pmtest::WaitIdle());
    }
    void TearDown() override {
        if (app) pm.Run([&] {
            app->saveOnExit = false;
            app->Stop();
            app.reset();
        });
        unsetenv("TW_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    DirPane& Pane(int i = 0) { return app->panes[i]; }
    std::string Status(int i = 0) { return os2::pmtest::WindowText(Pane(i).status); }
    std::string MsgLine() { return os2::pmtest::WindowText(app->main.msgLine); }
    // The names the file container of a pane lists, in order.
    std::vector<std::string> Listed(int i = 0) {
        return pm.Run([&] {
            std::vector<std::string> names;
            HWND files = Pane(i).files;
            auto* rec = static_cast<FileRecord*>(
                PVOIDFROMMR(WinSendMsg(files, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
            while (rec && rec != reinterpret_cast<FileRecord*>(-1)) {
                names.push_back(rec->pszName);
                rec = static_cast<FileRecord*>(
                    PVOIDFROMMR(WinSendMsg(files, CM_QUERYRECORD, MPFROMP(rec), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))));
            }
            return names;
        });
    }
    std::string DriveFormOf(const std::string& linux) { return DriveForm(linux); }
};

}  // namespace hosttest
