// The spooler over libcups: destinations from the server with their media
// and the fonts of their printer descriptions, and jobs made of one PDF
// document. Every call asks the server anew through the calling thread's
// own connection, so that a destination that went away is seen at once.
#include "os2/internal/Spooler.h"
#include <cups/cups.h>
#include <cups/ppd.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace os2::spl {

namespace {

// The server named by CUPS_SERVER now, not the one the thread asked before.
void UseCurrentServer() { cupsSetServer(nullptr); }

std::string Option(const cups_dest_t& dest, const char* name) {
    const char* value = cupsGetOption(name, dest.num_options, dest.options);
    // A missing option comes back from libcups as null, which a std::string cannot be built from.
    return value ? value : "";
}

bool Borderless(const std::string& name) {
    // The suffix is 11 characters long, and a name consisting of nothing else does not count.
    return name.size() > 11 && name.compare(name.size() - 11, 11, "_borderless") == 0;
}

void ReadMedia(cups_dest_t* dest, cups_dinfo_t* info, Destination* out) {
    // Fills the media list and the default. libcups gives sizes and margins in hundredths of a
    // millimetre, so A4 is 21000 by 29700.
    int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, 0);
    std::vector<MediaSize> all;
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, 0, &size)) continue;
        MediaSize m;
        m.name = size.media;
        const char* localized = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size);
        // Without a localized name the text is derived from the PWG name. Both ways end at 31
        // characters at most.
        m.text = localized && *localized ? localized : MediaText(m.name);
        if (m.text.size() > 31) m.text.resize(31);
        m.width = size.width;
        m.length = size.length;
        m.left = size.left;
        m.right = size.right;
        m.bottom = size.bottom;
        m.top = size.top;
        // Entries without a positive width and length are dropped.
        if (m.width > 0 && m.length > 0) all.push_back(std::move(m));
    }
    // A borderless variant is left out where the same sheet comes with margins.
    for (const MediaSize& m : all) {
        // With iso_a4_210x297mm and iso_a4_210x297mm_borderless both at 21000 by 29700, the second
        // is left out; a borderless sheet with no plain counterpart stays. The search runs over
        // the full list, so the server's order does not matter.
        bool twin = Borderless(m.name) && std::any_of(all.begin(), all.end(), [&](const MediaSize& o) {
            return !Borderless(o.name) && o.width == m.width && o.length == m.length;
        });
        if (!twin) out->media.push_back(m);
    }
    cups_size_t def{};
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &def)) {
        // The server's default may be a variant dropped above, so it is checked against the list
        // that was kept. If no sheet of the same size is found, the server's name stays as it is.
        out->defaultMedia = def.media;
        bool listed = std::any_of(out->media.begin(), out->media.end(),
                                  [&](const MediaSize& m) { return m.name == out->defaultMedia; });
        if (!listed)  // its borderless twin was left out: take the twin
            for (const MediaSize& m : out->media)
                if (m.width == def.width && m.length == def.length) {
                    out->defaultMedia = m.name;
                    break;
                }
    }
}

void ReadSides(cups_dest_t* dest, cups_dinfo_t* info, Destination* out) {
    if (ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "sides"))
        for (int i = 0; i < ippGetCount(a); ++i)
            if (const char* s = ippGetString(a, i, nullptr)) out->sides.push_back(s);
    if (ipp_attribute_t* d = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "sides"))
        if (const char* s = ippGetString(d, 0, nullptr)) out->defaultSides = s;
    // The list is filled before the default, because the next line takes front() of it. After this
    // neither is empty.
    if (out->sides.empty()) out->sides.push_back("one-sided");
    if (out->defaultSides.empty()) out->defaultSides = out->sides.front();
}

// "*Font Courier-Bold: Standard ..." lines of the printer's description.
void ReadDeviceFonts(const char* name, Destination* out) {
    // With an empty path libcups creates a temporary file and writes its name here; removing it is
    // up to this function, on failure too.
    char path[1024] = {};
    time_t modtime = 0;
    // The printer's fonts are told only by its description (PPD), whose
    // calls libcups keeps for such uses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    http_status_t status = cupsGetPPD3(CUPS_HTTP_DEFAULT, name, &modtime, path, sizeof path);
#pragma GCC diagnostic pop
    if (status != HTTP_STATUS_OK) {
        if (path[0]) ::unlink(path);
        return;
    }
    std::ifstream ppd(path);
    std::string line;
    while (std::getline(ppd, line)) {
        if (line.compare(0, 6, "*Font ") != 0) continue;
        // In "*Font Courier-Bold: Standard" the colon is at 18, so the 12 characters from 6 on are
        // the name.
        size_t end = line.find(':', 6);
        if (end == std::string::npos) continue;
        std::string font = line.substr(6, end - 6);
        // Names of 32 characters or more are skipped rather than cut, since a shortened name would
        // no longer be the printer's; repeated names are kept once.
        if (!font.empty() && font.size() < 32 &&
            std::find(out->deviceFonts.begin(), out->deviceFonts.end(), font) == out->deviceFonts.end())
            out->deviceFonts.push_back(font);
    }
    ::unlink(path);
}

