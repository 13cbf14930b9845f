// The help compiler: turns a help library's markup into the library file
// the help manager reads (layouts in os2/internal/HelpLibrary.h).
//
//   twhc SOURCE.htx OUTPUT.HLP
#include "os2/internal/HelpLibrary.h"
#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: twhc SOURCE OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "twhc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    os2::help::HelpLibrary lib;
    std::string error;
    if (!os2::help::CompileHelpSource(text, &lib, &error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str() + 4);  // "line N: ..." as "N: ..."
        return 1;
    }
    auto bytes = os2::help::EncodeHelpLibrary(lib);
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "twhc: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "twhc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
