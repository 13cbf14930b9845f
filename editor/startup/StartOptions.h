// The argument text of a start: options after the first '/' and the file
// names before it, blank-separated, a name with blanks in double quotes.
#pragma once
#include <string>
#include <vector>
#include "editor/startup/EditorState.h"

namespace quillpad {

// Reads the options /B /C /E /H /M /R (later ones win) into the flags and
// cuts the text at the first '/'. /B counts only when the window that was
// active at the start still shows (`activeShowing`).
void ParseStartOptions(std::string& text, StartFlags& flags, bool activeShowing);

// Splits the names into `names` (at most 100; an empty name stands for two
// blanks in a row). Clears OpenModeRequest when a name was found. Returns
// the number of names.
int SplitFileList(const std::string& text, std::vector<std::string>& names, StartFlags& flags);

}  // namespace quillpad
