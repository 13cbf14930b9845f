// The program's main window on the window system: a frame whose client holds
// the info bar with the message line and the thread bar, the main object
// window and the active directory window, whose window word 0 holds its pane
// data. The info bar hides the message line when TARNCORE's timer 12 ends.
#pragma once
#include "HostBlocks.h"
#include <functional>
#include <string>
#include <vector>

struct MainWindow {
    HAB hab = 0;
    HWND frame = 0, client = 0, infoBar = 0, msgLine = 0, threadBar = 0, object = 0, dirWindow = 0, paneObject = 0;
    HWND bubbleSettings = 0;  // holds the bubble settings block in its window word 0
    BYTE bubbleBlock[256] = {};
    // "File > Edit...": the files the user chose go to the editor.
    std::function<void(const std::vector<std::string>&)> onEditFiles;

    // Shows the bubble help over the main window's controls (after TARNCORE
    // has the blocks): the bubble window and the queue's input hook.
    void StartBubbleHelp(HostBlocks& blocks, CoreModule& core);

    // Creates the windows and enters their handles in the blocks.
    bool Create(HAB hab, HostBlocks& blocks, CoreModule& core);
    void Destroy();
};

// Window messages the libraries post to the program.
constexpr ULONG kWmObjectGone = 4328;    // WM_USER+232: an object thread ended after a trap
constexpr ULONG kWmThreadTrapped = 4330;  // WM_USER+234: a thread was trapped
