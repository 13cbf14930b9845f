// Helper program of the program tests: writes its arguments, each ended by
// a NUL, to the file $ARGDUMP_OUT and exits with $ARGDUMP_CODE.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARGDUMP_OUT");
    if (out) {
        FILE* f = std::fopen(out, "wb");
        if (!f) return 99;
        for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
        std::fclose(f);
    }
    const char* code = std::getenv("ARGDUMP_CODE");
    return code ? std::atoi(code) : 0;
}
