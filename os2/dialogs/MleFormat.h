// Line ends of a multi-line entry field's text on the way in and out:
// the text keeps LF alone; the import/export formats give other forms.
#pragma once
#include "os2/dialogs/MleText.h"
#include <string>
#include <string_view>

namespace os2::dlg {

// Text handed in (MLM_INSERT, MLM_IMPORT, window text) with LF line ends.
// CR LF and a lone CR become LF; a CR that ends the piece goes (so that
// a CR LF split between two imports stays one line end); WINFMT's soft
// breaks (CR CR LF) go. MLFIE_NOTRANS keeps every byte.
std::string ImportText(std::string_view in, ULONG format);
// The characters [from, to) of the text in a format: CR LF for each line
// end (CFTEXT, WINFMT), soft breaks as CR CR LF (WINFMT).
std::string ExportText(const MleText& text, size_t from, size_t to, ULONG format);
// Bytes ExportText would give, without making the text.
size_t ExportLength(const MleText& text, size_t from, size_t to, ULONG format);

}  // namespace os2::dlg
