// What the print dialog keeps while it is open and what Page Setup and the
// port options reach through their owner's window pointer: the queues, the
// files, the information context on the selected queue with its fonts and
// forms, and the working margins. One print dialog is open at a time; the
// few values that outlive a dialog are in PrintDialogMemory.
#pragma once
#include "shared/print/PrinterFontList.h"
#include "tarncore/PrintSettings.h"
#include "os2/pmspl.h"
#include <optional>
#include <string>
#include <vector>

namespace tarncore::print {

struct Queue {
    std::string name, description, driverName, printers;
    std::vector<char> driverData;
    bool isDefault = false;
};

struct PrintDialogData {
    std::vector<Queue> queues;        // sorted by description; the ports follow them in the list
    std::vector<std::string> files;   // whole paths
    bool fromEditor = false;          // opened with one path (the editor)
    bool multiSelection = false;      // more than one file taken from a directory window
    bool portMode = false;            // a port is selected
    bool ready = false;               // the opening is done
    bool filling = false;             // the font lists are being filled: their notifications wait
    LONG selected = -1;               // the queue the information context is open on
    HDC infoDC = 0;
    HPS infoPS = 0;
    PrnFontTable fonts;
    bool textFontChosen = true;       // the font lists edit the text font, else the header font
    std::vector<HCINFO> forms;        // of the selected queue
    LONG formIndex = 0;
    std::optional<HCINFO> CurrentForm() const;
    double workMargins[4] = {};       // left, right, top, bottom: what Page Setup shows and a job prints with
    bool workMarginsInInches = false;
    HWND setupDialog = 0;             // the open Page Setup or port options

    const Queue* SelectedQueue() const {
        return selected >= 0 && size_t(selected) < queues.size() ? &queues[size_t(selected)] : nullptr;
    }
};

// Kept from one print dialog to the next.
struct PrintDialogMemory {
    LONG copies = 1;
    bool listInitialised = false;
};
PrintDialogMemory& DialogMemory();

// The data of the print dialog that owns a setup dialog, or null.
PrintDialogData* OwnerPrintDialog(HWND setupDialog);

// Opens the information context and its presentation space (PU_TWIPS) on
// the selected queue; false (with its box shown) when either fails.
bool OpenInfoContext(PrintDialogData& d, HWND owner);
void CloseInfoContext(PrintDialogData& d);
// Reads the forms of the selected queue into d.forms (d.formIndex the current one).
void ReadForms(PrintDialogData& d);

// The first selected file of the print dialog's list, for "Use file name for header".
std::string FirstSelectedFile(HWND printDialog);

// The dialogs' procedures.
MRESULT EXPENTRY PageSetupDlgProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PortOptionsDlgProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY PrintProgressDlgProc(HWND, ULONG, MPARAM, MPARAM);

// Control ids shared by the dialogs.
inline constexpr USHORT kPrinterList = 1804, kFileList = 1802, kFontList = 1806, kSizeList = 1808, kCopies = 1873,
                        kSetup = 1810, kPrintHelp = 1812, kTextFont = 1896, kHeaderFont = 1898, kPrinterFonts = 1894,
                        kFixedFonts = 1888, kFontCount = 1892;

}  // namespace tarncore::print
