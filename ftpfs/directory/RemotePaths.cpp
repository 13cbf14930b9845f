/*
 * Stateless helpers that cut remote paths at the last '/' and check text before it goes into an
 * FTP command. For "/pub/a.txt", ParentOf gives "/pub", ParentDirectoryKey gives "/pub/" and
 * NameOf gives "a.txt".
 */
#include "ftpfs/directory/RemotePaths.h"

namespace skiffd {

bool IsSafeRemotePath(std::string_view path) {
    for (char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below 0x20,
        // which would refuse every UTF-8 name with such bytes.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

std::string ParentOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string ParentDirectoryKey(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return "/";
    return std::string(path.substr(0, slash + 1));
}

std::string NameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string PassiveAddress(std::string_view reply) {
    size_t open = reply.find('(');
    if (open == std::string_view::npos) return {};
    size_t close = reply.find(')', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(reply.substr(open + 1, close - open - 1));
}

}  // namespace skiffd

namespace skiffd {

bool IsPortArgument(std::string_view text) {
    int numbers = 0;
    size_t i = 0;
    // The bound includes text.size() so that empty text or a trailing comma starts one more
    // number, finds no digit and is refused.
    while (i <= text.size()) {
        size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) value = value * 10 + (text[i++] - '0');
        // At most three digits are taken, so value stays below 1000. A fourth digit fails the
        // comma test below.
        if (i == start || value > 255) return false;
        ++numbers;
        if (i == text.size()) break;
        if (text[i] != ',') return false;
        ++i;
    }
    return numbers == 6;
}

}  // namespace skiffd
