// The editor's texts for failures of the window system and its check of
// the C library's heap. Every call builds its own text, so load threads
// and the editor's thread never overwrite each other's.
#pragma once
#include <functional>
#include <string>
#include "os2/pmwin.h"

// The last window-system error of the editor's anchor block: its first
// message, "Error No:  n  (0xh)", a line break and "Severity:  word";
// "No error" when there is none. At most 511 characters.
std::string PMErrorText();
// PMErrorText's answer when the window system has no error.
inline constexpr char kNoPMError[] = "No error";
// The same text for one message and error id.
std::string FormatPMError(const std::string& message, ERRORID id);

// One step of a walk over the heap.
enum HeapStepCode : int {
    kHeapEntryOk = 2,      // a valid entry; the walk goes on
    kHeapEnd = 5,          // the end of the heap
    kHeapEmpty = 1,        // no heap at all
    kHeapBadNode = -5,     // an entry whose bookkeeping does not hold
    kHeapBadPointer = -6,  // the walk lost its way
};
// Walks a heap: each call returns the next step's code.
using HeapWalker = std::function<int()>;
// The C library's heap, arena by arena, from what its allocator reports.
HeapWalker LibraryHeapWalker();

// Walks the heap and writes "Heap error: ..." to the debug log for each
// distinct error, and "Heap checked." when the walk reached the end and
// the debug switch is on. The walk always stops: at the end, at an error
// it reported already, or after a bounded number of steps.
void HeapCheckReport();
void HeapCheckReport(const HeapWalker& walker, const std::function<void(const std::string&)>& log, bool debugOn);
