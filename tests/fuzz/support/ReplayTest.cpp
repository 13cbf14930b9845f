// Replays a fuzz target inside the ordinary test run: every file of its seed
// corpus, then deterministic mutations of the seeds (bit flips, truncations,
// splices, random bytes), so that the sanitizer build catches what a short
// fuzz run would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds{""};
    const char* dir = std::getenv("TW_FUZZ_CORPUS");
    if (!dir || !std::filesystem::is_directory(dir)) return seeds;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

void RunInput(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::string Mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    switch (pick(5)) {
    case 0:  // flip bits
        for (int i = 0, n = 1 + int(pick(8)); i < n && !s.empty(); ++i) s[pick(s.size())] ^= char(1 << pick(8));
        break;
    case 1:  // cut
        s.resize(pick(s.size() + 1));
        break;
    case 2: {  // splice with another seed
        const std::string& other = seeds[pick(seeds.size())];
        s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
        break;
    }
    case 3:  // insert interesting bytes
        for (int i = 0, n = 1 + int(pick(4)); i < n; ++i) {
            static const char bytes[] = {0, 1, 2, '\r', '\n', ' ', '/', '\\', ';', ':', '@', '=', '%', char(0xFF), char(0x7F)};
            s.insert(pick(s.size() + 1), 1, bytes[pick(sizeof bytes)]);
        }
        break;
    default:  // random bytes
        s.assign(pick(512), '\0');
        for (char& c : s) c = char(pick(256));
    }
    return s;
}

}  // namespace

TEST(FuzzReplay, SeedCorpusAndMutationsRunClean) {
    auto seeds = Seeds();
    for (auto& s : seeds) RunInput(s);
    std::mt19937 rng(20261219);
    const int rounds = std::getenv("TW_FUZZ_ROUNDS") ? std::atoi(std::getenv("TW_FUZZ_ROUNDS")) : 20000;
    std::uniform_int_distribution<size_t> which(0, seeds.size() - 1);
    for (int i = 0; i < rounds; ++i) {
        std::string s = seeds[which(rng)];
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) s = Mutate(std::move(s), seeds, rng);
        RunInput(s);
    }
}
