// The private messages of the connections window's client.
#pragma once
#include "os2/pmwin.h"

namespace connview {

// Posted by the reader: show the newest record texts and title (PendingTexts).
inline constexpr ULONG kWmFlushTexts = WM_USER + 1;
// Posted by the reader: an FTP error to report in a box; mp1 the error code,
// mp2 the connection's object id.
inline constexpr ULONG kWmErrorBox = WM_USER + 2;
// Sent by the reader: mp1 a ContainerRecord in the container, mp2 its new icon.
inline constexpr ULONG kWmSetRecordIcon = WM_USER + 3;

}  // namespace connview
