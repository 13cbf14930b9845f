// Reading and writing "QUILLPAD.INI" through the platform's profile calls,
// all keys under the application "Quillpad".
#pragma once
#include "editor/startup/IniRecords.h"
#include "editor/startup/Notices.h"

#include <functional>
#include <string>

namespace quillpad {

struct IniContext {
    std::string iniDir;      // the initialisation directory
    unsigned long hab = 0;   // anchor block of the editor's thread
    NoticeSink notify;       // message boxes
    std::function<void(const std::string&)> logError;  // the editor's error log
};

// "%s\QUILLPAD.INI", or without the backslash for a drive root ("C:\").
std::string IniFileName(const std::string& iniDir);

// Every default of a first start.
void InitIniSettings(IniSettings& ini, bool colorControls);

// Overlays the records from the file. Returns true when the file was found
// (false sets the first-run state: no saved positions).
bool ReadIniSettings(const IniContext& ctx, IniSettings& ini);
// Writes every key. Returns false when a key could not be written (each
// failure is also logged).
bool WriteIniSettings(const IniContext& ctx, const IniSettings& ini);

// Clamps counts and indexes and forces the terminators of every text field,
// so that a damaged file can never make the editor read out of bounds.
void SanitizeIniSettings(IniSettings& ini);

}  // namespace quillpad
