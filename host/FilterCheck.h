// Checks a filter text before a pane takes it, so that a mistyped term gets
// a clear message instead of a list that silently shows nothing.
#pragma once
#include <string>

// True when the text can be a filter; otherwise false with the reason.
bool CheckFilterText(const std::string& text, std::string* reason);
