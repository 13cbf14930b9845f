// The attach parameter and device come from the pipe or the kernel: any bytes.
#include "ftpfs/attach/AttachParameter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    skiffd::AttachParameter p;
    if (skiffd::ParseAttachParameter(text, p) == 0) {
        // The limits are checked only for a text that parsed, which a return of 0 signals; an
        // abort makes the fuzzer report the input.
        if (p.maxConnections > skiffd::kMaxHostConnections || p.port < 0 || p.port > 65535) std::abort();
        if (p.host.size() > skiffd::kAttachFieldMax || p.user.size() > skiffd::kAttachFieldMax ||
            p.password.size() > skiffd::kAttachFieldMax || p.startDirectory.size() > skiffd::kAttachFieldMax)
            std::abort();
    }
    skiffd::AttachDevice d;
    // The same bytes go through the device parser, and an accepted device must carry a letter from
    // A to Z: a lower-case 'c' here would abort.
    if (skiffd::ParseAttachDevice(text, d) == 0 && (d.letter < 'A' || d.letter > 'Z')) std::abort();
    (void)skiffd::MaskedAttachParameter(text);
    return 0;
}
