// What the file dialog keeps for one run, and the directory work it asks
// of the file system: drive-form paths ("C:\a\b"), listings and .TYPE EAs.
#pragma once
#include "os2/internal/ResourceTemplates.h"
#include "os2/pmfiledlg.h"
#include <string>
#include <vector>

namespace os2::dlg {

struct FileDialogState {
    PFILEDLG fd = nullptr;
    std::string dir;         // current directory in drive form, "C:\" for a root
    std::string pattern;     // name pattern of the file list ("*", "*.txt")
    std::string type;        // .TYPE filter, "" for all files
    std::vector<std::string> dirItems;  // full directory of each directory-list item
    bool filling = false;    // the dialog itself changes the lists: their notices are ignored
};

// The state of a file dialog window, or null.
FileDialogState* FindFileDialog(HWND hwnd);

// Paths in drive form.
std::string JoinPath(const std::string& dir, const std::string& name);
bool HasWildcard(const std::string& name);
// The full drive form of a name (relative names start at dir), with "."
// and ".." resolved; "" when it cannot be a path on a mapped drive.
std::string FullPathOf(const std::string& dir, const std::string& name);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// The directory above a drive-form path ("C:\a" for "C:\a\b"; a root stays).
std::string ParentOf(const std::string& dir);
// The current directory of a drive letter in drive form, "" when unmapped.
std::string CurrentDirOfDrive(char drive);

// The sub-directories and the files matching pattern in dir, sorted
// without case; false when the directory cannot be read.
bool ListDirectory(const std::string& dir, const std::string& pattern, std::vector<std::string>* dirs,
                   std::vector<std::string>* files);
// The .TYPE values of a file (an EAT_ASCII value or the ASCII entries of
// an EAT_MVMT one); empty when it has none.
std::vector<std::string> FileTypesOf(const std::string& path);
// The letters of the mapped drives, A first.
std::vector<char> MappedDriveLetters();

// The standard template, or the program's custom one; false when the
// custom template is missing or damaged.
bool FileDialogTemplate(const FILEDLG& fd, DialogTemplate* out);

}  // namespace os2::dlg
