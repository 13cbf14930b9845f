// Filter texts: at most 127 characters; a comparison needs a value, and a
// date needs its three parts.
#include "host/FilterCheck.h"
#include <algorithm>
#include <cctype>

// Splits the text at semicolons and checks only the terms that compare; names, patterns and empty
// terms pass as they are. In "*.TXT;>10000" the second term has the value "10000", all digits, so
// it counts as a size.
bool CheckFilterText(const std::string& text, std::string* reason) {
    if (text.size() > 127) {
        *reason = "A filter holds at most 127 characters.";
        return false;
    }
    size_t start = 0;
    while (start <= text.size()) {
        // A semicolon in the very first position does not separate: the search for the first one
        // starts at index 1.
        size_t end = text.find(';', start == 0 ? 1 : start);
        if (end == std::string::npos) end = text.size();
        std::string term = text.substr(start, end - start);
        start = end + 1;
        if (term.empty()) continue;
        bool comparison = term[0] == '<' || term[0] == '>' || term[0] == '=' || (term.size() > 1 && term[1] == '=');
        if (!comparison) continue;
        size_t value = term.find_first_not_of("-><=");
        if (value == std::string::npos) {
            *reason = "The term \"" + term + "\" compares with nothing: give a size or a date.";
            return false;
        }
        std::string v = term.substr(value);
        if (std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); })) continue;
        // Runs of digits are counted, whatever stands between them: ">1.2.2024" has three and
        // passes, ">1.2024" has two and is refused.
        int parts = 0;
        for (size_t i = 0; i < v.size();) {
            if (!std::isdigit(static_cast<unsigned char>(v[i]))) { ++i; continue; }
            ++parts;
            while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
        }
        if (parts != 3) {
            *reason = "The date in \"" + term + "\" needs day, month and year.";
            return false;
        }
    }
    return true;
}
