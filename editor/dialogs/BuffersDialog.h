// The buffers dialog (template 4200): a modeless window that lists the
// buffers of one main window (the edit windows showing each, its file name,
// modified and locked) and makes one the active edit window's buffer,
// saves it, toggles its lock or closes it. Each main window has at most
// one. Rows stand for buffer indexes, so two buffers of one name are never
// mixed up. Everything here runs on the editor's thread.
#pragma once
#include <string>
#include <vector>
#include "os2/pmdlg.h"
#include "editor/records/MainWindow.h"

constexpr ULONG kBuffersDialogId = 4200;
constexpr USHORT kBuffersWindows = 4416, kBuffersNames = 4418, kBuffersModified = 4420, kBuffersLocked = 4422;
constexpr USHORT kBuffersSave = 4406, kBuffersLock = 4404, kBuffersClose = 4410, kBuffersHelp = 4432;
constexpr USHORT kBuffersModHeading = 4424, kBuffersLockHeading = 4426, kBuffersActiveNumber = 4430,
                 kBuffersSelectedNumber = 4428, kBuffersBox = 4412;
// Posted to itself when one list scrolled: the others follow.
constexpr ULONG WM_QP_SYNCLISTS = WM_USER + 500;

// What the main window hands the dialog at creation.
struct BuffersCreateRecord {
    LONG mainWindow;
    LONG editWindow;
    LONG buffer;
};

// Opens the main window's buffers dialog, or shows the one that is open.
HWND OpenBuffersDialog(MainWindow* main);
MRESULT EXPENTRY BuffersDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY BuffersFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The texts of one row of buffer `b` in main window `main`: windows,
// file name, modified, locked.
struct BufferRow {
    LONG buffer;
    std::string windows, name, modified, locked;
};
std::vector<BufferRow> BufferRowsOf(const MainWindow* main);

// Refills the lists of the dialog (the rows of the allocated buffers).
void FillBufferList(HWND dialog);
// Selects a row in the four lists and sets the buttons for its buffer.
void SelectBufferRow(HWND dialog, LONG row);
