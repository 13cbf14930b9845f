#include "EaCalls.h"
#include "EaWriter.h"
#include "os2/errors.h"

namespace os2::fs {

APIRET EaListSize(const std::string&, ULONG* cbList) {
    *cbList = 4;
    return NO_ERROR;
}
APIRET QueryEasFromList(const std::string&, PEAOP2) { return ERROR_NOT_SUPPORTED; }
APIRET SetEasFromList(const std::string& path, PEAOP2 eaop2) { return WriteEas(path, eaop2); }

}  // namespace os2::fs
