// The program's main window: a frame with the menu bar of the menu table
// and a client that holds the two directory panes side by side and, along
// the bottom, the info bar (message line, the "~Size" button, the
// directory count) and the thread bar. The main object window takes the
// messages the libraries post to the program.
#pragma once
#include "os2/pmwin.h"

class HostApp;

struct MainWindow {
    HAB hab = 0;
    HWND frame = 0, client = 0, menu = 0, infoBar = 0, msgLine = 0, sizeButton = 0, dirCount = 0, threadBar = 0,
         object = 0;
    HWND bubbleSettings = 0;  // holds the bubble settings block in its window word 0
    unsigned char bubbleBlock[256] = {};

    // Creates the windows and enters their handles in the blocks.
    bool Create(HAB hab, HostApp& app);
    // Shows the bubble help over the main window's controls (after TARNCORE
    // has the blocks): the bubble window and the queue's input hook.
    void StartBubbleHelp(HostApp& app);
    void Destroy();
};

// The program of the windows here (one per process).
HostApp* TheApp();
