// The attach requests of DosFSAttach arrive on the driver's pipe from other
// programs: any bytes. A message that decodes must encode to itself.
#include "os2/internal/FsAttach.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t flag = 0;
    std::string device, parameter;
    if (os2::DecodeFsAttach(data, size, flag, device, parameter)) {
        std::vector<uint8_t> again = os2::EncodeFsAttach(flag, device, parameter);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    }
    return 0;
}
