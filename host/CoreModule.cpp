// Loading TARNCORE and resolving its exports.
#include "CoreModule.h"
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ProgramDir() {
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    std::string path(exe, size_t(n));
    return path.substr(0, path.find_last_of('/'));
}

template <class F> bool Resolve(void* handle, const char* name, F*& fn, std::string* error) {
    fn = reinterpret_cast<F*>(dlsym(handle, name));
    if (!fn) *error = std::string("TARNCORE has no export ") + name;
    return fn != nullptr;
}

}  // namespace

bool CoreModule::Load(std::string* error) {
    std::vector<std::string> candidates;
    if (const char* path = std::getenv("TW_MODULE_PATH"); path && *path) {
        std::string list = path;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            if (end > start) candidates.push_back(list.substr(start, end - start) + "/libtarncore.so");
            start = end + 1;
        }
    }
    candidates.push_back(ProgramDir() + "/../lib/libtarncore.so");
    candidates.push_back(ProgramDir() + "/libtarncore.so");
    candidates.push_back("libtarncore.so");
    std::string tried;
    for (const std::string& c : candidates) {
        handle = dlopen(c.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle) break;
        tried += std::string("\n  ") + dlerror();
    }
    if (!handle) {
        *error = "TARNCORE could not be loaded:" + tried;
        return false;
    }
    return Resolve(handle, "SetDLLGlobalVars", SetDLLGlobalVars, error) &&
           Resolve(handle, "PostErrorMsg", PostErrorMsg, error) && Resolve(handle, "PostInfoMsg", PostInfoMsg, error) &&
           Resolve(handle, "LogOpsMsg", LogOpsMsg, error) && Resolve(handle, "TwBlockRef", TwBlockRef, error) &&
           Resolve(handle, "TwBlockUnref", TwBlockUnref, error) &&
           Resolve(handle, "TwFillPrintDefaults", TwFillPrintDefaults, error) &&
           Resolve(handle, "TwHeadlessRegisterMessage", TwHeadlessRegisterMessage, error) &&
           Resolve(handle, "TwHeadlessQueryText", TwHeadlessQueryText, error) &&
           Resolve(handle, "TwHeadlessSetWindowWord", TwHeadlessSetWindowWord, error) &&
           Resolve(handle, "TwHeadlessSetSize", TwHeadlessSetSize, error) &&
           Resolve(handle, "TwUseWindowSystem", TwUseWindowSystem, error) &&
           Resolve(handle, "CreateBubbleWindow", CreateBubbleWindow, error) &&
           Resolve(handle, "TWHookInput", TWHookInput, error);
}
