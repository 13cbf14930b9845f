// The file manager's blocks as the stand-in program owns them: allocated,
// filled with the program's defaults and handed to the libraries.
#pragma once
#include "host/CoreModule.h"
#include <memory>
#include <string>
#include <vector>

struct HostBlocks {
    std::unique_ptr<IniData> ini;
    std::unique_ptr<AppData> app;
    std::unique_ptr<SizeQuery> size;
    std::unique_ptr<WndData> wnd;
    std::unique_ptr<FlagData> flag;
    std::unique_ptr<TWData> tw;
    std::unique_ptr<BblData> bbl;
    std::unique_ptr<DirWndData> pane;
    std::vector<std::vector<unsigned char>> heaps;  // counting, copy blocks, printing
    ULONG editorThreads = 0;                        // the editor's counter until the editor is loaded
    std::vector<ULONG> refs;                        // block references to give back at the end

    HostBlocks();
    ~HostBlocks();
    // Fills the defaults; dirs are the home and log folders.
    void Fill(CoreModule& core, const std::string& homeDir, const std::string& logDir);
    void Release(CoreModule& core);
};

