// Branch counting for TARNCORE's own callers (the file information dialog).
#pragma once
#include "tarncore/tarncore.h"
#include <string>

namespace tw {

// The process-wide exact-numbers flag: the file information dialog sets
// it, and a count clears it when its totals switch to kilobytes.
void SetExactNumbers(bool exact);
bool ExactNumbers();
// The status text TARNCORE keeps for a pane number (80 characters).
std::string PaneStatusText(ULONG pane);

}  // namespace tw
