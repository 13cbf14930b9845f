// The daemon's messages as the monitor reads them: each kind checked
// against its layout, property values against the kind their property
// carries, texts ended within their 1024 bytes. What does not fit is not
// decoded, so the reader ignores it.
#pragma once
#include "os2/types.h"
#include <cstddef>
#include <cstdint>

namespace connview {

// Object types and properties the monitor follows.
inline constexpr USHORT kTypeHost = 1;
inline constexpr USHORT kTypeConnection = 5;
enum HostProperty : ULONG { kHostUrl = 1, kHostName = 3, kHostParent = 4, kHostType = 5, kHostMade = 6, kHostIdle = 7 };
enum ConnectionProperty : ULONG {
    kConnHost = 4, kConnState = 7, kConnError = 8, kConnReply = 9, kConnPath = 10,
    kConnPosition = 11, kConnListing = 12, kConnBytes = 13, kConnElapsed = 14,
};

struct PipeMessage {
    USHORT kind = 0;
    USHORT objectType = 0;  // kinds 3, 4, 5; kind 10: the collection's owner
    ULONG object = 0;
    ULONG property = 0;     // kind 3; kind 10: the collection id
    USHORT valueKind = 0;   // kind 3: 0 none, 1 object, 2 integer, 3 text
    LONG number = 0;        // value kind 2
    USHORT valueType = 0;   // value kind 1, and kind 10's item
    ULONG valueObject = 0;
    ULONG index = 0;        // kind 10
    char text[1025] = {};   // value kind 3, always ended
};

// The value kind a property of the monitor's objects carries, or 0 for a
// property it does not follow.
USHORT ExpectedValueKind(USHORT objectType, ULONG property);

// Decodes one message of kinds 3, 4, 5 and 10. False for any other kind, a
// size that is not the layout's, a value kind that is not the property's
// (for the properties the monitor follows) or a collection item whose
// value kind is not 1.
bool DecodePipeMessage(const uint8_t* data, size_t size, PipeMessage* out);

}  // namespace connview
