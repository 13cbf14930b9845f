// Loading dialogs from templates, modal runs on the PM thread and on a
// worker thread with its own queue, and the dialog item helpers.
#include "tests/os2/dialogs/DialogTestSupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

using dialogtest::Recorder;
using dialogtest::RecordingDlgProc;

HWND ActiveFrame() { return WinQueryActiveWindow(HWND_DESKTOP); }
std::string TitleOf(HWND frame) { return os2::pmtest::WindowText(WinWindowFromID(frame, FID_TITLEBAR)); }
// Polled from the test thread while the dialog is still being made, so there may be no active
// window yet; that is checked before the title is asked for.
bool QuestionShows() { return ActiveFrame() && TitleOf(ActiveFrame()) == "Question"; }

bool Has(const std::vector<std::string>& v, const std::string& s) {
    for (auto& e : v)
        if (e == s) return true;
    return false;
}

// Created inside pm.Run, so the window belongs to the PM thread and its queue. The caller has to
// destroy it, again through pm.Run.
HWND MakeOwner(os2::pmtest::PmThread& pm) {
    return pm.Run([] {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        HWND client = 0;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, nullptr, "Owner", 0, 0, 0, &client);
        WinSetWindowPos(f, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ACTIVATE);
        return f;
    });
}

TEST(DialogManager, ModalRunOnAWorkerThreadWithItsOwnQueue) {
    os2::pmtest::PmThread pm;
    HWND owner = MakeOwner(pm);
    Recorder().Clear();
    // Only the address matters: it is handed to WinDlgBox and has to arrive unchanged at the
    // dialog procedure, which records it.
    int createParam = 42;
    std::atomic<ULONG> result{0};
    std::atomic<bool> queueMade{false};
    std::thread worker([&] {
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        queueMade = hmq != 0;
        // Does not return until the dialog is dismissed. Meanwhile the worker's own queue serves
        // the dialog, and the PM thread stays free for the owner window.
        result = WinDlgBox(HWND_DESKTOP, owner, RecordingDlgProc, NULLHANDLE, 200, &createParam);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    ASSERT_TRUE(os2::pmtest::WaitUntil(QuestionShows));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    EXPECT_TRUE(queueMade.load());
    EXPECT_FALSE(WinIsWindowEnabled(owner)) << "a modal run disables its owner";
    // The focus starts on the OK button, and the Enter key pressed next ends the run with that
    // button's id.
    EXPECT_EQ(dialogtest::FocusId(), USHORT(DID_OK));
    os2::pmtest::PressKey(VK_ENTER);
    // Joining first makes sure that WinDlgBox has returned, so the result is final and the owner
    // has been enabled again before both are checked.
    worker.join();
    EXPECT_EQ(result.load(), ULONG(DID_OK));
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_EQ(Recorder().createParams, &createParam);
    auto events = Recorder().Events();
    EXPECT_TRUE(Has(events, "init 1")) << (events.empty() ? "" : events[0]);
    EXPECT_TRUE(Has(events, "command 1"));
    pm.Run([&] { WinDestroyWindow(owner); });
}

// One key press and the result it should bring. A vkey of 0 means that the character in ch is
// typed instead.
struct KeyCase {
    const char* name;
    USHORT vkey;
    char ch;
    ULONG expected;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EndTheModalRunWithTheirButton) {
    const KeyCase& c = GetParam();
    os2::pmtest::PmThread pm;
    std::atomic<ULONG> result{0};
    // pm.Run blocks for as long as the dialog is open, so it is called from a helper thread;
    // otherwise the test could not go on to press the key.
    std::thread asker([&] { result = pm.Run([] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, RecordingDlgProc, NULLHANDLE, 200, nullptr); }); });
    ASSERT_TRUE(os2::pmtest::WaitUntil(QuestionShows));
    ASSERT_TRUE(os2::pmtest::WaitIdle());
    if (c.vkey) os2::pmtest::PressKey(c.vkey);
    else os2::pmtest::PressChar(c.ch);
    asker.join();
    EXPECT_EQ(result.load(), c.expected);
}

// One mnemonic is typed as a small letter and the other as a capital, so both forms have to work.
// The names become part of the test names, where googletest allows no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         ::testing::Values(KeyCase{"Enter", VK_ENTER, 0, DID_OK}, KeyCase{"Esc", VK_ESC, 0, DID_CANCEL},
                                           KeyCase{"MnemonicNo", 0, 'n', DID_CANCEL}, KeyCase{"MnemonicYes", 0, 'Y', DID_OK}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogManager, DismissFromAnotherThreadEndsTheRun) {
    os2::pmtest::PmThread pm;
    std::atomic<ULONG> result{0};
    std::thread asker([&] { result = pm.Run([] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 200, nullptr); }); });
    ASSERT_TRUE(os2::pmtest::WaitUntil(QuestionShows));
    // Called from the test thread, not from the one running the dialog. The number 77 has to come
    // out of WinDlgBox unchanged.
    EXPECT_TRUE(WinDismissDlg(ActiveFrame(), 77));
    asker.join();
    EXPECT_EQ(result.load(), 77u);
}

