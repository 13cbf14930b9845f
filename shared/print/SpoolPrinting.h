// Printing through the spooler: every file of a job laid out in twips on
// the queue's current form with the text font, margins, header, footer,
// page and line numbers and word wrap, one frame per page, and all files
// as one document (one job). Files that are not text may be printed as a
// hex listing.
#pragma once
#include "tarncore/AppData.h"
#include "tarncore/PrintSettings.h"
#include "os2/pmgpi.h"
#include "os2/pmspl.h"
#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tarncore::print {

// What the spool thread takes from the print job.
struct SpoolJob {
    PrintSettings settings{};
    PrnFont textFont{}, headerFont{};
    double margins[4] = {};        // left, right, top, bottom
    bool marginsInInches = false;
    std::string copiesParam;       // "COP=%d"
    std::vector<std::string> files;
    std::string queueName;         // the queue's name (logical address)
    std::string driverName;        // "DRIVER.Device"
    std::vector<char> driverData;  // the queue's job properties (DRIVDATA)
    std::string printerDescription;
};

enum class NonTextAnswer { Hex, Skip, Stop };

// How the spool thread talks to the user.
struct SpoolCallbacks {
    std::function<NonTextAnswer(const std::string& path)> nonText;   // "Print Query"
    std::function<void(const std::string&)> warning;                // PostWarnMsg
    std::function<void(const std::string&)> info;                   // PostInfoMsg, shown and logged
    std::function<void(const std::string&)> status;                 // the message line
    std::function<void(const std::string& text, const std::string& title)> errorBox;
};

struct SpoolResult {
    bool spooled = false;   // the document was ended and handed to the queue
    int jobNumber = 0;
    LONG pagesPrinted = 0;
    bool cancelled = false;
};

// The layout of one file on a form, in twips (PU_TWIPS; 57 per millimetre).
struct SpoolLayout {
    LONG Ul = 0, Ub = 0, Ur = 0, Ut = 0, W = 0, PW = 0, PH = 0;
    LONG L = 0, R = 0, T = 0, B = 0;
    LONG xOff = 0, TW = 0, topY = 0, bottomY = 0;
    POINTL headerPoint{}, footerPoint{}, pageNumberPoint{};
};
// Computes the layout for a form; LH and MB from the text font. Margins of
// 0 or less at the top or bottom take the form's unprintable margins for
// all four (and mark them as millimetres).
SpoolLayout LayOut(const HCINFO& form, double margins[4], bool* marginsInInches, const PrintSettings& settings,
                   bool hasHeader, bool hasFooter, LONG MB);

// The document's name: the one file's last component (40 characters at
// most), else "Multiple files [n]".
std::string DocumentName(const std::vector<std::string>& files);
// The footer's time stamp: "Wed Mar 03, 1999 - " and the time in the
// national format of the file manager's settings (separator, leading
// zero, 12-hour clock with its AM and PM texts); 24-hour "14:05:09"
// without them.
std::string SpoolTimeStamp(const std::tm& when, const AppData* app);
// A hex row of 16 bytes from `offset` (bytes past `size` as zeros).
std::string HexListingRow(const unsigned char* bytes, LONG size, LONG offset);
// The title row above a hex listing.
std::string HexListingTitle();

// The first local font id (1-254) that the presentation space does not use; 0 when none is free.
LONG FindFreeLcid(HPS hps);
// Creates and selects the logical font of a face at a size (character box
// of 2 x decipoints twips); its id, or 0.
LONG CreatePrnLogFont(HPS hps, const PrnFont& font);

// Spools the job's files as one document; `cancel` stops it (no document
// reaches the queue).
SpoolResult SpoolFiles(SpoolJob& job, const SpoolCallbacks& callbacks, const std::tm& now,
                       const std::atomic<bool>* cancel = nullptr);

}  // namespace tarncore::print
