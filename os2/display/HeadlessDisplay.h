// The headless display: the desktop is an image in memory. Nothing is shown;
// the test kit injects input and reads pixels.
#pragma once
#include "os2/internal/Display.h"
#include <string>

namespace os2 {

class HeadlessDisplay : public Display {
public:
    HeadlessDisplay(int width, int height) : desktop_(width, height) {}
    const char* Name() const override { return "headless"; }
    Surface& Desktop() override { return desktop_; }
    void MarkDirty(const RECTL&) override {}
    // A clipboard of its own stands in for the desktop's, so that the
    // bridging paths run in tests too.
    bool HasDesktopClipboard() const override { return true; }
    std::optional<std::string> DesktopClipboardText() override { return clipboard_; }
    void SetDesktopClipboardText(const std::string& text) override { clipboard_ = text; }

private:
    Surface desktop_;
    std::optional<std::string> clipboard_;
};

}  // namespace os2
