// The multi-line entry field's text under any edits: the bytes are a script
// of replacements (and a wrap width), which may put any byte anywhere. After
// every edit the lines laid out piece by piece must be the lines of a fresh
// layout of the whole text, and export and import must give the text back.
#include "os2/dialogs/MleFormat.h"
#include "os2/dialogs/MleText.h"
#include "os2/pmmle.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void CheckSameLines(const os2::dlg::MleText& text) {
    os2::dlg::MleText fresh;
    fresh.SetMetrics(text.Metrics());
    fresh.Replace(0, 0, text.Text());
    os2::dlg::MleText whole;
    whole.Replace(0, 0, text.Text());
    whole.SetMetrics(text.Metrics());
    if (fresh.LineCount() != text.LineCount() || whole.LineCount() != text.LineCount()) std::abort();
    for (size_t i = 0; i < text.LineCount(); ++i)
        if (fresh.LineStart(i) != text.LineStart(i) || whole.LineStart(i) != text.LineStart(i)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    os2::dlg::MleText text;
    os2::dlg::MleMetrics m;
    for (int c = 0; c < 256; ++c) m.width[size_t(c)] = 1 + (c % 7);
    m.tabStop = 8 + data[0] % 24;
    m.wrapWidth = data[1] % 3 ? 10 + data[1] : 0;
    text.SetMetrics(m);
    size_t p = 2;
    while (p + 3 <= size) {
        size_t at = text.Length() ? data[p] * text.Length() / 256 : 0;
        size_t count = data[p + 1] % 8;
        size_t n = std::min<size_t>(data[p + 2] % 16, size - p - 3);
        text.Replace(at, count, std::string(reinterpret_cast<const char*>(data + p + 3), n));
        p += 3 + n;
        CheckSameLines(text);
    }
    // What is exported in the text format comes back as the same text once its CRs are line ends.
    std::string cf = os2::dlg::ExportText(text, 0, text.Length(), MLFIE_CFTEXT);
    if (os2::dlg::ExportLength(text, 0, text.Length(), MLFIE_CFTEXT) != cf.size()) std::abort();
    if (text.Text().find('\r') == std::string::npos && os2::dlg::ImportText(cf, MLFIE_CFTEXT) != text.Text()) std::abort();
    std::string win = os2::dlg::ExportText(text, 0, text.Length(), MLFIE_WINFMT);
    if (text.Text().find('\r') == std::string::npos && os2::dlg::ImportText(win, MLFIE_WINFMT) != text.Text()) std::abort();
    if (os2::dlg::ExportText(text, 0, text.Length(), MLFIE_NOTRANS) != text.Text()) std::abort();
    return 0;
}
