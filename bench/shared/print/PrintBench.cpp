#include "print/PortPrinting.h"
#include "print/SpoolPrinting.h"
#include "os2/internal/Spooler.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

using namespace tarncore::print;

namespace {

std::string Text(int pages) {
    std::string text;
    for (int i = 1; i <= pages * 60; ++i)
        text += "Line " + std::to_string(i) + " of a long listing, with some words to fill the line up to here\n";
    return text;
}

class NullSink : public PortSink {
public:
    bool Write(std::string_view bytes) override {
        written += bytes.size();
        return true;
    }
    size_t written = 0;
};

void BM_PortThousandPages(benchmark::State& state) {
    PortFile file;
    std::string text = Text(1000);
    file.bytes.assign(text.begin(), text.end());
    PrintSettings s{};
    s.pageSize = 60;
    s.tabSize = 8;
    std::atomic<bool> stop{false};
    std::tm now{};
    for (auto _ : state) {
        NullSink sink;
        PortStream out(sink);
        auto r = PrintPortFile(s, "big.txt", file, true, out, now, stop, {});
        out.Flush();
        benchmark::DoNotOptimize(sink.written);
        state.counters["pages"] = double(r.pagesPrinted);
    }
}
BENCHMARK(BM_PortThousandPages)->Unit(benchmark::kMillisecond);

// A queue of its own: A4, keeps nothing of the document.
class DiscardingSpooler : public os2::spl::Spooler {
public:
    bool Destinations(std::vector<os2::spl::Destination>* out, std::string*) override {
        os2::spl::Destination d;
        d.name = "Bench";
        d.info = "Bench queue";
        d.isDefault = true;
        d.media = {{"iso_a4_210x297mm", "A4", 21000, 29700, 500, 500, 500, 500}};
        d.defaultMedia = d.media[0].name;
        out->assign(1, d);
        return true;
    }
    int Submit(const os2::spl::SpoolDocument&, std::string*) override { return 1; }
};

void BM_SpoolThousandPages(benchmark::State& state) {
    os2::spl::SetSpooler(std::make_shared<DiscardingSpooler>());
    char path[] = "/tmp/tw-print-bench-XXXXXX";
    int fd = mkstemp(path);
    std::string text = Text(1000);
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) state.SkipWithError("no file");
    close(fd);
    for (auto _ : state) {
        SpoolJob job;
        job.settings.rangeFile = 1;
        job.settings.endPage = 9999;
        job.settings.endLine = 99999;
        double margins[4] = {12, 12, 19, 12};
        std::memcpy(job.margins, margins, sizeof margins);
        std::strcpy(job.textFont.faceName, "DejaVu Sans Mono");
        job.textFont.decipoints = 100;
        job.headerFont = job.textFont;
        job.files = {path};
        job.queueName = "Bench";
        job.printerDescription = "Bench queue";
        SpoolResult r = SpoolFiles(job, {}, std::tm{});
        state.counters["pages"] = double(r.pagesPrinted);
    }
    unlink(path);
    os2::spl::SetSpooler(nullptr);
}
BENCHMARK(BM_SpoolThousandPages)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
