// quillpad_engine_driver [script...]: runs engine scripts (stdin without
// arguments) and prints what they ask for. Exit status 1 when a line failed.
#include <fstream>
#include <iostream>
#include "tests/editor/engine/EngineDriver.h"

int main(int argc, char** argv) {
    if (argc < 2) return RunEngineScript(std::cin, std::cout) ? 1 : 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i]);
        if (!f) {
            std::cerr << "quillpad_engine_driver: cannot open " << argv[i] << "\n";
            return 2;
        }
        failures += RunEngineScript(f, std::cout);
    }
    return failures ? 1 : 0;
}
