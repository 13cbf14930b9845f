#include "EaWriter.h"
#include "os2/errors.h"

namespace os2::fs {

APIRET WriteEas(const std::string&, PEAOP2) { return ERROR_NOT_SUPPORTED; }
APIRET ReplaceAllEas(const std::string&, PEAOP2) { return ERROR_NOT_SUPPORTED; }
void RemoveAllEas(const std::string&) {}

}  // namespace os2::fs
