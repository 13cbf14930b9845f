// DosGetInfoBlocks: the thread's TIB from its record, and one process block
// built from /proc at first use.
#include "os2/dos/ThreadRecord.h"
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

extern char** environ;

namespace os2 {
namespace {

struct ProcessBlock {
    PIB pib{};
    std::string command;      // program NUL arguments NUL NUL
    std::string environment;  // NAME=value NUL ... NUL
};

std::string ReadCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // /proc gives arg0 NUL arg1 NUL arg2 NUL; the platform's form joins the
    // arguments with blanks after the program name.
    std::string program, arguments;
    size_t pos = raw.find('\0');
    program = raw.substr(0, pos);
    while (pos != std::string::npos && pos + 1 < raw.size()) {
        size_t end = raw.find('\0', pos + 1);
        if (!arguments.empty()) arguments += ' ';
        arguments += raw.substr(pos + 1, end - pos - 1);
        pos = end;
    }
    std::string out = program;
    out.push_back('\0');
    out += arguments;
    out.append(2, '\0');
    return out;
}

ProcessBlock& Process() {
    static ProcessBlock* block = [] {
        auto* b = new ProcessBlock;
        b->command = ReadCommandLine();
        for (char** e = environ; e && *e; ++e) {
            b->environment += *e;
            b->environment.push_back('\0');
        }
        b->environment.push_back('\0');
        b->pib.pib_ulpid = ULONG(getpid());
        b->pib.pib_ulppid = ULONG(getppid());
        b->pib.pib_pchcmd = b->command.data();
        b->pib.pib_pchenv = b->environment.data();
        b->pib.pib_ultype = 3;  // a windowed program
        return b;
    }();
    return *block;
}

}  // namespace
}  // namespace os2

extern "C" APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib) {
    if (pptib) *pptib = &os2::CurrentThread().tib;
    if (pppib) *pppib = &os2::Process().pib;
    return NO_ERROR;
}
