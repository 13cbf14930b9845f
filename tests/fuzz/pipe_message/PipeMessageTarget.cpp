// The daemon's messages as the connections monitor reads them: any bytes.
// What decodes fits its kind's layout, and a text always ends in its field.
#include "ftpmon/PipeMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    connview::PipeMessage m;
    if (!connview::DecodePipeMessage(data, size, &m)) return 0;
    if (std::memchr(m.text, '\0', sizeof m.text) == nullptr) std::abort();
    switch (m.kind) {
    case 3: {
        const size_t sizes[] = {14, 20, 18, 1038};
        if (m.valueKind > 3 || sizes[m.valueKind] != size) std::abort();
        const USHORT expected = connview::ExpectedValueKind(m.objectType, m.property);
        if (expected != 0 && expected != m.valueKind) std::abort();
        break;
    }
    case 4:
    case 5:
        if (size != 8) std::abort();
        break;
    case 10:
        if (size != 24 || m.valueKind != 1) std::abort();
        break;
    default: std::abort();
    }
    return 0;
}
