// Text on the clipboard (CF_TEXT) for the controls that cut and paste.
#pragma once
#include "os2/pmwin.h"
#include <string>

namespace os2::dlg {

// The clipboard's text, empty when it holds none or cannot be opened.
std::string QueryClipboardText(HAB hab);
// Puts text on the clipboard in place of what it held; false when it cannot.
bool SetClipboardText(HAB hab, const std::string& text);

}  // namespace os2::dlg
