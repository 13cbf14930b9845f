// The find and replace options, stored whole as the 212-byte record
// "FindSettings" of "QUILLPAD.INI" beside the two histories "FindList" and
// "ReplaceList" (20 rows of 128 bytes each, the most recent first). The
// record is a file format: it is read and written only through
// EncodeFindSettings and DecodeFindSettings, little-endian, whatever the
// host. The start-up installs the record and the rows it read; until then
// a record of defaults and empty rows stand in.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kHistoryTexts = 20;          // entries of each history
constexpr int kHistoryRowSize = 128;       // bytes of a row
constexpr int kHistoryTextMax = 127;       // characters a row holds
constexpr size_t kFindSettingsSize = 212;

// Values of Direction, Scope and Origin.
constexpr uint8_t kSearchForward = 1;
constexpr uint8_t kSearchBackward = 2;
constexpr uint8_t kScopeBlock = 1;
constexpr uint8_t kScopeFile = 2;
constexpr uint8_t kScopeAllBuffers = 4;    // Replace only
constexpr uint8_t kOriginCursor = 1;
constexpr uint8_t kOriginFullScope = 2;

// The record as the editor uses it; its fields sit at the offsets of the
// stored record. Fields that a search thread reads or writes while the
// window thread may touch them are reached through std::atomic_ref there.
struct FindSettings {
    int32_t CaseSensitive = 1;      // 0: 1 or 0
    int32_t WholeWords = 0;         // 4: 1 or 0
    int32_t FindAll = 0;            // 8: the Find dialog ended with Find All
    int32_t ReplaceAll = 0;         // 12: replace without asking
    int32_t Reserved16 = 1;         // 16
    int32_t Confirmed = 0;          // 20: a dialog ended with a search button; the origin rule applies once
    uint8_t Direction = kSearchForward;  // 24: 1 forward, 2 backward
    uint8_t Scope = kScopeFile;     // 25: 1 block, 2 file, 4 all buffers
    uint8_t Origin = kOriginCursor; // 26: 1 from the cursor, 2 the full scope
    uint8_t Reserved27 = 0;         // 27
    int32_t Reserved28 = 0;         // 28
    int32_t FindEntry = 0;          // 32: current find entry 0..19
    int32_t ReplaceEntry = 0;       // 36: current replace entry 0..19
    // 40 and 120: the words where the stored record keeps the history
    // pointers. They mean nothing in a file and are written as zero; the
    // histories themselves are the heap copies of the rows (FindHistory).
    uint32_t FindTextWords[kHistoryTexts] = {};
    uint32_t ReplaceTextWords[kHistoryTexts] = {};
    int32_t FoundAllCount = 0;      // 200: occurrences counted by the last Find All
    int32_t ClearAndFill = 0;       // 204: the Collector's "C~lear and fill"
    int32_t AddToCollector = 0;     // 208: the Collector's "~Add"
};
static_assert(sizeof(FindSettings) == kFindSettingsSize);
static_assert(offsetof(FindSettings, WholeWords) == 4 && offsetof(FindSettings, FindAll) == 8 &&
              offsetof(FindSettings, ReplaceAll) == 12 && offsetof(FindSettings, Reserved16) == 16 &&
              offsetof(FindSettings, Confirmed) == 20 && offsetof(FindSettings, Direction) == 24 &&
              offsetof(FindSettings, Scope) == 25 && offsetof(FindSettings, Origin) == 26 &&
              offsetof(FindSettings, Reserved27) == 27 && offsetof(FindSettings, Reserved28) == 28 &&
              offsetof(FindSettings, FindEntry) == 32 && offsetof(FindSettings, ReplaceEntry) == 36 &&
              offsetof(FindSettings, FindTextWords) == 40 && offsetof(FindSettings, ReplaceTextWords) == 120 &&
              offsetof(FindSettings, FoundAllCount) == 200 && offsetof(FindSettings, ClearAndFill) == 204 &&
              offsetof(FindSettings, AddToCollector) == 208);

// One history as stored: 20 rows of 128 bytes.
using HistoryRows = char[kHistoryTexts][kHistoryRowSize];

// The stored record of the settings (the pointer words zero).
void EncodeFindSettings(const FindSettings& settings, uint8_t (&out)[kFindSettingsSize]);
// The settings of a stored record; every value outside its range (a
// switch other than 0 or 1, a direction, scope or origin that does not
// exist, an entry outside 0..19, a negative count) takes its default.
FindSettings DecodeFindSettings(const uint8_t (&in)[kFindSettingsSize]);
// Puts every value outside its range back to its default, as decoding does.
void SanitizeFindSettings(FindSettings& settings);
// Ends every row within its 127 characters.
void TerminateHistoryRows(HistoryRows& rows);

// The record and the rows in use (never null), and their installation by
// the start-up; null puts the stand-ins back.
FindSettings& FindOptions();
HistoryRows& FindListRows();
HistoryRows& ReplaceListRows();
void SetFindRecords(FindSettings* settings, HistoryRows* findRows, HistoryRows* replaceRows);
