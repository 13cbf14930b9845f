// The screen the window system draws on. Two backends share this interface:
// headless (the desktop is an image in memory, input comes from the test
// kit) and SDL (the desktop shown in a real window). TW_DISPLAY=headless|sdl
// chooses; without it SDL is taken when $DISPLAY or $WAYLAND_DISPLAY is set.
//
// The window services draw into Desktop() from the threads that own the
// windows; the backend presents what was marked dirty from its own thread.
#pragma once
#include "os2/pmtypes.h"
#include "os2/internal/Surface.h"
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace os2 {

class Display {
public:
    virtual ~Display() = default;
    virtual const char* Name() const = 0;
    virtual Surface& Desktop() = 0;
    // A part of the desktop (PM coordinates) changed and should be shown.
    virtual void MarkDirty(const RECTL& rect) = 0;
    // Desktop clipboard (UTF-8); none without a desktop to bridge to.
    virtual bool HasDesktopClipboard() const { return false; }
    virtual std::optional<std::string> DesktopClipboardText() { return std::nullopt; }
    virtual void SetDesktopClipboardText(const std::string&) {}
    // Shape of the mouse pointer (an SPTR_ value).
    virtual void SetPointerShape(long) {}
    virtual void SetTitle(const std::string&) {}
    virtual void Beep() {}
};

// The display of this process, made on first use (first WinInitialize).
Display& CurrentDisplay();
// The desktop's pixels are written by every thread that paints (worker
// threads paint views too) and read by the backend and the test kit: each
// drawing call through a window presentation space, each pixel move,
// cursor flip, background fill, resize and read holds this lock. It is
// always taken last, and nothing waits for another lock while holding it.
std::mutex& DesktopPixelsLock();
// Ends the display (at the last WinTerminate); the next use makes a new one.
void ShutdownDisplay();
// Which backend CurrentDisplay() would choose now: "headless" or "sdl".
std::string ChosenDisplayName();
// Writes the desktop (or a part of it, PM coordinates) as a PNG file.
bool WriteSurfacePng(const Surface& surface, const std::string& path, const RECTL* part = nullptr);

}  // namespace os2
