// A file manager's set of blocks for tests: sized, zeroed, the check value
// set, the log directory a fresh temporary folder, the clock fixed and a
// headless desk of the test's own.
#pragma once
#include "Clock.h"
#include "Globals.h"
#include "TextUtil.h"
#include "Ui.h"
#include "UiHeadless.h"
#include "tarncore/tarncore.h"
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace twtest {

inline std::string MakeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tarncore-XXXXXX").string();
    char* dir = mkdtemp(templ.data());
    return dir ? dir : "";
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TestBlocks {
    std::unique_ptr<IniData> ini = std::make_unique<IniData>();
    std::unique_ptr<AppData> app = std::make_unique<AppData>();
    std::unique_ptr<SizeQuery> size = std::make_unique<SizeQuery>();
    std::unique_ptr<WndData> wnd = std::make_unique<WndData>();
    std::unique_ptr<FlagData> flag = std::make_unique<FlagData>();
    std::unique_ptr<TWData> tw = std::make_unique<TWData>();
    std::unique_ptr<BblData> bbl = std::make_unique<BblData>();
    std::unique_ptr<DirWndData> pane = std::make_unique<DirWndData>();
    std::string dir = MakeTempDir();
    tw::HeadlessUi ui;

    TestBlocks() {
        *ini = {}; *app = {}; *size = {}; *wnd = {}; *flag = {}; *tw = {}; *bbl = {}; *pane = {};
        ini->cb = sizeof(IniData);
        app->cb = sizeof(AppData);
        wnd->cb = sizeof(WndData);
        flag->cb = sizeof(FlagData);
        bbl->cb = sizeof(BblData);
        ini->ulCheckValue = kTwIniCheckValue;
        tw::CopyText(app->szLogDir, dir.c_str());
        tw::CopyText(app->szVersion, "Version 2.10.05");
        // Main frame, client, info bar, message line and an active pane.
        wnd->hwndFrame = 101; wnd->hwndClient = 102; wnd->hwndInfoBar = 103; wnd->hwndMsgLine = 104;
        wnd->hwndActiveDir = 105; wnd->hwndThreadBar = 106;
        ui.SetSize(wnd->hwndFrame, 1024, 768);
        ui.SetWindowWord(wnd->hwndActiveDir, 0, TwBlockRef(pane.get()));
        tw::DateTime t{13, 5, 7, 42, 24, 12, 2026};
        tw::SetFixedClockForTesting(&t);
        tw::SetUiForTesting(&ui);
    }
    ~TestBlocks() {
        tw::SetUiForTesting(nullptr);
        tw::SetFixedClockForTesting(nullptr);
        tw::ResetGlobalsForTesting();
        TwBlockUnref(TwBlockRef(pane.get()));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ULONG Init() {
        return SetDLLGlobalVars(ini.get(), app.get(), size.get(), wnd.get(), flag.get(), tw.get(), bbl.get(), 77);
    }
    std::string Log(const char* name) const { return ReadFile(dir + "/" + name); }
};

}  // namespace twtest
