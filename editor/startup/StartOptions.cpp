/*
 * Turns the argument text of a start into flags and file names. ParseStartOptions goes first: it
 * reads the options and cuts them off, leaving text that SplitFileList can walk as names alone.
 * Both write OpenModeRequest, so the request set by /M lasts only when the split finds no name.
 */
#include "editor/startup/StartOptions.h"

#include <cctype>

namespace quillpad {

void ParseStartOptions(std::string& text, StartFlags& flags, bool activeShowing) {
    flags.OpenModeRequest = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '/') continue;
        // A '/' at the very end yields 0, which matches no option; the cast keeps toupper within
        // its defined range for characters above 127.
        char option = i + 1 < text.size() ? char(std::toupper(static_cast<unsigned char>(text[i + 1]))) : 0;
        switch (option) {
        case 'B': if (activeShowing) flags.OpenBackground = 1; break;
        case 'C': flags.OpenClipboard = 1, flags.OpenReadOnly = 1; break;
        case 'E': flags.OpenReadOnly = 0; break;
        case 'H': flags.OpenHex = 1; break;
        case 'M': flags.OpenReadOnly = 0, flags.OpenModeRequest = 1; break;
        case 'R': flags.OpenReadOnly = 1; break;
        default: break;
        }
    }
    if (size_t slash = text.find('/'); slash != std::string::npos) text.erase(slash);
}

int SplitFileList(const std::string& text, std::vector<std::string>& names, StartFlags& flags) {
    names.clear();
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return 0;
    const size_t n = text.size();
    size_t nameStart = start;
    size_t quoteStart = std::string::npos;
    auto full = [&] { return names.size() >= size_t(kMaxStartFiles); };
    bool stopped = false;
    for (size_t i = start; i < n && !full(); ++i) {
        char c = text[i];
        bool blankNext = i + 1 < n && text[i + 1] == ' ';
        if (quoteStart == std::string::npos) {
            if (c == '"' && !blankNext && i + 1 < n) {
                quoteStart = i;
            } else if (c == ' ' && !(i > 0 && text[i - 1] == '"')) {
                names.push_back(text.substr(nameStart, i - nameStart));
                nameStart = i + 1;
            }
            continue;
        }
        // In the text "my file" b the quote at index 8 closes the name, the blank at 9 is skipped
        // and nameStart becomes 10, where b begins.
        if (c == '"' && (blankNext || i + 1 == n)) {
            names.push_back(UnquotePath(text.substr(quoteStart, i - quoteStart + 1)));
            quoteStart = std::string::npos;
            if (i + 1 == n) {
                // nameStart still marks this quoted name, so the tail step below would add it a
                // second time.
                stopped = true;
                break;
            }
            ++i;  // the blank after the quote
            nameStart = i + 1;
        }
    }
    if (!stopped && !full() && nameStart < n && text.back() != ' ') {
        size_t from = quoteStart != std::string::npos ? std::min(quoteStart, nameStart) : nameStart;
        names.push_back(UnquotePath(text.substr(from)));
    }
    if (!names.empty()) flags.OpenModeRequest = 0;
    return int(names.size());
}

}  // namespace quillpad
