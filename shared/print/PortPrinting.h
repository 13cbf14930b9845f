// Plain-text printing to a parallel port: each file's lines framed by empty
// lines for the top and bottom margins, spaces for the left margin, a
// header, a page-number and a footer line with a time stamp, an
// initialisation text in front; pages counted in lines (pageSize). The
// output is a text stream: every line feed leaves as CR LF.
#pragma once
#include "tarncore/PrintSettings.h"
#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarncore::print {

// Where the port's bytes go; false once a write failed.
class PortSink {
public:
    virtual ~PortSink() = default;
    virtual bool Write(std::string_view bytes) = 0;
};

// A text stream over a sink: "\n" becomes "\r\n"; buffered, flushed at
// the end of each line of text and by Flush. Failed() stays true after the
// first failed write.
class PortStream {
public:
    explicit PortStream(PortSink& sink) : sink_(sink) {}
    ~PortStream() { Flush(); }
    void Put(std::string_view text);
    bool Flush();
    bool Failed() const { return failed_; }

private:
    PortSink& sink_;
    std::string buffer_;
    bool failed_ = false;
};

// A file's bytes, read whole.
struct PortFile {
    std::vector<unsigned char> bytes;
    LONG Size() const { return LONG(bytes.size()); }
    int At(LONG offset) const { return offset >= 0 && offset < Size() ? bytes[size_t(offset)] : -1; }
};

// Reads a file whole through the file calls (drive-form names too), opened
// read-only with deny-write sharing; false when it cannot be opened or read.
bool ReadPrintFile(const std::string& path, std::vector<unsigned char>* bytes);

// "Wed Mar 03, 1999 - 14:05:09": the time-stamp template with the time put in.
std::string PortTimeStamp(const std::tm& when);
// The footer line: time stamp (with timeStamp), " - " and the footer.
std::string PortFooterLine(const PrintSettings& settings, const std::tm& when);

// Expands &E (ESC), &F (form feed), &L (line feed), &P (the page, moved to
// the middle of the line), &N (nothing); other "&x" pairs and a last "&"
// are dropped; then the line end.
void WritePortMacroLine(PortStream& out, const PrintSettings& settings, std::string_view text, LONG page);
// Prints the line at `position` (or the one it lies in), a hex row in hex
// mode; the position behind it, or -1 when writing failed.
LONG PrintPortLine(const PrintSettings& settings, const PortFile& in, PortStream& out, LONG position, LONG limit);
// The line feeds among the first `size` bytes.
LONG CountFileLines(const PortFile& in, LONG size);
// Text lines per page: pageSize less the margins and the header,
// page-number and footer lines; at least 1.
LONG PortLinesPerPage(const PrintSettings& settings);

// What a port job reports while it runs.
struct PortProgress {
    std::function<void(LONG page)> pageStarted;     // 4097 to the progress dialog
    std::function<void(LONG pages)> pageCount;      // 4098
    std::function<void(const std::string&)> status; // the info line of the file manager
    std::function<void(const std::string&)> done;   // shown and logged at the end of a file
    std::function<bool()> goOn;                     // false once the progress dialog has gone
};

// Prints one file (its path for the header) to the stream; pages printed.
// `stop` is tested before each page. False in *writeFailed when a line
// could not be written (the file ends there).
struct PortFileResult {
    LONG pagesPrinted = 0;
    LONG pageCount = 0;
    bool writeFailed = false;
};
PortFileResult PrintPortFile(PrintSettings settings, const std::string& path, const PortFile& file, bool onlyFile,
                             PortStream& out, const std::tm& when, const std::atomic<bool>& stop,
                             const PortProgress& progress);

}  // namespace tarncore::print
