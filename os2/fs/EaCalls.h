// The EA side of the information calls.
#pragma once
#include "os2/dosea.h"
#include <string>

namespace os2::fs {

// The cbList of an FEA2LIST that holds all EAs of `path` (4 when none).
APIRET EaListSize(const std::string& path, ULONG* cbList);
// Fills eaop2->fpFEA2List (its cbList: the room it has) with the EAs that
// eaop2->fpGEA2List names; a name without an EA gets an empty value.
// ERROR_BUFFER_OVERFLOW when they do not fit.
APIRET QueryEasFromList(const std::string& path, PEAOP2 eaop2);
// Writes eaop2->fpFEA2List (all or nothing).
APIRET SetEasFromList(const std::string& path, PEAOP2 eaop2);

}  // namespace os2::fs
