// The display's view of the control program's code-page tables: the same
// character for every byte that input and translation see, with the blanks
// and symbols a screen shows for control bytes.
#include "os2/gpi/CodePageMap.h"
#include "os2/codepage.h"
#include "os2/errors.h"
#include <map>
#include <memory>
#include <mutex>

namespace os2::gpi {

namespace {

std::unique_ptr<CodePageMap> BuildMap(ULONG cp) {
    if (cp == 0 || !os2::FindCodePageTable(cp)) return nullptr;
    bool pc = os2::IsPcCp(cp);
    auto map = std::make_unique<CodePageMap>(os2::CodePageTable(cp, pc));
    if (!pc)
        for (int b = 1; b < 32; ++b) (*map)[b] = 0x20;
    (*map)[0] = 0x20;
    return map;
}

}  // namespace

const CodePageMap* FindCodePageMap(ULONG codePage) {
    static std::mutex mutex;
    static std::map<ULONG, std::unique_ptr<CodePageMap>> maps;
    std::lock_guard lock(mutex);
    auto it = maps.find(codePage);
    if (it == maps.end()) it = maps.emplace(codePage, BuildMap(codePage)).first;
    return it->second.get();
}

// The process code page, when it is a single-byte one the display can
// show; 850 otherwise (as for a UTF-8 process).
ULONG DefaultCodePage() {
    ULONG pages[4] = {};
    ULONG filled = 0;
    if (DosQueryCp(sizeof pages, pages, &filled) == NO_ERROR && filled >= sizeof(ULONG) && FindCodePageMap(pages[0])) return pages[0];
    return 850;
}

}  // namespace os2::gpi
