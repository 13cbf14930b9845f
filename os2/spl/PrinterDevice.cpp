// Printer contexts: opening on a destination, forms, and the document
// escapes that turn the pages into one job.
#include "os2/spl/PrinterDevice.h"
#include "os2/gpi/Bitmap.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace os2::spl {

namespace {

// Rounds to whole millimetres: 21590 becomes 216.
LONG Millimetres(int hundredths) { return LONG(std::lround(hundredths / 100.0)); }

const char* Field(LONG count, PDEVOPENDATA data, int index) {
    return data && count > index ? data[index] : nullptr;
}

}  // namespace

FaceList PrinterDevice::AllFaces() const {
    FaceList all = deviceFaces;
    const FaceList& engine = EngineFaces();
    all.insert(all.end(), engine.begin(), engine.end());
    return all;
}

// A non-zero match is tried first and must agree with the name if one is given; failing that, the
// name alone decides. The shared pointer keeps the face alive after the temporary list is gone.
std::shared_ptr<const PrinterFace> PrinterDevice::FindFace(LONG match, const char* name) const {
    FaceList all = AllFaces();
    if (match != 0)
        for (auto& f : all)
            if (f->match == match && (!name || !*name || f->face == name)) return f;
    if (name && *name)
        for (auto& f : all)
            if (f->face == name) return f;
    return nullptr;
}

// Gives one form per medium in the same order, so current also indexes d.media, and EndDoc depends
// on that. When no name matches, current stays 0 and the first form is marked as the current one.
std::vector<HCINFO> FormsOf(const Destination& d, const std::string& media, size_t* current) {
    std::vector<HCINFO> forms;
    *current = 0;
    const std::string& chosen = media.empty() ? d.defaultMedia : media;
    for (const MediaSize& m : d.media) {
        HCINFO f{};
        std::strncpy(f.szFormname, m.text.c_str(), sizeof f.szFormname - 1);
        f.cx = Millimetres(m.width);
        f.cy = Millimetres(m.length);
        f.xLeftClip = Millimetres(m.left);
        f.yBottomClip = Millimetres(m.bottom);
        // Clips are positions from the lower left corner, while the media give margins: 216 wide
        // with a right margin of 4 ends at 212. With a left margin of 4 that leaves 208 mm, or
        // 4913 pels.
        f.xRightClip = f.cx - Millimetres(m.right);
        f.yTopClip = f.cy - Millimetres(m.top);
        // The printable area at the 600 dots per inch the PDF is measured in.
        f.xPels = LONG(std::lround((f.xRightClip - f.xLeftClip) * 600 / 25.4));
        f.yPels = LONG(std::lround((f.yTopClip - f.yBottomClip) * 600 / 25.4));
        f.flAttributes = HCAPS_SELECTABLE;
        if (m.name == chosen) *current = forms.size();
        forms.push_back(f);
    }
    if (!forms.empty()) forms[*current].flAttributes = HCAPS_CURRENT;
    return forms;
}

// The first value in range wins and others are passed over: "COP=0 COP=2" gives 2. Case does not
// matter, and digits count up to the first other character, so "cop=3x" gives 3.
int CopiesOf(const std::string& params) {
    std::istringstream words(params);
    std::string word;
    while (words >> word)
        if (word.size() > 4 && strncasecmp(word.c_str(), "COP=", 4) == 0) {
            long n = std::strtol(word.c_str() + 4, nullptr, 10);
            if (n >= 1 && n <= 999) return int(n);
        }
    return 1;
}

std::shared_ptr<PrinterDevice> OpenPrinterDevice(LONG type, LONG count, PDEVOPENDATA data) {
    auto dev = std::make_shared<PrinterDevice>();
    dev->type = type;
    const char* logAddress = Field(count, data, 0);
    auto* driverData = count > 2 && data ? reinterpret_cast<const DRIVDATA*>(data[2]) : nullptr;
    if (const char* t = Field(count, data, 3)) dev->dataType = t;
    if (const char* c = Field(count, data, 4)) dev->comment = c;
    if (const char* p = Field(count, data, 6)) dev->queueProcParams = p;
    // Null driver data leave the options empty, and the logical address then has to name the
    // printer.
    ReadJobOptions(driverData, &dev->options);
    auto spooler = CurrentSpooler();
    std::string error;
    std::string name = dev->options.printer;
    if (name.empty() && logAddress) name = logAddress;
    // The logical address is tried as a queue name when the driver data name no printer. If the
    // lookup fails, whichever name was used, the address is compared with the device URIs of the
    // destinations.
    if (name.empty() || !spooler->FindDestination(name, &dev->destination, &error)) {
        // A device address (the queue's device URI) names its queue too.
        if (!logAddress || !*logAddress) return nullptr;
        std::vector<Destination> all;
        if (!spooler->Destinations(&all, &error)) return nullptr;
        auto it = std::find_if(all.begin(), all.end(), [&](const Destination& d) { return d.deviceUri == logAddress; });
        if (it == all.end() || !spooler->FindDestination(it->name, &dev->destination, &error)) return nullptr;
    }
    dev->options.printer = dev->destination.name;
    // Options the destination does not offer fall back to its defaults.
    bool knownMedia = std::any_of(dev->destination.media.begin(), dev->destination.media.end(),
                                  [&](const MediaSize& m) { return m.name == dev->options.media; });
    if (!knownMedia) dev->options.media = dev->destination.defaultMedia;
    if (std::find(dev->destination.sides.begin(), dev->destination.sides.end(), dev->options.sides) ==
        dev->destination.sides.end())
        dev->options.sides = dev->destination.defaultSides;
    // Comes after the options are settled, since the chosen medium decides the current form.
    dev->forms = FormsOf(dev->destination, dev->options.media, &dev->current);
    dev->deviceFaces = DeviceFaces(dev->destination);
    dev->record = spooler->RecordPages();
    return dev;
}

}  // namespace os2::spl

