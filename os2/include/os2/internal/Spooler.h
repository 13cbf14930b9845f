// The print spooler behind the spooler calls (os2/pmspl.h): the system's
// destinations with their media, sides and printer fonts, and the hand-over
// of a finished document as one job. The spooler of the process talks to
// CUPS (the server of CUPS_SERVER, else the system's); tests may put one of
// their own in its place to see every page a printer context drew.
#pragma once
#include "os2/types.h"
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace os2::spl {

// One medium of a destination; sizes in hundredths of millimetres.
struct MediaSize {
    std::string name;  // the spooler's name ("iso_a4_210x297mm")
    std::string text;  // what the user sees ("A4"), at most 31 characters
    int width = 0, length = 0;
    int left = 0, right = 0, bottom = 0, top = 0;  // unprintable margins
};

struct Destination {
    std::string name;       // the queue's name
    std::string info;       // the printer's description, may be empty
    std::string makeModel;  // the printer's make and model
    std::string deviceUri;
    bool isDefault = false;
    std::vector<MediaSize> media;
    std::string defaultMedia;              // a name of media, or empty
    std::vector<std::string> sides;        // "one-sided", "two-sided-long-edge" ...
    std::string defaultSides;
    std::vector<std::string> deviceFonts;  // the printer's own fonts ("Courier-Bold")
};

// One string a page shows, for spoolers that look at the pages: the
// position in the units of the presentation space (origin at the bottom
// left of the printable area), the font and its em height in those units,
// and the text as UTF-8.
struct TextRun {
    long x = 0, y = 0;
    std::string face;
    double emHeight = 0;
    std::string text;
};
struct PrintedPage {
    std::vector<TextRun> runs;
};

// A finished document, ready to become one job.
struct SpoolDocument {
    std::string destination;
    std::string title;
    int copies = 1;
    std::vector<std::pair<std::string, std::string>> options;  // job options ("media", "sides")
    std::string pdfPath;                // the PDF file of the pages
    std::vector<PrintedPage> pages;     // only when the spooler records pages
};

class Spooler {
public:
    virtual ~Spooler() = default;
    // Every destination with its names and default flag (media, sides and
    // fonts may be left out); false with the reason when the spooler cannot
    // be reached.
    virtual bool Destinations(std::vector<Destination>* out, std::string* error) = 0;
    // One destination by name with all it has; false when it is unknown or
    // cannot be asked.
    virtual bool FindDestination(const std::string& name, Destination* out, std::string* error);
    // Hands the document over as one job; the job's number (1 or more), or 0
    // with the reason.
    virtual int Submit(const SpoolDocument& document, std::string* error) = 0;
    // True when documents should carry their pages' text runs.
    virtual bool RecordPages() const { return false; }
};

// The spooler of the process (CUPS unless a test put another in place).
std::shared_ptr<Spooler> CurrentSpooler();
// Puts a spooler in place of the current one (null: CUPS again).
void SetSpooler(std::shared_ptr<Spooler> spooler);
// The CUPS spooler.
std::shared_ptr<Spooler> MakeCupsSpooler();

// The short text of a spooler's media name: "iso_a4_210x297mm" -> "A4",
// "na_letter_8.5x11in" -> "Letter".
std::string MediaText(const std::string& name);

}  // namespace os2::spl
