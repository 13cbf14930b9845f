// One directory pane of the main window: a directory window whose window
// word 0 holds the pane's DirWndData, with a tree container of the drives
// and their folders (read when a branch opens), a details container of the
// files of the selected folder, and a status field. Every window of a pane
// belongs to the main thread.
#pragma once
#include "tarncore/tarncore.h"
#include <string>
#include <vector>

class HostApp;

class DirPane {
public:
    DirWndData data{};       // the pane's data, in window word 0 of its window
    DriveInfo drives[27]{};  // by drive number (A = 1)
    SelectionList selection{};
    HWND window = 0, tree = 0, files = 0, status = 0, object = 0;
    std::string filter;  // the filter text; empty: every file
    std::string folder;  // the folder shown, in drive form ("C:\\home\\me")

    // Makes the pane's windows as child `id` of parent; number is 1 or 2.
    bool Create(HostApp& app, HWND parent, USHORT id, ULONG number);
    void Destroy();
    void Layout(LONG cx, LONG cy);

    // Opens the tree along a folder (drive form or Linux path), selects it and
    // lists its files. False with a message text when it is not a folder.
    bool GoTo(const std::string& path, std::string* error);
    // Lists the files of the folder shown again (after a filter change).
    void Relist();
    void SetFilter(const std::string& text);
    // Puts the cursor on the file of that name and selects it; false when
    // the folder shown has none.
    bool SelectFile(const std::string& name);
    // Reads a file record's date, size and attributes from disk again.
    void RefreshRecord(FileRecord* rec);
    // The full name of the current (cursored) file, or "".
    std::string CurrentFile();
    // The text the status field shows for the files listed.
    std::string FilesSummary();
    HostApp& app() { return *app_; }

    // Tree (PaneTree.cpp).
    void FillDrives();
    TreeRecord* ReadBranch(TreeRecord* rec);  // reads the folders below rec once
    TreeRecord* ChildNamed(TreeRecord* parent, const std::string& name);
    TreeRecord* RootOf(ULONG drive);
    void SelectInTree(TreeRecord* rec);
    // Files (PaneFiles.cpp).
    void SetUpColumns();
    void ListFiles();
    void ClearFiles();

    static MRESULT EXPENTRY WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    static DirPane* Of(HWND window);

private:
    MRESULT OnControl(USHORT id, USHORT code, MPARAM mp2);
    TreeRecord* NewTreeRecord(TreeRecord* parent, const std::string& path, const std::string& text, ULONG drive,
                              bool placeholder);
    void InsertTree(TreeRecord* rec, TreeRecord* parent);
    ULONG Ref(const void* p);

    HostApp* app_ = nullptr;
    std::vector<ULONG> fileRefs_;  // references of file records, given back when they go
    ULONG selectionRef_ = 0, paneRef_ = 0;
    std::vector<ULONG> refs_;      // other references of this pane
    bool listing_ = false;
};
