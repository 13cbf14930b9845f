// Menu and dialog templates and image resources parsed from any bytes:
// they must fail cleanly, never read out of bounds; what parses encodes
// back to the same template.
#include "os2/internal/BitmapAccess.h"
#include "os2/internal/ResourceTemplates.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    os2::MenuTemplate menu;
    if (os2::ParseMenuTemplate(data, size, &menu)) {
        auto bytes = os2::EncodeMenuTemplate(menu);
        os2::MenuTemplate again;
        if (!os2::ParseMenuTemplate(bytes.data(), bytes.size(), &again) || os2::EncodeMenuTemplate(again) != bytes) std::abort();
    }
    os2::DialogTemplate dialog;
    if (os2::ParseDialogTemplate(data, size, &dialog)) {
        auto bytes = os2::EncodeDialogTemplate(dialog);
        os2::DialogTemplate again;
        if (!os2::ParseDialogTemplate(bytes.data(), bytes.size(), &again) || os2::EncodeDialogTemplate(again) != bytes) std::abort();
    }
    os2::Surface pixels;
    POINTL hotspot;
    (void)os2::DecodeImageResource(data, ULONG(size), &pixels, &hotspot);
    return 0;
}
