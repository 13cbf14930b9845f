// PMErrorText and HeapCheckReport.
#include "editor/dialogs/ErrorTexts.h"

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>
#include "editor/startup/QuillpadLogs.h"
#include "editor/startup/EditorState.h"
#include "editor/records/Main.h"

namespace {

// Produces two kinds of diagnostics: a text for the last window-system error and a log of a heap
// check. PMErrorText fetches the error block, takes its first message and lets FormatPMError add
// number and severity. LibraryHeapWalker reads the allocator's XML report once, when it is
// created, and returns a function that yields one code per arena. HeapCheckReport drives such a
// walker and logs what it finds, so it judges the heap as it was at the time of the report.
const char* SeverityWord(USHORT severity) {
    switch (severity) {
    case SEVERITY_WARNING: return "Warning";
    case SEVERITY_ERROR: return "Error";
    case SEVERITY_SEVERE: return "Severe";
    case SEVERITY_UNRECOVERABLE: return "Unrecoverable";
    default: return "None";
    }
}

constexpr size_t kTextSize = 512;

// One arena of the allocator's report: what it says it holds and has free.
struct Arena {
    long long systemBytes = -1;  // <system type="current" size=...>
    long long freeBytes = 0;     // the sum of its <total ... size=...> entries
    bool complete = false;       // its element closed
};

// Reads the allocator's report into arenas; false when it cannot be read.
bool ReadArenas(std::vector<Arena>* arenas) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return false;
    int rc = malloc_info(0, out);
    // The stream's buffer and size are final only after fclose, so text must not be read or owned
    // before this point. The buffer comes from malloc and is released with free.
    std::fclose(out);
    std::unique_ptr<char, void (*)(void*)> owned(text, std::free);
    if (rc != 0 || !text) return false;
    // Each <heap nr="..."> ... </heap> is one arena.
    for (const char* at = std::strstr(text, "<heap nr="); at; at = std::strstr(at + 1, "<heap nr=")) {
        Arena a;
        const char* end = std::strstr(at, "</heap>");
        // An arena without a closing tag is searched to the end of the text and stays marked
        // incomplete, which the walker later reports as a bad pointer.
        const char* stop = end ? end : text + size;
        // strstr knows nothing of the arena's end, so every hit is compared with stop. Without
        // that, the totals of later arenas and of the whole process would be added to this one.
        for (const char* t = std::strstr(at, "<total "); t && t < stop; t = std::strstr(t + 1, "<total ")) {
            static const char kSize[] = "size=\"";
            const char* s = std::strstr(t, kSize);
            // sizeof counts the terminating null, hence the -1 to land on the first digit:
            // size="96" adds 96.
            if (s && s < stop) a.freeBytes += std::atoll(s + sizeof kSize - 1);
        }
        static const char kCurrent[] = "<system type=\"current\" size=\"";
        if (const char* s = std::strstr(at, kCurrent); s && s < stop) a.systemBytes = std::atoll(s + sizeof kCurrent - 1);
        a.complete = end != nullptr;
        arenas->push_back(a);
    }
    return true;
}

}  // namespace

// The low word of the id is the error number and the high word the severity: 0x00081203 gives
// "Error No:  4611  (0x1203)" and "Severity:  Error". No separator is put between the message and
// this tail.
std::string FormatPMError(const std::string& message, ERRORID id) {
    char tail[160];
    std::snprintf(tail, sizeof tail, "Error No:  %u  (0x%x)\nSeverity:  %s", unsigned(ERRORIDERROR(id)),
                  unsigned(ERRORIDERROR(id)), SeverityWord(USHORT(id >> 16)));
    // A long message is cut and the tail kept whole: a tail of 40 characters leaves 471 for the
    // message. The inner min keeps the unsigned subtraction from wrapping.
    std::string text = message.substr(0, kTextSize - 1 - std::min(kTextSize - 1, std::strlen(tail)));
    return text + tail;
}

std::string PMErrorText() {
    const Main* main = MainObject();
    PERRINFO info = WinGetErrorInfo(main ? main->hab : 0);
    if (!info) return kNoPMError;
    std::string message;
    const BYTE* block = reinterpret_cast<const BYTE*>(info);
    if (info->cDetailLevel > 0 && info->offaoffszMsg) {
        USHORT first = 0;
        // offaoffszMsg leads to an array of 16-bit offsets, each counted from the start of the
        // block. Only the first is used, and 0 leaves the message empty.
        std::memcpy(&first, block + info->offaoffszMsg, sizeof first);
        if (first) message = reinterpret_cast<const char*>(block + first);
    }
    std::string text = FormatPMError(message, info->idError);
    // The block belongs to the window system's allocation, so it is freed only after the message
    // was copied and the id read.
    WinFreeErrorInfo(info);
    return text;
}

HeapWalker LibraryHeapWalker() {
    // std::function needs a copyable callable. With shared pointers, copies of the walker share
    // one list and one position, so they continue a single walk.
    auto arenas = std::make_shared<std::vector<Arena>>();
    bool readable = ReadArenas(arenas.get());
    auto next = std::make_shared<size_t>(0);
    return [arenas, readable, next]() -> int {
        if (!readable) return kHeapBadPointer;
        if (arenas->empty()) return kHeapEmpty;
        if (*next >= arenas->size()) return kHeapEnd;
        // The position moves on before the arena is judged, so a bad arena is reported once and
        // the next call goes to the one behind it.
        const Arena& a = (*arenas)[(*next)++];
        if (!a.complete) return kHeapBadPointer;
        // The initial -1 means that no current size was found. An arena claiming 5000 free bytes
        // out of 4096 also fails here.
        if (a.systemBytes < 0 || a.freeBytes < 0 || a.freeBytes > a.systemBytes) return kHeapBadNode;
        return kHeapEntryOk;
    };
}

// The codes 2, -5, 2, 5 log one error line and then, with debugging on, "Heap checked.": that line
// means the end was reached, not that no error was found. A second -5 would stop the walk, even if
// it came from a different arena.
void HeapCheckReport(const HeapWalker& walker, const std::function<void(const std::string&)>& log, bool debugOn) {
    // More steps than any heap has arenas; a walker that never ends stops here.
    constexpr int kMaxSteps = 100000;
    std::set<int> reported;
    bool reachedEnd = false;
    for (int step = 0; step < kMaxSteps; ++step) {
        int code = walker();
        if (code == kHeapEntryOk) continue;
        if (code == kHeapEnd) {
            reachedEnd = true;
            break;
        }
        if (!reported.insert(code).second) break;  // the same error again: the walk is stuck
        log(quillpad::Format("Heap error: %d   BadNode=%d  BadPtr=%d  Empty=%d", code, int(kHeapBadNode),
                             int(kHeapBadPointer), int(kHeapEmpty)));
        if (code == kHeapEmpty) break;  // nothing to walk
    }
    if (reachedEnd && debugOn) log("Heap checked.");
}

void HeapCheckReport() {
    HeapCheckReport(LibraryHeapWalker(), [](const std::string& line) { quillpad::WriteDebugLog(line); },
                    quillpad::Editor().DebugOn.load() != 0);
}
