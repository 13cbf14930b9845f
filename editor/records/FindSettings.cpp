/*
 * Converts the find options to and from their stored bytes and hands out the options and history
 * rows in use. The getters follow three pointers that SetFindRecords redirects, so a reference
 * taken before an installation still names the old object. Decoding ends in SanitizeFindSettings,
 * while encoding writes the option fields unchecked.
 */
#include "editor/records/FindSettings.h"

#include <cstring>
#include <initializer_list>

namespace {

FindSettings gDefaultSettings;
HistoryRows gDefaultFindRows = {};
HistoryRows gDefaultReplaceRows = {};
FindSettings* gSettings = &gDefaultSettings;
HistoryRows* gFindRows = &gDefaultFindRows;
HistoryRows* gReplaceRows = &gDefaultReplaceRows;

// Going through uint32_t puts the low byte first on every host, negatives included: 200 gives C8
// 00 00 00, -1 gives FF FF FF FF.
void Put32(uint8_t* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

int32_t Get32(const uint8_t* at) {
    // Each byte is widened before its shift so that the top one can fill bit 31; FF FF FF FF comes
    // back as -1.
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                uint32_t(at[3]) << 24);
}

bool IsSwitch(int32_t v) { return v == 0 || v == 1; }

}  // namespace

void EncodeFindSettings(const FindSettings& s, uint8_t (&out)[kFindSettingsSize]) {
    std::memset(out, 0, sizeof out);
    Put32(out + 0, s.CaseSensitive);
    Put32(out + 4, s.WholeWords);
    Put32(out + 8, s.FindAll);
    Put32(out + 12, s.ReplaceAll);
    Put32(out + 16, s.Reserved16);
    Put32(out + 20, s.Confirmed);
    out[24] = s.Direction;
    out[25] = s.Scope;
    out[26] = s.Origin;
    out[27] = s.Reserved27;
    Put32(out + 28, s.Reserved28);
    Put32(out + 32, s.FindEntry);
    Put32(out + 36, s.ReplaceEntry);
    // 40..199: the pointer words stay zero.
    Put32(out + 200, s.FoundAllCount);
    Put32(out + 204, s.ClearAndFill);
    Put32(out + 208, s.AddToCollector);
}

FindSettings DecodeFindSettings(const uint8_t (&in)[kFindSettingsSize]) {
    FindSettings s;
    s.CaseSensitive = Get32(in + 0);
    s.WholeWords = Get32(in + 4);
    s.FindAll = Get32(in + 8);
    s.ReplaceAll = Get32(in + 12);
    s.Reserved16 = Get32(in + 16);
    s.Confirmed = Get32(in + 20);
    s.Direction = in[24];
    s.Scope = in[25];
    s.Origin = in[26];
    s.Reserved27 = in[27];
    s.Reserved28 = Get32(in + 28);
    s.FindEntry = Get32(in + 32);
    s.ReplaceEntry = Get32(in + 36);
    s.FoundAllCount = Get32(in + 200);
    s.ClearAndFill = Get32(in + 204);
    s.AddToCollector = Get32(in + 208);
    SanitizeFindSettings(s);
    return s;
}

void SanitizeFindSettings(FindSettings& s) {
    const FindSettings d;
    // The reserved fields are left out, so their stored values survive a decode and encode. A
    // CaseSensitive of 7 becomes 1, a WholeWords of 7 becomes 0.
    for (int32_t FindSettings::*f : {&FindSettings::CaseSensitive, &FindSettings::WholeWords, &FindSettings::FindAll,
                                     &FindSettings::ReplaceAll, &FindSettings::Confirmed, &FindSettings::ClearAndFill,
                                     &FindSettings::AddToCollector})
        if (!IsSwitch(s.*f)) s.*f = d.*f;
    // The dialogs set at most one of the Collector switches.
    if (s.ClearAndFill && s.AddToCollector) s.AddToCollector = 0;
    if (s.Direction != kSearchForward && s.Direction != kSearchBackward) s.Direction = d.Direction;
    // The scopes are 1, 2 and 4, so a plain range test would let 3 through; here 3 becomes the
    // file scope.
    if (s.Scope != kScopeBlock && s.Scope != kScopeFile && s.Scope != kScopeAllBuffers) s.Scope = d.Scope;
    if (s.Origin != kOriginCursor && s.Origin != kOriginFullScope) s.Origin = d.Origin;
    if (s.FindEntry < 0 || s.FindEntry >= kHistoryTexts) s.FindEntry = 0;
    if (s.ReplaceEntry < 0 || s.ReplaceEntry >= kHistoryTexts) s.ReplaceEntry = 0;
    if (s.FoundAllCount < 0) s.FoundAllCount = 0;
    // Decoding leaves these words zero already; the clearing matters for a record passed in
    // directly.
    std::memset(s.FindTextWords, 0, sizeof s.FindTextWords);
    std::memset(s.ReplaceTextWords, 0, sizeof s.ReplaceTextWords);
}

// The last of the 128 bytes is overwritten whatever it held; a shorter, terminated text is
// unchanged.
void TerminateHistoryRows(HistoryRows& rows) {
    for (auto& row : rows) row[kHistoryTextMax] = '\0';
}

FindSettings& FindOptions() { return *gSettings; }
HistoryRows& FindListRows() { return *gFindRows; }
HistoryRows& ReplaceListRows() { return *gReplaceRows; }

void SetFindRecords(FindSettings* settings, HistoryRows* findRows, HistoryRows* replaceRows) {
    gSettings = settings ? settings : &gDefaultSettings;
    gFindRows = findRows ? findRows : &gDefaultFindRows;
    gReplaceRows = replaceRows ? replaceRows : &gDefaultReplaceRows;
}
