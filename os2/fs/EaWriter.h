// Writing EA lists to a file: the FEA2LIST of an EAOP2 checked first, then
// applied all or nothing.
#pragma once
#include "os2/dosea.h"
#include <string>

namespace os2::fs {

// Writes the EAs of eaop2->fpFEA2List to `path`; a value of length 0
// removes that EA. On a bad list eaop2->oError gets the failing entry's
// offset and nothing is changed.
APIRET WriteEas(const std::string& path, PEAOP2 eaop2);
// Makes the list the file's only EAs.
APIRET ReplaceAllEas(const std::string& path, PEAOP2 eaop2);
// Removes every EA of ours from `path` (the fallback store too).
void RemoveAllEas(const std::string& path);

}  // namespace os2::fs
