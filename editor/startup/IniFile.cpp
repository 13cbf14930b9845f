/*
 * Moves the IniSettings record between memory and the profile file, one key for each stored item.
 * A start calls InitIniSettings first, because a record whose key is missing or has another size
 * mostly keeps the value it had before the read. Once the keys are read, SanitizeIniSettings
 * brings counts, indexes and text ends into range. WriteIniSettings uses the same key names and
 * sizes, so a change on one side must be matched on the other.
 */
#include "editor/startup/IniFile.h"

#include <os2.h>

#include <algorithm>
#include <cstring>

namespace quillpad {
namespace {

const char kApp[] = "Quillpad";
const char kIniError[] = "Initialization file error";
constexpr int kIniHelpId = 4000;

const char kDefaultSeparators[] = {' ', ':', ';', '.', ',', '/', '\\', '=', '-', '+', '*', '>', '<',
                                   '[', ']', '{', '}', '(', ')', '&', '|', '\t', '\r', '\n', '\t'};
static_assert(sizeof kDefaultSeparators == 25);

template <size_t N>
void Copy(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

template <size_t N>
void Terminate(char (&field)[N]) { field[N - 1] = '\0'; }

// Reads a key only when its stored size is the record's size; a key of
// another size, or a missing one, leaves the record as it was.
void ReadExact(HINI ini, const char* key, void* record, ULONG size) {
    ULONG stored = 0;
    if (!PrfQueryProfileSize(ini, kApp, key, &stored) || stored != size) return;
    ULONG got = size;
    // Reads into a buffer of its own and copies only when the full size arrived, so a failed read
    // cannot leave the record half overwritten.
    std::vector<uint8_t> buffer(size);
    if (PrfQueryProfileData(ini, kApp, key, buffer.data(), &got) && got == size) std::memcpy(record, buffer.data(), size);
}

bool FileExists(const std::string& name) {
    FILESTATUS3 status{};
    // Only ERROR_FILE_NOT_FOUND counts as missing; after any other error the caller goes on to the
    // open, which reports a failure itself.
    return DosQueryPathInfo(name.c_str(), FIL_STANDARD, &status, sizeof status) != ERROR_FILE_NOT_FOUND;
}

bool HasSize(const PositionRecord& p) { return p.cx != 0 && p.cy != 0; }

}  // namespace

// Three characters is a bare root: "C:\" gives "C:\QUILLPAD.INI", while "C:\Q" has four and gives
// "C:\Q\QUILLPAD.INI".
std::string IniFileName(const std::string& iniDir) {
    return iniDir.size() >= 4 ? iniDir + "\\QUILLPAD.INI" : iniDir + "QUILLPAD.INI";
}

void InitIniSettings(IniSettings& ini, bool colorControls) {
    // Starting from a fresh record drops whatever an earlier start left, and its zeros end the
    // texts that are not filled below.
    ini = IniSettings{};
    ini.settings = DefaultSettings(colorControls);
    const int32_t colors[8] = {7, 0xFF0000, 0, 13, 0, 1, 0, 15};
    std::copy(std::begin(colors), std::end(colors), ini.colors);
    const char* extensions[] = {"", ".TXT", ".DOC", ".CPP", ".C", ".ASM"};
    ini.extensionCount = 6;
    for (int i = 0; i < 6; ++i) Copy(ini.extensionNames[i], extensions[i]);
    // The list fills 25 of the 40 bytes; the other 15 stay zero from the reset above.
    std::memcpy(ini.separators, kDefaultSeparators, sizeof kDefaultSeparators);
}

void SanitizeIniSettings(IniSettings& ini) {
    SettingsRecord& s = ini.settings;
    ini.extensionCount = std::min<uint16_t>(ini.extensionCount, kExtensionNames);
    // An index outside 0 to 29, say 30 or -1, falls back to 1, which is ".TXT" in the default
    // list.
    if (s.DefExtension < 0 || s.DefExtension >= kExtensionNames) s.DefExtension = 1;
    // Ranges the options dialog keeps; a tab size of 0 would divide by zero.
    s.TabSize = std::clamp(s.TabSize, 2, 16);
    s.AutoSaveTime = std::clamp(s.AutoSaveTime, 1, 30);
    s.MsgTimeout = std::clamp(s.MsgTimeout, 1, 30);
    Terminate(s.FontName);
    Terminate(s.KeyFileName);
    Terminate(s.PageFont);
    Terminate(s.QuoteChar);
    Terminate(s.FillChar);
    Terminate(s.FindChar);
    for (auto& name : ini.extensionNames) Terminate(name);
    for (auto& name : ini.lastList) Terminate(name);
    TerminateHistoryRows(ini.findList);
    TerminateHistoryRows(ini.replaceList);
    SanitizeFindSettings(ini.findSettings);
    for (auto& options : ini.editOptions) Terminate(options.FileName);
    Terminate(ini.revision);
    if (ini.lastDir.size() > 259) ini.lastDir.resize(259);
}

bool ReadIniSettings(const IniContext& ctx, IniSettings& ini) {
    // Without a directory there is nothing to read, yet the result is true, so the caller does not
    // take this for a first run.
    if (ctx.iniDir.empty()) return true;
    const std::string name = IniFileName(ctx.iniDir);
    // This must come before the open, as PrfOpenProfile creates a file that is missing and a first
    // run could no longer be told.
    if (!FileExists(name)) return false;

    HINI file = PrfOpenProfile(HAB(ctx.hab), name.c_str());
    if (!file) {
        if (ctx.notify)
            ctx.notify({"Cannot process initialization file\n" + name + ".Creating a new QUILLPAD.INI file.", kIniError,
                        NoticeIcon::Error, NoticeButtons::Cancel, kIniHelpId});
        return true;
    }

    // The record begins with its own size. The zero-filled buffer makes a missing key read as size
    // 0, which fails the test below, so the settings keep their defaults.
    std::vector<uint8_t> buffer(sizeof(SettingsRecord), 0);
    ULONG got = ULONG(buffer.size());
    PrfQueryProfileData(file, kApp, "Settings", buffer.data(), &got);
    int32_t size = 0;
    std::memcpy(&size, buffer.data(), sizeof size);
    if (size == int32_t(sizeof(SettingsRecord))) {
        std::memcpy(&ini.settings, buffer.data(), sizeof(SettingsRecord));
    } else if (ctx.notify) {
        ctx.notify({"Mis-match in saved parameters in\n " + name + ".\nUsing default setup.", "INI settings",
                    NoticeIcon::Warning, NoticeButtons::Ok, kIniHelpId});
    }

    // Zeroed first, so a missing or wrongly sized key leaves empty restore states and not the
    // earlier values.
    std::memset(static_cast<void*>(ini.editOptions), 0, sizeof ini.editOptions);
    ReadExact(file, "ASettings", ini.editOptions, sizeof ini.editOptions);
    uint8_t findSettings[kFindSettingsSize];
    // The find settings are stored in an encoded form of fixed size. Encoding the current ones
    // first means that a missing key decodes back to them.
    EncodeFindSettings(ini.findSettings, findSettings);
    ReadExact(file, "FindSettings", findSettings, sizeof findSettings);
    ini.findSettings = DecodeFindSettings(findSettings);
    ReadExact(file, "Extensions", &ini.extensionCount, sizeof ini.extensionCount);
    ReadExact(file, "ExtensionNames", ini.extensionNames, sizeof ini.extensionNames);
    ReadExact(file, "LastList", ini.lastList, sizeof ini.lastList);
    ReadExact(file, "FindList", ini.findList, sizeof ini.findList);
    ReadExact(file, "ReplaceList", ini.replaceList, sizeof ini.replaceList);
    char lastDir[261] = {};
    // A missing key gives the empty default, so lastDir is replaced in either case.
    PrfQueryProfileString(file, kApp, "LastDir", "", lastDir, 260);
    ini.lastDir = lastDir;
    ReadExact(file, "Colors", ini.colors, sizeof ini.colors);
    ReadExact(file, "PresParams", ini.presParams, sizeof ini.presParams);
    ReadExact(file, "Separators", ini.separators, sizeof ini.separators);
    ReadExact(file, "QuillpadPos", &ini.mainPositions, sizeof ini.mainPositions);
    ReadExact(file, "ZoziRaraPos", &ini.editPositions, sizeof ini.editPositions);
    ReadExact(file, "CollectorPos", &ini.collectorPos, sizeof ini.collectorPos);
    ReadExact(file, "ClipbrdPos", &ini.clipbrdPos, sizeof ini.clipbrdPos);
    ReadExact(file, "AsciiWndPos", &ini.asciiWndPos, sizeof ini.asciiWndPos);
    ReadExact(file, "SaveLockPos", &ini.saveLockPos, sizeof ini.saveLockPos);
    ReadExact(file, "PrnData", ini.prnData, sizeof ini.prnData);
    ReadExact(file, "PrnData2", ini.prnData2, sizeof ini.prnData2);
    ReadExact(file, "PrnData3", ini.prnData3, sizeof ini.prnData3);
    PrfCloseProfile(file);

    // Must follow the last key: the raw bytes copied above may hold an extension count of 40 or a
    // text without an end.
    SanitizeIniSettings(ini);
    ini.settings.PageOverlap = 2;
    return true;
}

bool WriteIniSettings(const IniContext& ctx, const IniSettings& ini) {
    if (ctx.iniDir.empty()) {
        if (ctx.notify)
            ctx.notify({"Cannot find initialization directory:  " + ctx.iniDir + ".", kIniError, NoticeIcon::Error,
                        NoticeButtons::Cancel, kIniHelpId});
        return false;
    }
    const std::string name = IniFileName(ctx.iniDir);
    HINI file = PrfOpenProfile(HAB(ctx.hab), name.c_str());
    if (!file) {
        if (ctx.notify)
            ctx.notify({"Cannot find initialization file:  " + name + ".", kIniError, NoticeIcon::Error,
                        NoticeButtons::Cancel, kIniHelpId});
        return false;
    }
    bool ok = true;
    // A failed key clears ok and is logged, but the remaining keys are still written, so one
    // failure costs only that item.
    auto write = [&](const char* key, const void* data, ULONG size) {
        if (PrfWriteProfileData(file, kApp, key, const_cast<void*>(data), size)) return;
        ok = false;
        if (ctx.logError) ctx.logError("Cannot write the key " + std::string(key) + " of " + name);
    };
    write("Settings", &ini.settings, sizeof ini.settings);
    write("ASettings", ini.editOptions, sizeof ini.editOptions);
    uint8_t findSettings[kFindSettingsSize];
    EncodeFindSettings(ini.findSettings, findSettings);
    write("FindSettings", findSettings, sizeof findSettings);
    write("Extensions", &ini.extensionCount, sizeof ini.extensionCount);
    write("ExtensionNames", ini.extensionNames, sizeof ini.extensionNames);
    write("LastList", ini.lastList, sizeof ini.lastList);
    write("FindList", ini.findList, sizeof ini.findList);
    write("ReplaceList", ini.replaceList, sizeof ini.replaceList);
    write("Colors", ini.colors, sizeof ini.colors);
    write("PresParams", ini.presParams, sizeof ini.presParams);
    if (ini.revision[0]) write("Revision", ini.revision, sizeof ini.revision);
    write("Separators", ini.separators, sizeof ini.separators);
    write("QuillpadPos", &ini.mainPositions, sizeof ini.mainPositions);
    write("ZoziRaraPos", &ini.editPositions, sizeof ini.editPositions);
    // A position with zero width or height is not written, so a value already in the file stays.
    if (HasSize(ini.collectorPos)) write("CollectorPos", &ini.collectorPos, sizeof ini.collectorPos);
    if (HasSize(ini.clipbrdPos)) write("ClipbrdPos", &ini.clipbrdPos, sizeof ini.clipbrdPos);
    if (HasSize(ini.asciiWndPos)) write("AsciiWndPos", &ini.asciiWndPos, sizeof ini.asciiWndPos);
    if (HasSize(ini.saveLockPos)) write("SaveLockPos", &ini.saveLockPos, sizeof ini.saveLockPos);
    write("PrnData", ini.prnData, sizeof ini.prnData);
    write("PrnData2", ini.prnData2, sizeof ini.prnData2);
    write("PrnData3", ini.prnData3, sizeof ini.prnData3);
    if (!ini.lastDir.empty() && !PrfWriteProfileString(file, kApp, "LastDir", ini.lastDir.c_str())) {
        ok = false;
        if (ctx.logError) ctx.logError("Cannot write the key LastDir of " + name);
    }
    // Writing can fail as late as the close, so that counts as a failed write too.
    if (!PrfCloseProfile(file)) {
        ok = false;
        if (ctx.logError) ctx.logError("Cannot close " + name);
    }
    return ok;
}

}  // namespace quillpad
