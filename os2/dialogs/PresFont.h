// The font a control draws with: its PP_FONTNAMESIZE presentation
// parameter ("11.System VIO"), its own or inherited from its owners.
#pragma once
#include "os2/pmgpi.h"
#include "os2/pmwin.h"
#include <string>

namespace os2::dlg {

// Splits "points.Face"; false when the text is no such pair.
bool ParseFontNameSize(const std::string& text, LONG* points, std::string* face);
// Selects the window's presentation font into hps as local id lcid. False
// (the default font stays) when the window has none or it cannot be made;
// the caller deletes the id with GpiDeleteSetId when it selected it.
bool SelectPresFont(HWND hwnd, HPS hps, LONG lcid);

}  // namespace os2::dlg
