// The fonts and colours the user drops on a main window's title bar, menu,
// status line and toolbar: kept in the "PresParams" record of
// "QUILLPAD.INI" (640 bytes; fonts in the "size.face" form, colours as RGB
// values) and applied to the next main windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "editor/records/MainWindow.h"

// Offsets and sizes of the record's parts.
namespace presparams {
constexpr size_t kTitleFont = 0, kTitleFontSize = 68;
constexpr size_t kTitleTextBack = 68, kTitleTextFore = 72, kTitleActive = 76;
constexpr size_t kMenuFont = 80, kFontSize = 72;
constexpr size_t kMenuFore = 152, kMenuBack = 156;
constexpr size_t kStatusFont = 160, kStatusFore = 232, kStatusBack = 236;
constexpr size_t kToolFont = 240, kToolFore = 312, kToolBack = 316;
constexpr size_t kButtonFore = 392, kButtonBack = 396;
constexpr size_t kNormalFore = 472, kNormalBack = 476;
constexpr size_t kRecordSize = 640;
}  // namespace presparams

// A colour or colour index of the record.
int32_t PresParamValue(size_t offset);
void SetPresParamValue(size_t offset, int32_t value);
// A font of the record: its text up to the first NUL within its field.
std::string PresParamFont(size_t offset, size_t size);

// Reads the fonts and colours of the main window's title bar, menu and,
// while shown, status line and toolbar into the record; nothing while the
// editor closes or the window loads.
void SavePresParams(MainWindow* main);
// Applies the record to the main window's title bar, status line (with
// its buttons) and toolbar; once per main window.
void ApplyPresParams(MainWindow* main, HWND frame);
// Applies the record's menu font and colours to a menu.
void ApplyMenuFont(MainWindow* main, HWND menu);
// The main window applies the record again at its next ApplyPresParams.
void ForgetPresParamsApplied(MainWindow* main);
