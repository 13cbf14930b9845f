/*
 * Keeps one process-wide set of pointers to the settings record, text colours, code page and error
 * log, which painters reach through accessors. An accessor tests its entry when called, so an
 * entry left null or zero gives the defaults, a queried code page or no action, even before
 * installation. The installed records are referenced, not copied, so they must outlive their use.
 */
#include "editor/windows/PaintSettings.h"
#include <atomic>
#include "os2/codepage.h"
#include "os2/errors.h"

namespace {

struct Installed {
    quillpad::SettingsRecord* settings = nullptr;
    int32_t* colors = nullptr;
    std::atomic<ULONG> processCodePage{0};
    std::atomic<void (*)(const std::string&)> writeErrorLog{nullptr};
};

Installed& Env() {
    static Installed env;
    return env;
}

quillpad::SettingsRecord& Defaults() {
    static quillpad::SettingsRecord settings = quillpad::DefaultSettings(false);
    return settings;
}

int32_t* DefaultColors() {
    static int32_t colors[kTextColorCount] = {kDefaultTextColors[0], kDefaultTextColors[1], kDefaultTextColors[2],
                                              kDefaultTextColors[3], kDefaultTextColors[4], kDefaultTextColors[5],
                                              kDefaultTextColors[6], kDefaultTextColors[7]};
    return colors;
}

}  // namespace

void InstallPaintEnvironment(const PaintEnvironment& env) {
    Installed& e = Env();
    std::lock_guard lock(FontSettingsLock());
    e.settings = env.settings;
    e.colors = env.colors;
    e.processCodePage = env.processCodePage;
    e.writeErrorLog = env.writeErrorLog;
}

quillpad::SettingsRecord& PaintSettings() {
    quillpad::SettingsRecord* s = Env().settings;
    return s ? *s : Defaults();
}

const int32_t* TextColors() {
    int32_t* c = Env().colors;
    return c ? c : DefaultColors();
}

ULONG ProcessCodePage() {
    // Zero means not known yet. The answer is stored below, and installing 0 again makes the next
    // call ask anew.
    ULONG cp = Env().processCodePage;
    if (cp) return cp;
    ULONG pages[4] = {};
    ULONG filled = 0;
    // DosQueryCp reports the filled length in bytes, so one whole ULONG must have arrived before
    // pages[0] counts.
    if (DosQueryCp(sizeof pages, pages, &filled) == NO_ERROR && filled >= sizeof(ULONG) && pages[0]) cp = pages[0];
    else cp = 850;
    Env().processCodePage = cp;
    return cp;
}

void WritePaintErrorLog(const std::string& text) {
    // A single load, so the pointer tested is the pointer called.
    if (auto write = Env().writeErrorLog.load()) write(text);
}

std::mutex& FontSettingsLock() {
    static std::mutex lock;
    return lock;
}