using namespace os2;
using namespace os2::spl;

namespace {

std::shared_ptr<PrinterDevice> PrinterOf(HDC hdc) {
    auto dc = gpi::DeviceContexts().Find(hdc);
    return dc ? dc->printer : nullptr;
}

// A queued context holds one document at a time. started is set once the PDF exists, so the other
// escapes may use document without testing it.
LONG StartDoc(PrinterDevice& dev, LONG inCount, const BYTE* in) {
    if (dev.type != OD_QUEUED || dev.started) return DEVESC_ERROR;
    const HCINFO* form = dev.Form();
    if (!form || form->cx <= 0 || form->cy <= 0) return DEVESC_ERROR;
    std::string error;
    // The page is the whole sheet, not the printable area, in points: 216 mm gives about 612.3.
    dev.document = PdfDocument::Create(form->cx * 72.0 / 25.4, form->cy * 72.0 / 25.4, &error);
    if (!dev.document) return DEVESC_ERROR;
    // The title need not be zero-ended: it stops at the first zero or at inCount.
    dev.documentName = in && inCount > 0 ? std::string(reinterpret_cast<const char*>(in), strnlen(reinterpret_cast<const char*>(in), size_t(inCount)))
                                         : dev.comment;
    dev.started = true;
    dev.pages.clear();
    if (dev.record) dev.pages.emplace_back();
    return DEV_OK;
}

// Ends the page even when nothing was drawn on it, so two calls in a row yield a blank page. With
// recording on, pages holds one entry per finished page plus the one in progress.
LONG NewFrame(PrinterDevice& dev) {
    if (!dev.started) return DEVESC_ERROR;
    dev.document->EndPage();
    if (dev.record) dev.pages.emplace_back();
    return DEV_OK;
}

LONG EndDoc(PrinterDevice& dev, PLONG outCount, PBYTE out) {
    if (!dev.started) return DEVESC_ERROR;
    // Cleared first, so that a failure further down also ends the document and a new one can be
    // started.
    dev.started = false;
    // A last frame left empty adds no page: drawing, DEVESC_NEWFRAME and DEVESC_ENDDOC give one
    // page.
    if (dev.document->PageHasContent()) dev.document->EndPage();
    else if (dev.record && !dev.pages.empty()) dev.pages.pop_back();  // the frame nothing was drawn on
    int job = 0;
    std::string error;
    // Owned locally from here, so the temporary file is deleted on every return below, and Submit
    // runs while it still exists.
    std::unique_ptr<PdfDocument> doc = std::move(dev.document);
    // A document without pages is not an error: nothing is submitted and the job number stays 0.
    if (doc->Pages() > 0) {
        if (!doc->Finish(&error)) return DEVESC_ERROR;
        SpoolDocument sd;
        sd.destination = dev.destination.name;
        sd.title = dev.documentName;
        sd.copies = CopiesOf(dev.queueProcParams);
        // The job asks for the sheet the pages were laid out on: left to
        // the queue's default, another size would be scaled to fit.
        const std::string media = dev.current < dev.destination.media.size() ? dev.destination.media[dev.current].name
                                                                             : dev.options.media;
        sd.options = {{"media", media}, {"sides", dev.options.sides}};
        sd.pdfPath = doc->Path();
        sd.pages = std::move(dev.pages);
        job = CurrentSpooler()->Submit(sd, &error);
        if (job <= 0) return DEVESC_ERROR;
    }
    dev.pages.clear();
    if (outCount && out && *outCount >= 2) {
        // The job number goes out low byte first: 300 becomes 44, 1.
        out[0] = BYTE(job & 0xFF);
        out[1] = BYTE((job >> 8) & 0xFF);
        *outCount = 2;
    } else if (outCount) {
        *outCount = 0;
    }
    return DEV_OK;
}

}  // namespace

extern "C" {

// lForms 0 asks for the number of forms and needs no buffer. Otherwise the result is the count
// copied, which is 0 when lStartForm lies past the last form.
LONG APIENTRY DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, PHCINFO phci) {
    auto dev = PrinterOf(hdc);
    if (!dev || lStartForm < 0 || lForms < 0 || (lForms > 0 && !phci)) return DQHC_ERROR;
    LONG total = LONG(dev->forms.size());
    if (lForms == 0) return total;
    LONG n = 0;
    for (LONG i = lStartForm; i < total && n < lForms; ++i) phci[n++] = dev->forms[size_t(i)];
    return n;
}

LONG APIENTRY DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData) {
    auto dev = PrinterOf(hdc);
    if (!dev || lInCount < 0) return DEVESC_ERROR;
    switch (lCode) {
        case DEVESC_STARTDOC: return StartDoc(*dev, lInCount, pbInData);
        case DEVESC_NEWFRAME: return NewFrame(*dev);
        case DEVESC_ENDDOC: return EndDoc(*dev, plOutCount, pbOutData);
        case DEVESC_ABORTDOC:
            if (!dev->started) return DEVESC_ERROR;
            dev->started = false;
            // Destroying the document deletes its file, and nothing reaches the spooler.
            dev->document.reset();
            dev->pages.clear();
            return DEV_OK;
        default: return DEVESC_NOTIMPLEMENTED;
    }
}

}  // extern "C"
