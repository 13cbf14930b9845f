// DosEditName: a new name from a name and an editing template, as a copy
// or rename of "*.TXT" to "*.BAK" makes it. "?" takes the source's
// character at that place, "*" the source's characters up to the last
// place where the template's next character occurs (all the rest when
// there is none), "." moves on to the source's extension; other
// characters replace the source's.
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include <cstring>
#include <string>

extern "C" APIRET APIENTRY DosEditName(ULONG metalevel, PCSZ pszSource, PCSZ pszEdit, PBYTE pszTarget, ULONG cbTarget) {
    if (metalevel != 1) return ERROR_INVALID_PARAMETER;
    if (!pszSource || !pszEdit || !pszTarget) return ERROR_INVALID_PARAMETER;
    std::string src = pszSource, edit = pszEdit, out;
    size_t sep = src.find_last_of("\\/:");
    if (sep != std::string::npos) src = src.substr(sep + 1);
    sep = edit.find_last_of("\\/:");
    if (sep != std::string::npos) edit = edit.substr(sep + 1);
    size_t j = 0;
    for (size_t i = 0; i < edit.size(); ++i) {
        char c = edit[i];
        if (c == '?') {
            if (j < src.size() && src[j] != '.') out += src[j++];
        } else if (c == '*') {
            if (i + 1 >= edit.size()) {
                out += src.substr(j);
                j = src.size();
            } else {
                size_t stop = src.find_last_of(edit[i + 1]);
                if (stop == std::string::npos || stop < j) stop = src.size();
                out += src.substr(j, stop - j);
                j = stop;
            }
        } else if (c == '.') {
            out += '.';
            size_t dot = src.find('.', j);
            j = dot == std::string::npos ? src.size() : dot + 1;
        } else {
            out += c;
            if (j < src.size() && src[j] != '.') ++j;
        }
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    if (out.size() + 1 > cbTarget) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(pszTarget, out.c_str(), out.size() + 1);
    return NO_ERROR;
}