TEST(DialogManager, MissingTemplateIsAnError) {
    os2::pmtest::PmThread pm;
    // The two calls report the same failure differently: loading gives a null window handle, while
    // the modal run gives DID_ERROR in place of a button id.
    EXPECT_EQ(pm.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 999, nullptr); }), HWND(0));
    EXPECT_EQ(pm.Run([] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 999, nullptr); }), ULONG(DID_ERROR));
    EXPECT_EQ(WinProcessDlg(0), ULONG(DID_ERROR));
    EXPECT_FALSE(WinDismissDlg(0, 1));
}

TEST(DialogManager, CloseFromTheTitleBarCancels) {
    os2::pmtest::PmThread pm;
    std::atomic<ULONG> result{0};
    std::thread asker([&] { result = pm.Run([] { return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 200, nullptr); }); });
    ASSERT_TRUE(os2::pmtest::WaitUntil(QuestionShows));
    // Posts the command that the system menu's Close sends. No button is involved, yet the run
    // must end as if Cancel had been chosen.
    WinPostMsg(ActiveFrame(), WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    asker.join();
    EXPECT_EQ(result.load(), ULONG(DID_CANCEL));
}

// value is compared only where ok is TRUE; in the refused cases it is just a filler.
struct ShortCase {
    const char* text;
    BOOL fSigned;
    BOOL ok;
    SHORT value;
};

TEST(DialogItems, QueryDlgItemShortReadsNumbersAndRefusesTheRest) {
    os2::pmtest::PmThread pm;
    // Loading does not start a modal run, so the dialog stays open across several pm.Run calls
    // until it is destroyed at the end.
    HWND dlg = pm.Run([] { return WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, WinDefDlgProc, NULLHANDLE, 200, nullptr); });
    ASSERT_NE(dlg, HWND(0));
    // The limits depend on fSigned. 65535 is allowed as an unsigned number and comes back in a
    // SHORT with the same bits, which read as -1; 32768 is one too many for a signed number, and
    // 70000 too many even for an unsigned one. Spaces around a number are accepted, but a letter
    // behind it spoils the whole text.
    const ShortCase cases[] = {
        {"123", FALSE, TRUE, 123}, {" -5 ", TRUE, TRUE, -5}, {"-5", FALSE, FALSE, 0}, {"abc", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},      {"70000", FALSE, FALSE, 0}, {"65535", FALSE, TRUE, SHORT(-1)}, {"32768", TRUE, FALSE, 0},
        {"12x", TRUE, FALSE, 0},
    };
    for (const auto& c : cases) {
        SHORT v = 0;
        BOOL ok = pm.Run([&] {
            WinSetDlgItemText(dlg, 201, c.text);
            return WinQueryDlgItemShort(dlg, 201, &v, c.fSigned);
        });
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    pm.Run([&] {
        // The value travels as a USHORT, so -12 is passed as 65524. TRUE has it read as signed
        // again, which gives "-12", 3 characters without the closing zero.
        EXPECT_TRUE(WinSetDlgItemShort(dlg, 201, USHORT(-12), TRUE));
        char text[16];
        EXPECT_EQ(WinQueryDlgItemText(dlg, 201, sizeof(text), text), 3u);
        EXPECT_STREQ(text, "-12");
        EXPECT_EQ(WinQueryDlgItemTextLength(dlg, 201), 3);
        EXPECT_FALSE(WinSetDlgItemText(dlg, 999, "x"));
        EXPECT_EQ(WinQueryDlgItemText(dlg, 999, sizeof(text), text), 0u);
        // The buffer still held "-12" from before, so the empty string shows that a failed query
        // clears it.
        EXPECT_STREQ(text, "");
        // The call gives back the state before the change, which is 0; the query after it sees the
        // new one.
        EXPECT_EQ(WinCheckButton(dlg, DID_OK, 1), 0);
        EXPECT_EQ(WinQueryButtonCheckstate(dlg, DID_OK), 1);
        WinEnableControl(dlg, DID_CANCEL, FALSE);
        EXPECT_FALSE(WinIsControlEnabled(dlg, DID_CANCEL));
        WinDestroyWindow(dlg);
    });
}

}  // namespace
