// The records of "QUILLPAD.INI" besides the settings record: per-file
// restore state, window positions, histories, colours and print data.
// Each is stored whole as one binary item; layouts are a file format.
#pragma once
#include "editor/startup/SettingsRecord.h"
#include "editor/records/EditOptions.h"
#include "editor/records/FindSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillpad {

// The 36-byte window-position record (the window system's SWP).
struct PositionRecord {
    int32_t fl;
    int32_t cy;
    int32_t cx;
    int32_t y;
    int32_t x;
    uint32_t hwndInsertBehind;
    uint32_t hwnd;
    uint32_t reserved1;
    uint32_t reserved2;
};
static_assert(sizeof(PositionRecord) == 36);

// Restore state of the file last shown in one edit window (364 bytes).
using ::EditOptions;

// "QuillpadPos": per main-window slot 0 to 11.
struct MainWindowPositions {
    int32_t AttachAll[12];
    int32_t DetachAll[12];
    PositionRecord Attached[12];
    PositionRecord Detached[12];
};
static_assert(sizeof(MainWindowPositions) == 960 && offsetof(MainWindowPositions, Attached) == 96 &&
              offsetof(MainWindowPositions, Detached) == 528);

// "ZoziRaraPos": per edit-window index 0 to 19.
struct EditWindowPositions {
    int32_t Detached[20];
    PositionRecord AttachedPos[20];
    PositionRecord DetachedPos[20];
};
static_assert(sizeof(EditWindowPositions) == 1520 && offsetof(EditWindowPositions, AttachedPos) == 80 &&
              offsetof(EditWindowPositions, DetachedPos) == 800);

constexpr int kExtensionNames = 30;
constexpr int kHistoryEntries = 20;

// Everything "QUILLPAD.INI" holds. The print records are copies of the file
// manager's print settings; the start-up code moves them to and from its
// settings block.
struct IniSettings {
    SettingsRecord settings{};
    EditOptions editOptions[kEditOptionsCount]{};
    FindSettings findSettings{};
    uint16_t extensionCount = 6;
    char extensionNames[kExtensionNames][20]{};
    char lastList[kHistoryEntries][260]{};
    HistoryRows findList{};
    HistoryRows replaceList{};
    std::string lastDir;
    int32_t colors[8]{};
    uint8_t presParams[640]{};
    char revision[24]{};
    char separators[40]{};
    MainWindowPositions mainPositions{};
    EditWindowPositions editPositions{};
    PositionRecord collectorPos{};
    PositionRecord clipbrdPos{};
    PositionRecord asciiWndPos{};
    PositionRecord saveLockPos{};
    uint8_t prnData[776]{};
    uint8_t prnData2[52]{};
    uint8_t prnData3[52]{};
};

}  // namespace quillpad
