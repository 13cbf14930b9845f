// Line ends of a multi-line entry field's text on the way in and out.
#include "os2/dialogs/MleFormat.h"
#include "os2/pmmle.h"

namespace os2::dlg {

std::string ImportText(std::string_view in, ULONG format) {
    if (format == MLFIE_NOTRANS) return std::string(in);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\r') { out.push_back(c); continue; }
        if (format == MLFIE_WINFMT && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') { i += 2; continue; }
        if (i + 1 < in.size() && in[i + 1] == '\n') continue;  // the LF follows
        if (i + 1 == in.size()) break;  // its LF may start the next piece
        out.push_back('\n');          // a CR alone ends a line too
    }
    return out;
}

namespace {
// Calls put(piece) for the export form of [from, to).
template <class Put>
void Export(const MleText& text, size_t from, size_t to, ULONG format, Put put) {
    const std::string& s = text.Text();
    to = std::min(to, s.size());
    bool crlf = format != MLFIE_NOTRANS;
    size_t line = format == MLFIE_WINFMT ? text.LineOf(from) + 1 : 0;
    size_t run = from;
    for (size_t i = from; i < to; ++i) {
        if (format == MLFIE_WINFMT) {
            // A wrapped line ends before the character that starts the next one.
            while (line < text.LineCount() && text.LineStart(line) <= i && text.LineStart(line) != i) ++line;
            if (line < text.LineCount() && text.LineStart(line) == i && text.StartsSoft(line)) {
                put(std::string_view(s).substr(run, i - run));
                put("\r\r\n");
                run = i;
                ++line;
            }
        }
        if (s[i] == '\n' && crlf) {
            put(std::string_view(s).substr(run, i - run));
            put("\r\n");
            run = i + 1;
        }
    }
    if (run < to) put(std::string_view(s).substr(run, to - run));
}
}  // namespace

std::string ExportText(const MleText& text, size_t from, size_t to, ULONG format) {
    std::string out;
    Export(text, from, to, format, [&](std::string_view piece) { out.append(piece); });
    return out;
}

size_t ExportLength(const MleText& text, size_t from, size_t to, ULONG format) {
    size_t n = 0;
    Export(text, from, to, format, [&](std::string_view piece) { n += piece.size(); });
    return n;
}

}  // namespace os2::dlg
