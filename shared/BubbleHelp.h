// The bubble help of the file manager's main window: a small yellow bubble
// with a help text over the control the pointer rests on. The input hook
// (TWHookInput) watches the pointer and the buttons, the hit test picks the
// help entry under the pointer (some controls have two halves with texts of
// their own), and the "BubbleHelp" window waits, shows and hides itself.
// Everything runs on the file manager's main thread.
#pragma once
#include "os2.h"
#include <string>

namespace tw {

// Messages of the bubble window, and its timers.
constexpr ULONG kBubbleButtonUp = 4332, kBubbleButtonDown = 4333, kBubbleResting = 4334, kBubbleShowNow = 4336;
constexpr ULONG kBubbleDelayTimer = 32760, kBubbleDisplayTimer = 32757;

// Offsets inside the bubble settings block (window word 0 of the bubble
// settings window): the delay and display values and the font text.
constexpr size_t kBubbleDelayOffset = 100, kBubbleDisplayOffset = 104, kBubbleFontOffset = 148;
constexpr size_t kBubbleFontSize = 64;
// The main client's window word that holds the BblData reference.
constexpr LONG kClientBblWord = 92;

struct BubbleEntry {
    USHORT id;  // window ids up to FID_CLIENT and FID_MENU
    const char* text;
};

// The help table, ended by an entry with id 0.
const BubbleEntry* BubbleTable();
// The first entry with the id: its text (a copy) and index; -1 when none.
int BubbleFindText(USHORT id, std::string& text);
// The id of the entry under a point of the parent's coordinates, 0 when none.
USHORT BubbleHitTest(HWND parent, POINTL point);
// Asks for a bubble over the control under the pointer, or hides the bubble.
void BubbleCheckPointer(HWND window, HWND parent, POINTL desktopPoint);
// Draws the text line by line, each line below the previous one.
void BubbleDrawText(HPS hps, RECTL rect, const std::string& text, ULONG flags);
// The bubble window procedure.
MRESULT EXPENTRY BubbleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Shared state of hook and window.
bool BubbleVisible();
void HideBubble(bool toBottom);
bool EitherPaneBusy();

}  // namespace tw
