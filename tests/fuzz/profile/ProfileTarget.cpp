// Profile files come from disk: any bytes must open cleanly or be refused
// with an error, and whatever opens must enumerate and read without harm.
#include "os2/prf.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One folder for the whole run, removed at exit.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "os2fs-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void ReadAll(HINI h) {
    ULONG size = 0;
    if (!PrfQueryProfileSize(h, nullptr, nullptr, &size)) return;
    std::string apps(size, '\0');
    if (!PrfQueryProfileData(h, nullptr, nullptr, apps.data(), &size)) return;
    for (size_t a = 0; a < apps.size() && apps[a]; a += std::string(&apps[a]).size() + 1) {
        std::string app(&apps[a]);
        char keys[4096];
        ULONG n = PrfQueryProfileString(h, app.c_str(), nullptr, nullptr, keys, sizeof keys);
        for (ULONG k = 0; k < n && keys[k]; k += static_cast<ULONG>(std::string(&keys[k]).size()) + 1) {
            char value[256];
            PrfQueryProfileString(h, app.c_str(), &keys[k], "", value, sizeof value);
            PrfQueryProfileInt(h, app.c_str(), &keys[k], 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    if (folder.path.empty()) return 0;
    std::string file = folder.path + "/fuzz.ini";
    // A new file each time: cutting and rewriting one makes ext4 flush it.
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    HINI h = PrfOpenProfile(0, file.c_str());
    if (h) {
        ReadAll(h);
        PrfCloseProfile(h);
    }
    return 0;
}
