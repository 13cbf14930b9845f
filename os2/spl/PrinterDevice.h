// A printer device context (OD_INFO or OD_QUEUED): the destination it was
// opened on, its job options and forms, its fonts and, on a queued context,
// the document being made. One thread uses a context at a time.
#pragma once
#include "os2/spl/JobOptions.h"
#include "os2/spl/PdfDocument.h"
#include "os2/spl/PrinterFonts.h"
#include "os2/internal/Spooler.h"
#include <memory>
#include <string>
#include <vector>

namespace os2::spl {

struct PrinterDevice {
    LONG type = OD_INFO;
    Destination destination;
    JobOptions options;
    std::vector<HCINFO> forms;
    size_t current = 0;           // the form pages are laid on (forms not empty)
    FaceList deviceFaces;         // the printer's own fonts
    std::string dataType, comment, queueProcParams;

    // The document of a queued context.
    bool started = false;
    std::string documentName;
    std::unique_ptr<PdfDocument> document;
    std::vector<PrintedPage> pages;   // when the spooler records pages
    bool record = false;

    const HCINFO* Form() const { return forms.empty() ? nullptr : &forms[current]; }
    // The printer's faces followed by the system's, as GpiQueryFonts lists them.
    FaceList AllFaces() const;
    // The face of an lMatch, or of a name (case-sensitive, the printer's own first).
    std::shared_ptr<const PrinterFace> FindFace(LONG match, const char* name) const;
};

// Opens the context from the open data (logical address, driver name,
// driver data, data type, comment, queue processor name and parameters):
// the destination named by the driver data, else the logical address as a
// queue name or device address. Null when the spooler does not know it.
std::shared_ptr<PrinterDevice> OpenPrinterDevice(LONG type, LONG count, PDEVOPENDATA data);

// The forms of a destination with a chosen medium as the current one.
std::vector<HCINFO> FormsOf(const Destination& destination, const std::string& media, size_t* current);

// "COP=3" and further blank-separated parameters: the number of copies (1
// when absent or out of 1-999).
int CopiesOf(const std::string& queueProcParams);

}  // namespace os2::spl
