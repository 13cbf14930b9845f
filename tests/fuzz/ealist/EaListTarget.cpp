// FEA2 and GEA2 lists come from callers (and from the EA viewer's edits):
// any list must be written whole, refused with a code, or read back, never
// read past its cbList.
#include "os2/dosea.h"
#include "os2/dosfiles.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    if (folder.path.empty() || size < 1) return 0;
    std::string file = folder.path + "/target";
    static int round = 0;
    // A fresh file now and then, so that the EAs do not only pile up.
    if (round++ % 64 == 0) {
        std::filesystem::remove(file);
        std::filesystem::remove(folder.path + "/.os2ea.target");
        std::ofstream(file) << "x";
    }
    // The list in a buffer of its own, cbList telling its true size.
    std::vector<ULONG> buffer((size - 1) / 4 + 2, 0);
    std::memcpy(buffer.data(), data + 1, size - 1);
    ULONG cbList = static_cast<ULONG>(size - 1);
    std::memcpy(buffer.data(), &cbList, 4);
    EAOP2 op{};
    if (data[0] & 1) {
        op.fpFEA2List = reinterpret_cast<PFEA2LIST>(buffer.data());
        DosSetPathInfo(file.c_str(), FIL_QUERYEASIZE, &op, sizeof op, 0);
    } else {
        std::vector<ULONG> out(16384);
        out[0] = static_cast<ULONG>(out.size() * 4);
        op.fpGEA2List = reinterpret_cast<PGEA2LIST>(buffer.data());
        op.fpFEA2List = reinterpret_cast<PFEA2LIST>(out.data());
        DosQueryPathInfo(file.c_str(), FIL_QUERYEASFROMLIST, &op, sizeof op);
    }
    std::vector<ULONG> dena(512);
    ULONG count = 0xFFFFFFFF;
    DosEnumAttribute(ENUMEA_REFTYPE_PATH, const_cast<char*>(file.c_str()), 1, dena.data(), 2048, &count,
                     ENUMEA_LEVEL_NO_VALUE);
    return 0;
}
