// Drives the engine from a script, one operation per line, without
// windows: for tests and scripted checks. `print` writes the text, cursor,
// block, marks and undo state.
#pragma once
#include <iosfwd>

// Runs the script; returns the number of lines that failed (unknown
// operations, bad arguments), each reported on the output as "error: ...".
int RunEngineScript(std::istream& script, std::ostream& out);