// A queue that names no media (a raw queue) still prints on the common
// sheets, edge to edge; A4 unless the server's default is Letter.
void AddStandardMedia(Destination* d) {
    // Hundredths of a millimetre again: 8.5 by 11 inches are 215.9 by 279.4 mm, hence 21590 by
    // 27940.
    MediaSize a4{"iso_a4_210x297mm", "A4", 21000, 29700};
    MediaSize letter{"na_letter_8.5x11in", "Letter", 21590, 27940};
    d->media = {a4, letter};
    // Whatever default was there before, the result names one of the two sheets just listed.
    if (d->defaultMedia != letter.name) d->defaultMedia = a4.name;
}

// The destination's names; with details also its media, sides and fonts
// (further requests to the server).
Destination Describe(cups_dest_t* dest, bool details) {
    Destination d;
    d.name = dest->name;
    d.info = Option(*dest, "printer-info");
    d.makeModel = Option(*dest, "printer-make-and-model");
    d.deviceUri = Option(*dest, "device-uri");
    d.isDefault = dest->is_default != 0;
    if (!details) return d;
    // If the server gives no details, the destination is still described: the standard media stand
    // in below, and the fonts are asked for separately.
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ReadMedia(dest, info, &d);
        ReadSides(dest, info, &d);
        cupsFreeDestInfo(info);
    }
    if (d.media.empty()) AddStandardMedia(&d);
    ReadDeviceFonts(dest->name, &d);
    return d;
}

std::string LastError() {
    // Gives a text in each case, so a caller that shows the error never shows an empty one.
    const char* text = cupsLastErrorString();
    return text && *text ? text : "the print spooler did not answer";
}

class CupsSpooler : public Spooler {
public:
    bool Destinations(std::vector<Destination>* out, std::string* error) override {
        UseCurrentServer();
        out->clear();
        cups_dest_t* dests = nullptr;
        int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // A count of 0 can also mean a server without printers, so the status decides. "Not found"
        // is taken as an empty list; other statuses beyond the successful ones are failures.
        if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND) {
            if (error) *error = LastError();
            return false;
        }
        // Instances are saved option sets of the same queue, so listing them would show a printer
        // twice. The details are left out here because they cost further requests per printer.
        for (int i = 0; i < count; ++i)
            if (!dests[i].instance) out->push_back(Describe(&dests[i], false));
        // Describe has copied the strings it needs, so the libcups array can go.
        cupsFreeDests(count, dests);
        return true;
    }

    bool FindDestination(const std::string& name, Destination* out, std::string* error) override {
        UseCurrentServer();
        // Asks for the one queue by name and then reads its details, instead of listing all
        // destinations as the base class does.
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
        if (!dest) {
            if (error) *error = "The printer " + name + " is not known to the print spooler";
            return false;
        }
        *out = Describe(dest, true);
        cupsFreeDests(1, dest);
        return true;
    }

    int Submit(const SpoolDocument& doc, std::string* error) override {
        UseCurrentServer();
        // The document is opened before the server is contacted, so an unreadable file leaves no
        // job behind.
        std::ifstream pdf(doc.pdfPath, std::ios::binary);
        if (!pdf) {
            if (error) *error = "The document " + doc.pdfPath + " cannot be read";
            return 0;
        }
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, doc.destination.c_str(), nullptr);
        if (!dest) {
            if (error) *error = "The printer " + doc.destination + " is not known to the print spooler";
            return 0;
        }
        cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
        cups_option_t* options = nullptr;
        int optionCount = 0;
        // cupsAddOption may move the array and returns the new count, so both are carried from
        // call to call. A single copy is the default and is not sent.
        if (doc.copies > 1)
            optionCount = cupsAddOption("copies", std::to_string(doc.copies).c_str(), optionCount, &options);
        for (const auto& [name, value] : doc.options)
            if (!value.empty()) optionCount = cupsAddOption(name.c_str(), value.c_str(), optionCount, &options);
        int job = 0;
        std::string title = doc.title.empty() ? "Untitled" : doc.title;
        // The job is created, its one document started, the data written and the document
        // finished, in that order; each step runs only if the one before succeeded.
        bool ok = cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, title.c_str(), optionCount, options) ==
                      IPP_STATUS_OK && job > 0;
        if (ok)
            ok = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                                       1) == HTTP_STATUS_CONTINUE;
        if (ok) {
            std::vector<char> buffer(65536);
            // A short read at the end of the file sets the stream's state and ends the loop after
            // its bytes are sent: 100000 bytes go as 65536 and 34464. If the size is a multiple of
            // the buffer, the last read yields 0 bytes and nothing is written.
            while (ok && pdf) {
                pdf.read(buffer.data(), std::streamsize(buffer.size()));
                if (pdf.gcount() > 0)
                    ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.data(), size_t(pdf.gcount())) ==
                         HTTP_STATUS_CONTINUE;
            }
            // Called even when a write failed, to complete the open request on this connection;
            // the earlier failure still counts through ok.
            ipp_status_t finish = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
            ok = ok && finish <= IPP_STATUS_OK_EVENTS_COMPLETE;
        }
        if (!ok) {
            // The message is fetched before the cancel, which is a request of its own and would
            // replace the last error. Without the cancel a job that was created but got no
            // complete document would remain on the server.
            if (error) *error = LastError();
            if (job > 0) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
            job = 0;
        }
        cupsFreeOptions(optionCount, options);
        if (info) cupsFreeDestInfo(info);
        cupsFreeDests(1, dest);
        return job;
    }
};

