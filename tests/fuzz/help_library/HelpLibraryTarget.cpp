// Help library files and help markup from any bytes: they must fail
// cleanly and never read out of bounds; a file that reads writes back the
// same bytes, and compiled markup reads back.
#include "os2/internal/HelpLibrary.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    os2::help::HelpLibrary lib;
    std::string error;
    if (os2::help::ParseHelpLibrary(data, size, &lib, &error)) {
        auto bytes = os2::help::EncodeHelpLibrary(lib);
        os2::help::HelpLibrary again;
        if (!os2::help::ParseHelpLibrary(bytes.data(), bytes.size(), &again, &error) || os2::help::EncodeHelpLibrary(again) != bytes)
            std::abort();
    }
    os2::help::HelpLibrary compiled;
    if (os2::help::CompileHelpSource(std::string(reinterpret_cast<const char*>(data), size), &compiled, &error)) {
        auto bytes = os2::help::EncodeHelpLibrary(compiled);
        os2::help::HelpLibrary again;
        if (!os2::help::ParseHelpLibrary(bytes.data(), bytes.size(), &again, &error)) std::abort();
    }
    return 0;
}
