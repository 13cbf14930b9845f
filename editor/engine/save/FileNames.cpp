/*
 * Splits file names at the last separator and the last dot, and compares them character by
 * character after folding. The extension functions share ExtensionDot and the folder functions
 * share ComponentStart, so each pair of parts joins up to the original name. It works on the text
 * alone and does not ask the disk.
 */
#include "editor/engine/save/FileNames.h"
#include <algorithm>
#include <cctype>

namespace qp {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the last component starts.
size_t ComponentStart(const std::string& name) {
    for (size_t i = name.size(); i > 0; --i) {
        char c = name[i - 1];
        // A colon counts only as the second character: "C:a.txt" gives 2.
        if (IsSeparator(c) || (c == ':' && i == 2)) return i;
    }
    return 0;
}

// The position of the extension's dot in the last component, or npos.
size_t ExtensionDot(const std::string& name) {
    size_t start = ComponentStart(name);
    // In "C:\proj.v2\readme" the component starts at 11 and the last dot is at 7, so there is no
    // extension.
    size_t dot = name.rfind('.');
    // A dot at the start of the component begins a name, not an extension.
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}

char Fold(char c) { return IsSeparator(c) ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

} // namespace

std::string WithoutExtension(const std::string& name) {
    size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
    size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FolderPartOf(const std::string& name) { return name.substr(0, ComponentStart(name)); }

std::string LastComponentOf(const std::string& name) { return name.substr(ComponentStart(name)); }

bool SameFileName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

bool NameContains(const std::string& name, const std::string& part) {
    auto it = std::search(name.begin(), name.end(), part.begin(), part.end(),
                          [](char x, char y) { return Fold(x) == Fold(y); });
    // The second test matters for an empty name, where begin equals end even for an empty part.
    return it != name.end() || part.empty();
}

} // namespace qp
