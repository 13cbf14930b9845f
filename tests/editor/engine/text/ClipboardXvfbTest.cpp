// The block operations on the desktop's clipboard: under a real X server
// (Xvfb) with the SDL display, a copied column block is what `xclip -o`
// reads, and text that `xclip -i` offers is what a paste inserts.
#include <signal.h>
#include <functional>
#include <thread>
#include "editor/engine/exec/PmClipboard.h"
#include "os2/pm/testkit/PmTestKit.h"
#include "tests/editor/engine/text/TextFixture.h"
#include "tests/os2/pm/demo/XvfbSession.h"
#include "os2.h"
#include "os2/internal/Display.h"

// The X, SDL and D-Bus libraries keep a few allocations to the end; they
// are not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libXext\nleak:libXcursor\nleak:libXi\n";
}

namespace {

using namespace xvfbtest;

// The engine's window side with the window system's clipboard.
class DesktopServices final : public RecordingWindowServices {
public:
    explicit DesktopServices(HAB hab) : clip_(hab) {}
    BOOL OpenClipboard() override { return clip_.Open(); }
    std::string QueryClipboardText() override { return clip_.Text(); }
    BOOL EmptyClipboard() override { return clip_.Empty(); }
    BOOL SetClipboardData(const char* text, LONG length) override { return clip_.SetText(text, length); }
    BOOL SetClipboardText(const std::string& text) override { return clip_.SetText(text.data(), static_cast<LONG>(text.size())); }
    void CloseClipboard() override { clip_.Close(); }
    BOOL CloseClipboardChecked() override { return clip_.Close(); }

private:
    PmClipboard clip_;
};

// Xvfb, and the process's display on it, which goes before the server does.
struct DesktopSession {
    Xvfb x;
    ~DesktopSession() { os2::ShutdownDisplay(); }
};

TEST(DesktopClipboard, ACopiedColumnBlockReachesXclipAndXclipTextPastes) {
    DesktopSession session;
    Xvfb& x = session.x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    setenv("DISPLAY", x.display.c_str(), 1);
    setenv("TW_DISPLAY", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> env = {"DISPLAY=" + x.display};
    os2::pmtest::PmThread pm(false);
    std::unique_ptr<TextWorld> w;
    std::unique_ptr<DesktopServices> services;
    pm.Run([&] {
        w = std::make_unique<TextWorld>();
        services = std::make_unique<DesktopServices>(pm.hab());
        SetWindowServices(services.get());
        w->Load("name  size\r\nalpha 12\r\nbeta  7\r\n");
        w->MarkColumns(1, 1, 3, 6);
        ASSERT_EQ(CopyBlockTo(&w->cursor, kToClipboard), 1);
    });
    std::string out = w->Path("xclip.out");
    std::string got;
    EXPECT_TRUE(Eventually([&] { return (got = XclipOutput(env, out)) == "name \r\nalpha\r\nbeta \r\n"; })) << got;

    // Another program takes the clipboard; the paste inserts its text.
    std::string in = w->WriteFile("xclip.in", "from x\nline two");
    pid_t xclip = Spawn({"xclip", "-quiet", "-i", "-selection", "clipboard", in}, env, w->Path("xclip-i.out"));
    ASSERT_GT(xclip, 0);
    std::string seen;
    EXPECT_TRUE(Eventually([&] {
        pm.Run([&] { GetClipboardText(&seen); });
        return seen == "from x\nline two";
    })) << seen;
    pm.Run([&] {
        OptionsOf(&w->cursor).ColumnBlocking = 0;
        ClearBlock(&w->cursor);
        GoToOffset(&w->cursor, 0, 0, 1);
        ASSERT_EQ(PasteBlock(&w->cursor), 1);
        EXPECT_EQ(w->Text(), "from x\nline twoname  size\r\nalpha 12\r\nbeta  7\r\n");
    });
    kill(xclip, SIGTERM);
    WaitFor(xclip, std::chrono::seconds(10));
    pm.Run([&] {
        // The clipboard gives back the text it holds.
        WinOpenClipbrd(pm.hab());
        WinEmptyClipbrd(pm.hab());
        WinCloseClipbrd(pm.hab());
        w.reset();
        services.reset();
    });
}

}  // namespace
