// Ids of CONNVIEW's resources (connview.rc).
#pragma once
#include "os2/types.h"

namespace connview {

constexpr ULONG kIdHostPointer = 1000;
constexpr ULONG kIdMetaPointer = 1001;
constexpr ULONG kIdConnectionPointer = 1002;
constexpr ULONG kIdFrame = 10000;          // frame id and frame icon
constexpr ULONG kIdCollapsedBitmap = 10010;
constexpr ULONG kIdExpandedBitmap = 10012;
constexpr ULONG kIdContainer = 1063;

constexpr ULONG kIdStateFirst = 5000;  // 5000 + the connection's state
constexpr LONG kStateCount = 6;        // states 0..5 have texts
constexpr ULONG kIdTransferTitle = 5006;
// The text of an FTP error has the error code as its id (0xEE00..0xEE0C).

}  // namespace connview
