// Message boxes and the clipboard.
#include "os2/pm/testkit/PmTestKit.h"
#include "os2/internal/Display.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Drives message boxes by keyboard and passes text between the PM clipboard and the desktop's. A
// message box holds up pm.Run until it is answered, so a helper thread asks while the test thread
// waits for the box to become active, presses Enter and joins. The clipboard test checks the
// conversion between code page 850 and UTF-8 in both directions.
HWND ActiveFrame() { return WinQueryActiveWindow(HWND_DESKTOP); }

std::string TitleOf(HWND frame) { return os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)); }

TEST(MessageBox, EnterPressesTheDefaultButton) {
    os2::pmtest::PmThread pm;
    std::atomic<ULONG> result{0};
    std::thread asker([&] {
        result = pm.Run([] { return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Save the changes?", "Question", 7, MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_QUERY); });
    });
    // The key must not be sent before the box is active, or it would go elsewhere and leave the
    // asker waiting.
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return ActiveFrame() && TitleOf(ActiveFrame()) == "Question"; }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressKey(VK_ENTER);
    asker.join();
    // MB_DEFBUTTON2 makes the second of Yes, No and Cancel the default.
    EXPECT_EQ(result.load(), ULONG(MBID_NO));
}

TEST(MessageBox, CustomButtonsReturnTheirIds) {
    os2::pmtest::PmThread pm;
    std::atomic<ULONG> result{0};
    std::thread asker([&] {
        result = pm.Run([] {
            // MB2INFO has room for one button at its end; the array behind it holds the second,
            // and cb covers both.
            struct { MB2INFO info; MB2D more[1]; } box{};
            box.info.cb = sizeof(box);
            box.info.cButtons = 2;
            box.info.flStyle = MB_MOVEABLE;
            std::strcpy(box.info.mb2d[0].achText, "~Keep");
            box.info.mb2d[0].idButton = 501;
            std::strcpy(box.more[0].achText, "Cancel");
            box.more[0].idButton = MBID_CANCEL;
            return WinMessageBox2(HWND_DESKTOP, HWND_DESKTOP, "Two buttons", "Custom", 8, &box.info);
        });
    });
    ASSERT_TRUE(os2::pmtest::WaitUntil([] { return ActiveFrame() && TitleOf(ActiveFrame()) == "Custom"; }));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    os2::pmtest::PressKey(VK_ENTER);  // the first button is the default
    asker.join();
    EXPECT_EQ(result.load(), 501u);
}

TEST(Clipboard, TextRoundTripsWithCodePageCharacters) {
    os2::pmtest::PmThread pm;
    // The literal is split after \xe1 because the following e would otherwise be read as another
    // hex digit.
    static char block[] = "Gr\x81\xe1" "e \x82t\x82";  // "Grüße été" in CP 850
    pm.Run([&] {
        HAB hab = pm.hab();
        ASSERT_TRUE(WinOpenClipbrd(hab));
        WinEmptyClipbrd(hab);
        // CFI_OWNERFREE: the block stays the caller's.
        ASSERT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<CLIPDATA>(block), CF_TEXT, CFI_POINTER | CFI_OWNERFREE));
        EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), reinterpret_cast<CLIPDATA>(block));
        ASSERT_TRUE(WinCloseClipbrd(hab));
        EXPECT_FALSE(WinSetClipbrdData(hab, 0, CF_TEXT, 0));  // not open any more
    });
    EXPECT_EQ(os2::CurrentDisplay().DesktopClipboardText().value_or(""), "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
    // What a desktop program puts there arrives in the process code page.
    os2::CurrentDisplay().SetDesktopClipboardText("na\xC3\xAFve \xE2\x82\xAC");  // "naïve €": no euro in CP 850
    std::string got = pm.Run([&] {
        HAB hab = pm.hab();
        WinOpenClipbrd(hab);
        auto p = reinterpret_cast<const char*>(WinQueryClipbrdData(hab, CF_TEXT));
        std::string s = p ? p : "";
        WinEmptyClipbrd(hab);
        WinCloseClipbrd(hab);
        return s;
    });
    // The ï becomes 0x8b in code page 850, and the euro sign, which has no place there, becomes a
    // question mark.
    EXPECT_EQ(got, "na\x8bve ?");
}

}  // namespace
