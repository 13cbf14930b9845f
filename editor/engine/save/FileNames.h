// The names the editor writes beside a text: the backup (".bak" and, while
// a backup is made, ".bakold"), the autosave copy (".bka", ".bkb", ...) and
// the sort work file (".srt"). Each replaces the extension of the name's
// last component: "C:\proj.v2\readme" gives "C:\proj.v2\readme.bak", never
// "C:\proj.bak", and a leading dot is no extension (".profile" gives
// ".profile.bak"). Names take '\' and '/' as separators.
#pragma once
#include <string>

namespace qp {

// The name without the extension of its last component (the whole name
// when that component has none).
std::string WithoutExtension(const std::string& name);
// The extension of the last component with its dot ("" when none).
std::string ExtensionOf(const std::string& name);

inline std::string BackupNameOf(const std::string& name) { return WithoutExtension(name) + ".bak"; }
inline std::string OldBackupNameOf(const std::string& name) { return BackupNameOf(name) + "old"; }
inline std::string FirstAutosaveNameOf(const std::string& name) { return WithoutExtension(name) + ".bka"; }
inline std::string SortWorkNameOf(const std::string& name) { return WithoutExtension(name) + ".srt"; }

// The folder part with its separator ("C:\x\" of "C:\x\a.txt"; "" for a
// bare name) and the last component.
std::string FolderPartOf(const std::string& name);
std::string LastComponentOf(const std::string& name);

// Names compared as the file system of the platform compares them:
// without regard to case, '\' and '/' alike.
bool SameFileName(const std::string& a, const std::string& b);

// True when the name, without regard to case, contains the text.
bool NameContains(const std::string& name, const std::string& part);

} // namespace qp
