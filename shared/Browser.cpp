// StartBrowser: hands an address to the user's web browser as the one
// argument of its command line, never through a shell.
#include "shared/Globals.h"
#include "shared/MessagePosts.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "os2/prf.h"
#include <cctype>
#include <cstring>

namespace tw {
namespace {

// The browser of the profile, of $BROWSER, or the first known one on PATH.
std::string ChooseBrowser() {
    char buf[CCHMAXPATH] = {};
    ULONG cb = sizeof buf - 1;
    if (PrfQueryProfileData(HINI_USERPROFILE, "WPURLDEFAULTSETTINGS", "DefaultBrowserExe", buf, &cb) && buf[0])
        return std::string(buf, strnlen(buf, cb));
    PCSZ env = nullptr;
    if (DosScanEnv("BROWSER", &env) == NO_ERROR && env && *env) return env;
    for (const char* name : {"FIREFOX.EXE", "MOZILLA.EXE", "NETSCAPE.EXE"}) {
        // Programs here carry no ".EXE" and are named in lower case.
        std::string plain(name, std::strlen(name) - 4);
        for (char& c : plain) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& file : {std::string(name), plain}) {
            char full[CCHMAXPATH] = {};
            if (DosSearchPath(SEARCH_ENVIRONMENT | SEARCH_IGNORENETERRS, "PATH", file.c_str(),
                              reinterpret_cast<PBYTE>(full), sizeof full) == NO_ERROR)
                return full;
        }
    }
    return {};
}

// An address a browser takes as an address, not as one of its options.
bool Acceptable(const std::string& url) {
    if (url.empty() || url[0] == '-') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

void PostBrowserError(const std::string& text) {
    AppData* app = App();
    if (!app) return;
    std::lock_guard lock(PostLock());
    CopyText(app->szError, text.c_str());
    PostErrorMsg(0, TRUE, 2);
}

}  // namespace
}  // namespace tw

extern "C" void APIENTRY StartBrowser(PCSZ pszUrl) {
    using namespace tw;
    std::string url = pszUrl ? pszUrl : "";
    if (url.empty()) return;
    if (!Acceptable(url)) return PostBrowserError("The address was not opened: it starts with \"-\" or holds control characters.");
    std::string program = ChooseBrowser();
    if (program.empty()) return PostBrowserError("No web browser is set up: set BROWSER or the default browser.");
    // "program NUL argument NUL NUL", the argument quoted so that it stays one.
    std::string block = program + '\0' + os2::QuoteArgument(url) + '\0' + '\0';
    RESULTCODES result{};
    char failed[CCHMAXPATH] = {};
    APIRET rc = DosExecPgm(failed, sizeof failed, EXEC_ASYNC, block.data(), nullptr, &result, program.c_str());
    if (rc != NO_ERROR)
        PostBrowserError(Format("The browser %s could not be started: %s", program.c_str(), GetOS2Error(rc)));
}