// Function-local statics are built on first use, so the spooler can be asked for during the
// start-up of other static objects.
std::mutex& SpoolerMutex() {
    static std::mutex mutex;
    return mutex;
}
// Callers hold SpoolerMutex while they use this reference.
std::shared_ptr<Spooler>& Installed() {
    static std::shared_ptr<Spooler> spooler;
    return spooler;
}

}  // namespace

// For spoolers that do not override it: searches the full listing, so the result has just the
// details that Destinations fills in. A failed listing passes its own error on.
bool Spooler::FindDestination(const std::string& name, Destination* out, std::string* error) {
    std::vector<Destination> all;
    if (!Destinations(&all, error)) return false;
    for (Destination& d : all)
        if (d.name == name) {
            *out = std::move(d);
            return true;
        }
    if (error) *error = "The printer " + name + " is not known to the print spooler";
    return false;
}

std::shared_ptr<Spooler> MakeCupsSpooler() { return std::make_shared<CupsSpooler>(); }

std::shared_ptr<Spooler> CurrentSpooler() {
    std::lock_guard lock(SpoolerMutex());
    // The CUPS spooler is made on first demand, unless SetSpooler has installed another before.
    if (!Installed()) Installed() = MakeCupsSpooler();
    // Returns a copy of the shared pointer, so a spooler in use stays alive when SetSpooler
    // replaces it.
    return Installed();
}

void SetSpooler(std::shared_ptr<Spooler> spooler) {
    std::lock_guard lock(SpoolerMutex());
    // Installing a null pointer makes the next CurrentSpooler call create a CUPS spooler again.
    Installed() = std::move(spooler);
}

std::string MediaText(const std::string& name) {
    // PWG media names: class_name_size ("iso_a4_210x297mm").
    size_t first = name.find('_');
    size_t second = first == std::string::npos ? std::string::npos : name.find('_', first + 1);
    // "iso_a4_210x297mm" has underscores at 3 and 6 and gives "a4". With only one underscore the
    // count is huge and substr takes all that follows it.
    std::string text = first == std::string::npos ? name : name.substr(first + 1, second - first - 1);
    // Two adjacent underscores leave no middle part; the full name is shown instead of nothing.
    if (text.empty()) text = name;
    for (char& c : text)
        if (c == '-') c = ' ';
    static const std::pair<const char*, const char*> known[] = {
        {"a3", "A3"}, {"a4", "A4"}, {"a5", "A5"}, {"b5", "B5"}, {"letter", "Letter"},
        {"legal", "Legal"}, {"executive", "Executive"}, {"ledger", "Ledger"}, {"dl", "DL"}};
    // Known sizes return here: "na_letter_8.5x11in_borderless" gives "Letter borderless". Others
    // just get spaces for hyphens and a capital, so "na_govt-letter_8x10in" gives "Govt letter".
    for (auto [key, value] : known)
        if (text == key) return Borderless(name) ? std::string(value) + " borderless" : value;
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    if (Borderless(name)) text += " borderless";
    // The same limit as in ReadMedia, applied after the suffix is added, so a long name may lose
    // part of it.
    if (text.size() > 31) text.resize(31);
    return text;
}

}  // namespace os2::spl
