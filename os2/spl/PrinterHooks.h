// What the graphics calls do on a presentation space of a printer context:
// the printer's fonts in world units, measured text, and text drawn into
// the document. The graphics calls hand a printer PS here after they have
// checked their arguments and locked the PS.
#pragma once
#include "os2/pmgpi.h"
#include <memory>

namespace os2::gpi {
struct PresentationSpace;
}

namespace os2::spl {

struct PrinterDevice;

// DevOpenDC of OD_INFO and OD_QUEUED; null for an unknown printer.
std::shared_ptr<PrinterDevice> OpenPrinterContext(LONG type, LONG count, PDEVOPENDATA data);
// DevQueryCaps of a printer context.
LONG PrinterCap(const PrinterDevice& device, LONG index);
// Sets a new or newly associated PS up for the printer: its page units
// (flOptions' PU_*), its default character box.
void AttachPrinter(gpi::PresentationSpace& ps, std::shared_ptr<PrinterDevice> device, ULONG flOptions);

LONG PrinterQueryFonts(gpi::PresentationSpace& ps, ULONG options, PCSZ face, PLONG requested, LONG length,
                       PFONTMETRICS metrics);
LONG PrinterCreateLogFont(gpi::PresentationSpace& ps, PSTR8 name, LONG lcid, const FATTRS& attrs);
BOOL PrinterFontMetrics(gpi::PresentationSpace& ps, LONG length, PFONTMETRICS metrics);
// Draws (into the document of a started queued context) and returns the
// end point; increments replace the font's widths.
POINTL PrinterDrawString(gpi::PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments);
void PrinterTextBox(gpi::PresentationSpace& ps, LONG count, PCCH string, POINTL box[TXTBOX_COUNT]);
// Start of each character from start (count + 1 points).
void PrinterCharPositions(gpi::PresentationSpace& ps, POINTL start, LONG count, PCCH string, const LONG* increments,
                          PPOINTL positions);

}  // namespace os2::spl
