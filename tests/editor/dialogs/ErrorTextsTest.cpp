// The error texts: the system's text of a return code, the window
// system's last error, and the heap check that always stops.
#include <gtest/gtest.h>
#include <vector>
#include "editor/startup/ErrorText.h"
#include "editor/dialogs/ErrorTexts.h"
#include "tests/editor/dialogs/DialogSession.h"
#include "os2/pm/testkit/PmTestKit.h"

namespace {

// The blank at the end of the system texts agrees with the joining rule tested next, where a
// closing CR LF turns into a blank too. Codes 0 and 9999 show that a failed lookup still gives a
// readable text and not an empty one.
TEST(OS2ErrorText, TextsOfReturnCodes) {
    struct Case {
        ULONG rc;
        std::string text;
    };
    const Case cases[] = {
        {0, "Unknown error retrieving error message"},  // the file is not read for 0
        {2, "SYS0002: The system cannot find the file specified. "},
        {5, "SYS0005: Access is denied. "},
        {9999, "Error 0317 retrieving error message"},  // no such message: the service's 317, four digits
    };
    for (const Case& c : cases) EXPECT_EQ(quillpad::OS2ErrorText(c.rc), c.text) << c.rc;
}

TEST(OS2ErrorText, LineBreaksBecomeOneBlankEach) {
    EXPECT_EQ(quillpad::JoinMessageLines("SYS0032: first line\r\nsecond line\r\n"), "SYS0032: first line second line ");
    // Two pairs in a row give two blanks: the blanks are not merged.
    EXPECT_EQ(quillpad::JoinMessageLines("a\r\n\r\nb"), "a  b");
    EXPECT_EQ(quillpad::JoinMessageLines("lone\nfeed\r"), "lone\nfeed\r") << "only CR LF pairs";
}

// The message is followed directly by "Error No:", with no separator, so the caller has to supply
// one if it wants it. MAKEERRORID packs severity and number into one value, and the text takes
// them apart again: 4098 is shown as 0x1002. A severity outside the named ones, here 3, reads
// "None".
TEST(PMErrorText, NumberInDecimalAndHexAndTheSeverity) {
    struct Case {
        USHORT severity;
        const char* word;
    };
    const Case cases[] = {{SEVERITY_WARNING, "Warning"}, {SEVERITY_ERROR, "Error"}, {SEVERITY_SEVERE, "Severe"},
                          {SEVERITY_UNRECOVERABLE, "Unrecoverable"}, {3, "None"}, {SEVERITY_NOERROR, "None"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatPMError("PMERR_INVALID_HMQ", MAKEERRORID(c.severity, 4098)),
                  std::string("PMERR_INVALID_HMQError No:  4098  (0x1002)\nSeverity:  ") + c.word);
    // The cut is made in the message and not at the end of the finished text. With 2000 letters
    // the total stops at 511 characters, and the last 16 are still the complete severity line.
    std::string longText = FormatPMError(std::string(2000, 'm'), MAKEERRORID(SEVERITY_ERROR, 4098));
    EXPECT_EQ(longText.size(), 511u) << "the message is shortened so that the whole text fits";
    EXPECT_EQ(longText.substr(longText.size() - 16), "Severity:  Error");
}

TEST(PMErrorText, TheEditorsLastErrorOnceThenNoError) {
    qptest::DialogSession s;
    s.Start(s.Write("a.txt", "a\n"));
    ASSERT_NE(MainObject(), nullptr);
    // Posting to a queue handle that does not exist makes the window system record error 4098. The
    // error is kept per thread, so it has to be provoked and read through the same pm.Run.
    s.pm.Run([] { WinPostQueueMsg(HMQ(0x7777), WM_NULL, MPVOID, MPVOID); });  // on the editor's anchor block
    std::string text = s.pm.Run([] { return PMErrorText(); });
    EXPECT_NE(text.find("Error No:  4098  (0x1002)\nSeverity:  Error"), std::string::npos) << text;
    EXPECT_LT(text.find("Error No:"), text.size());
    // Reading the error also clears it, so a second call must not report the old one again.
    EXPECT_EQ(s.pm.Run([] { return PMErrorText(); }), "No error") << "nothing newer";
}

// The walker is a plain function here, which lets the test play back damaged heaps. For the steps
// bad node, bad pointer, bad node, the report logs -5 and -6 once each, then stops at the
// repetition without "Heap checked.". If the walk reaches its end after errors, that line still
// follows them, and with debugOn false a sound heap logs nothing.
TEST(HeapCheckReport, EachDistinctErrorOnceAndTheWalkAlwaysStops) {
    struct Case {
        std::vector<int> steps;  // then the last one repeats forever
        std::vector<std::string> lines;
        bool debugOn;
    };
    const std::string bad = "Heap error: -5   BadNode=-5  BadPtr=-6  Empty=1";
    const std::string lost = "Heap error: -6   BadNode=-5  BadPtr=-6  Empty=1";
    const Case cases[] = {
        {{kHeapEntryOk, kHeapEntryOk, kHeapEnd}, {"Heap checked."}, true},
        {{kHeapEntryOk, kHeapEnd}, {}, false},
        {{kHeapBadNode}, {bad}, true},                                    // the same error forever: once, then stop
        {{kHeapBadNode, kHeapEntryOk, kHeapBadPointer, kHeapEnd}, {bad, lost, "Heap checked."}, true},
        {{kHeapBadNode, kHeapBadPointer, kHeapBadNode}, {bad, lost}, true},  // stuck between two errors
        {{kHeapEmpty}, {"Heap error: 1   BadNode=-5  BadPtr=-6  Empty=1"}, true},
        {{kHeapEntryOk}, {}, true},                                       // never ends: the step bound stops it
    };
    for (const Case& c : cases) {
        size_t at = 0;
        std::vector<std::string> logged;
        // The index is held at the last step while the counter goes on: with one step, calls 0, 1
        // and 2 all return entry 0. The counter thus also measures how often the walker was
        // called.
        HeapCheckReport([&] { return c.steps[std::min(at++, c.steps.size() - 1)]; },
                        [&](const std::string& line) { logged.push_back(line); }, c.debugOn);
        EXPECT_EQ(logged, c.lines) << c.steps.size();
        // Matters for the walk that returns good entries forever: it has to be given up within
        // 100000 steps, in silence.
        EXPECT_LE(at, 100000u);
    }
}

TEST(HeapCheckReport, TheLibraryHeapChecksOut) {
    std::vector<std::string> logged;
    std::vector<char*> blocks;
    // The sizes run from 16 to 7009 bytes. Freeing every second block leaves holes between used
    // ones, so the real walker meets a mixed heap.
    for (int i = 0; i < 1000; ++i) blocks.push_back(new char[size_t(16 + i * 7)]);
    for (size_t i = 0; i < blocks.size(); i += 2) delete[] blocks[i];
    // The other half of the blocks must still be allocated during the walk; they are freed only
    // afterwards.
    HeapCheckReport(LibraryHeapWalker(), [&](const std::string& line) { logged.push_back(line); }, true);
    for (size_t i = 1; i < blocks.size(); i += 2) delete[] blocks[i];
    EXPECT_EQ(logged, std::vector<std::string>{"Heap checked."});
}

}  // namespace
