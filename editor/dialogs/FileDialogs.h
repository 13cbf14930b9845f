// The file dialogs: the window system's standard file dialog run as a
// FileDialog object in the one-at-a-time scheme of the modal dialogs, over
// one FILEDLG record for the whole process, so that the next dialog starts
// where the last one ended. Names stay in drive form ("C:\dir\name").
// Everything here runs on the editor's thread.
#pragma once
#include <string>
#include <vector>
#include "editor/dialogs/DialogObject.h"
#include "editor/records/MainWindow.h"

// The shared record: its full-file field carries the start path in and
// the chosen name out; with multiple selection its list carries the names.
FILEDLG& FileDialogRecord();
// Clears the record and gives it its size on first use, and again after
// ClearFileDialogPrepared; the full-file field is kept.
void PrepareFileDialogRecord();
// The edit window clears the prepared flag before it puts a proposed name
// into the full-file field.
void ClearFileDialogPrepared();

class FileDialog : public DialogObject {
public:
    // Dialog id 0: the standard template. The title is cut to 79 characters.
    FileDialog(LONG mainWindow, LONG editWindow, HWND owner, const std::string& title);
    // 2 when another dialog runs; otherwise 1 when the dialog ran (the
    // button that ended it is in the record's lReturn), 0 when it could not.
    LONG Run() override;
    // Sets the dialog font on every control and keeps the file-name field
    // (in Result); everything goes on to the default file dialog procedure.
    MRESULT DlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override;

    char Title[80] = {};
};

// The titles the editor's callers use.
constexpr char kLoadFilesTitle[] = "Load File(s)";
constexpr char kLoadFileTitle[] = "Load file";
constexpr char kImportTitle[] = "Import file at cursor position";
constexpr char kSaveAsTitle[] = "Save file as";
constexpr char kSaveBlockTitle[] = "Save block to file";

// Asks for a file to read, starting in the directory of the last name, in
// LastDir or in the home directory. 1 chosen (the name in the record's
// full-file field), 2 cancelled or not shown.
LONG RunFileDialog(MainWindow* main, const std::string& title);
// The start path RunFileDialog puts into the full-file field for the
// field's text now, LastDir and the home directory.
std::string FileDialogStartPath(const std::string& fullFile, const std::string& lastDir, const std::string& home);
// Asks for files and opens them through StartEditor; RunFileDialog's result.
LONG LoadFilesDialog(MainWindow* main);
// The argument text of StartEditor for the chosen names: each name behind
// a blank, names with blanks in double quotes, a blank at the end. Names
// that hold a double quote cannot travel in it: they go to `refused`.
std::string StartTextOf(const std::vector<std::string>& names, std::vector<std::string>* refused);
// Asks for a name to save under and settles with the user what happens
// to an existing file. 1: save under the record's full-file field.
BOOL SaveAsDialog(MainWindow* main, const std::string& title);
// The name with the default extension when its last part has no point.
std::string WithDefaultExtension(const std::string& name);
// TARNCORE's rule for cutting a name to its directory ("C:\DIR\FILE.TXT"
// gives "C:\DIR", "C:\FILE" gives "C:\").
std::string DirectoryOf(const std::string& path);
