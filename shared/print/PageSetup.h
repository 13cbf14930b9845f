// Page Setup (1820): margins and their unit, header and footer, line and
// page numbers, time stamp, word wrap, the print range, the queue's forms
// and its job properties. Every change is stored at once; OK reads the
// fields once more.
#pragma once
#include "shared/print/PrintDialogData.h"
#include <string>

namespace tarncore::print {

// The 80 inch texts an inch margin offers: "0.00" to "3.95" in steps of 0.05.
const char* const* InchTexts();
// The entry an inch margin shows: the one before the first that compares
// greater than the value as "%3.2f"; -1 when none does (4 inches or more).
LONG InchEntry(double inches);

// Loads the working margins (the form's printable-area margins in
// millimetres with Printer units, else the stored ones), converts them
// between inches and millimetres when asked (rounded to the nearest
// millimetre), stores them and shows them. Does nothing without a
// dialog, a form or `ready`.
void SetMarginControls(HWND dialog, const HCINFO* form, BOOL convert, BOOL ready);

// Reads the selected queue's forms (with a dialog, fills its list 1846).
void GetForms(HWND dialog, PrintDialogData& d);
void FillFormsList(HWND dialog, const PrintDialogData& d);

}  // namespace tarncore::print
