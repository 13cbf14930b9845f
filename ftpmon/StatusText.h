// The texts of an FTP connection's record and of the window title: the
// state templates expanded with the transfer's facts, the transfer speed,
// and the record's text with its error lines. All texts are bounded.
#pragma once
#include "os2/types.h"
#include <functional>
#include <string>
#include <string_view>

namespace connview {

// What a connection's templates are filled with.
struct TransferFacts {
    std::string_view path;  // the open transfer's path, empty when none
    LONG position = 0;
    LONG listingKind = 0;   // 0 a file transfer, otherwise a listing
    LONG bytes = 0;
    LONG elapsedMs = 1;
};

inline constexpr size_t kStatusTextMax = 1023;  // a record's text
inline constexpr size_t kTitleTextMax = 511;    // the window title

// The speed from bytes B and milliseconds M: "q.dk" (kilobytes per second
// with its first decimal) when more than a second has passed, more than a
// kilobyte has moved and the rate is at least a kilobyte per second;
// otherwise bytes per second ("600"); empty while M is 1000 or less.
std::string SpeedText(LONG bytes, LONG elapsedMs);

// A state template with %f (path), %p (position, nothing for 0), %s (speed),
// %t ("file" or "directory"), %% ('%'); any other %x and a lone trailing %
// give nothing. The result is cut at kStatusTextMax.
std::string ExpandStatus(std::string_view templ, const TransferFacts& facts);
// The same for the title: %f gives the part of the path after its last '/'
// (nothing without one), %t gives nothing; cut at kTitleTextMax.
std::string ExpandTitle(std::string_view templ, const TransferFacts& facts);

// Texts by string id (the module's string table, or a test's table); false
// when there is no such string.
using StringLookup = std::function<bool(ULONG id, std::string* text)>;

// Everything a connection's record shows.
struct ConnectionFacts {
    LONG state = 1;
    LONG error = 0;
    std::string_view reply;
    TransferFacts transfer;
};

struct ConnectionView {
    std::string text;   // the record's text, up to three lines
    std::string title;  // the window title this connection asks for
    bool boxError = false;  // the error is one that the error box reports
};

// The record's text: the expanded state text ("Unknown state" without one),
// then "\nError: " with the error's text ("Unknown error #%04x" without
// one) and "\nMessage received: " with the reply, cut at kStatusTextMax.
// The title is the expanded transfer title while a file transfer is open
// (state 2, listing kind 0), else "FTP Connections".
ConnectionView BuildConnectionView(const ConnectionFacts& facts, const StringLookup& strings);

}  // namespace connview
