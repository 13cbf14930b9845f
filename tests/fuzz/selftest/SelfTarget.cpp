// The smallest fuzz target: the file-object prefix lookup with any name.
#include "os2/internal/FileObject.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    (void)os2::FindDeviceOpener(name);
    return 0;
}
