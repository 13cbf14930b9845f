#include "ftpmon/HostText.h"

namespace connview {

std::string ShownUrl(std::string_view url) {
    std::string shown;
    size_t slashes = url.find("//");
    if (slashes == std::string_view::npos) {
        shown.assign(url);
    } else {
        // The user part ends with the masked password, or with an '@' before
        // the path: an '@' in the start directory is no user part.
        const size_t authority = slashes + 2;
        size_t userEnd = authority;
        if (size_t mask = url.find(":****@", authority); mask != std::string_view::npos) {
            userEnd = mask + 6;
        } else if (size_t at = url.find('@', authority); at != std::string_view::npos && at < url.find('/', authority)) {
            userEnd = at + 1;
        }
        shown.assign(url.substr(0, authority));
        shown.append(url.substr(userEnd));
    }
    if (shown.size() > kHostUrlMax) shown.resize(kHostUrlMax);
    return shown;
}

std::optional<std::string> HostLine(std::string_view name, std::string_view url, bool notMeta) {
    if (name.empty() || (!notMeta && url.empty())) return std::nullopt;
    std::string line(name);
    if (notMeta) {
        line += "  -  ";
        line.append(url);
    }
    return line;
}

}  // namespace connview
