// SplEnumQueue and SplQueryDevice at level 3: the spooler's destinations as
// the platform's queue and device records, packed into the caller's buffer
// (the records first, then their texts and driver data).
#include "os2/spl/JobOptions.h"
#include "os2/errors.h"
#include "os2/internal/Spooler.h"
#include <cstring>
#include <vector>

using namespace os2::spl;

namespace {

// Lays out records and the texts they point to in one buffer.
class Packer {
public:
    // Texts start behind the fixed part, the space the records take. With a null buffer the packer
    // only counts, which is how sizes are found.
    Packer(char* buffer, ULONG size, ULONG fixed) : buffer_(buffer), size_(size), used_(fixed) {}
    // The text's place in the buffer (counted even when it does not fit).
    PSZ Text(const std::string& text) {
        ULONG at = used_;
        // Grows even when the text does not fit, so Used ends up as the size needed.
        used_ += ULONG(text.size()) + 1;
        if (!buffer_ || used_ > size_) return nullptr;
        std::memcpy(buffer_ + at, text.c_str(), text.size() + 1);
        return buffer_ + at;
    }
    PDRIVDATA DriverData(const JobOptions& options) {
        // Rounds up to a multiple of 4 for the driver data, 101 becoming 104. Counting and writing
        // must begin at the same offset to get the same padding.
        used_ = (used_ + 3) & ~3u;
        ULONG at = used_;
        used_ += ULONG(kDriverDataSize);
        if (!buffer_ || used_ > size_) return nullptr;
        auto* data = reinterpret_cast<PDRIVDATA>(buffer_ + at);
        WriteJobOptions(options, data, kDriverDataSize);
        return data;
    }
    ULONG Used() const { return used_; }

private:
    char* buffer_;
    ULONG size_;
    ULONG used_;
};

// A model "Laser 1.5" gives "CUPS.Laser 1 5", leaving just the one dot after the driver's name.
std::string DriverName(const Destination& d) {
    std::string model = d.makeModel.empty() ? "Printer" : d.makeModel;
    for (char& c : model)
        if (c == '.') c = ' ';  // the device name is what follows the first "."
    return "CUPS." + model;
}

JobOptions DefaultOptions(const Destination& d) {
    JobOptions o;
    o.printer = d.name;
    // Without a default medium, the first one the printer offers is taken, if it has any.
    o.media = d.defaultMedia.empty() && !d.media.empty() ? d.media.front().name : d.defaultMedia;
    o.sides = d.defaultSides;
    return o;
}

// Runs once to count, with q null, and again to write. Both passes go through the same calls in
// the same order, so the sizes agree. The record is built locally and copied at the end.
void FillQueue(const Destination& d, Packer& pack, PRQINFO3* q) {
    PRQINFO3 r{};
    r.pszName = pack.Text(d.name);
    r.uPriority = 5;
    r.fsType = d.isDefault ? PRQ3_TYPE_APPDEFAULT : 0;
    r.pszSepFile = pack.Text("");
    r.pszPrProc = pack.Text("PMPRINT");
    r.pszParms = pack.Text("");
    r.pszComment = pack.Text(d.info);
    r.pszPrinters = pack.Text(d.name);
    r.pszDriverName = pack.Text(DriverName(d));
    r.pDriverData = pack.DriverData(DefaultOptions(d));
    if (q) *q = r;
}

// The size answer of the platform: nothing fits, some fit, or all.
SPLERR SizeAnswer(ULONG cbBuf, ULONG needed, ULONG returned, ULONG total) {
    // With 2 of 5 records returned the answer is ERROR_MORE_DATA, with none of 5 NERR_BufTooSmall.
    if (returned == total && needed <= cbBuf) return NO_ERROR;
    return returned == 0 ? NERR_BufTooSmall : ERROR_MORE_DATA;
}

}  // namespace

extern "C" {

SPLERR APIENTRY SplEnumQueue(PCSZ, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal,
                             PULONG pcbNeeded, PVOID) {
    // A null buffer is accepted when its size is 0, which lets a caller ask for the size first.
    if (!pcReturned || !pcTotal || !pcbNeeded || (cbBuf && !pBuf)) return ERROR_INVALID_PARAMETER;
    if (ulLevel != 3) return ERROR_INVALID_LEVEL;
    *pcReturned = *pcTotal = *pcbNeeded = 0;
    std::vector<Destination> dests;
    std::string error;
    if (!CurrentSpooler()->Destinations(&dests, &error)) return NERR_SpoolerNotLoaded;
    const ULONG total = ULONG(dests.size());
    // The bytes for all of them.
    Packer sizing(nullptr, 0, ULONG(sizeof(PRQINFO3)) * total);
    for (const Destination& d : dests) FillQueue(d, sizing, nullptr);
    *pcTotal = total;
    *pcbNeeded = sizing.Used();
    // As many whole records as fit, each with its texts.
    ULONG returned = 0;
    // Counts down from all queues; the first number that fits is the largest, since each queue
    // adds to the size.
    for (ULONG n = total; n > 0; --n) {
        Packer trial(nullptr, 0, ULONG(sizeof(PRQINFO3)) * n);
        for (ULONG i = 0; i < n; ++i) FillQueue(dests[i], trial, nullptr);
        if (trial.Used() <= cbBuf) {
            returned = n;
            break;
        }
    }
    if (returned) {
        auto* records = static_cast<PRQINFO3*>(pBuf);
        // The texts follow exactly the records returned, the same layout the trial measured.
        Packer pack(static_cast<char*>(pBuf), cbBuf, ULONG(sizeof(PRQINFO3)) * returned);
        for (ULONG i = 0; i < returned; ++i) FillQueue(dests[i], pack, &records[i]);
    }
    *pcReturned = returned;
    return total == 0 ? NO_ERROR : SizeAnswer(cbBuf, *pcbNeeded, returned, total);
}

SPLERR APIENTRY SplQueryDevice(PCSZ, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                               PULONG pcbNeeded) {
    if (!pszPrintDeviceName || !pcbNeeded || (cbBuf && !pBuf)) return ERROR_INVALID_PARAMETER;
    if (ulLevel != 3) return ERROR_INVALID_LEVEL;
    *pcbNeeded = 0;
    Destination d;
    std::string error;
    // Any failed lookup gives NERR_DestNotFound, and the error text goes no further.
    if (!CurrentSpooler()->FindDestination(pszPrintDeviceName, &d, &error)) return NERR_DestNotFound;
    // Shared by the counting and the writing pass, so both lay out the same texts in the same
    // order.
    auto fill = [&](Packer& pack, PRDINFO3* out) {
        PRDINFO3 r{};
        r.pszPrinterName = pack.Text(d.name);
        r.pszUserName = pack.Text("");
        r.pszLogAddr = pack.Text(d.deviceUri);
        r.pszStatus = pack.Text("");
        r.pszComment = pack.Text(d.info);
        r.pszDrivers = pack.Text(DriverName(d));
        if (out) *out = r;
    };
    Packer sizing(nullptr, 0, sizeof(PRDINFO3));
    fill(sizing, nullptr);
    *pcbNeeded = sizing.Used();
    // All or nothing: a short buffer is left untouched, and the caller learns the size needed from
    // pcbNeeded.
    if (cbBuf < *pcbNeeded) return NERR_BufTooSmall;
    Packer pack(static_cast<char*>(pBuf), cbBuf, sizeof(PRDINFO3));
    fill(pack, static_cast<PRDINFO3*>(pBuf));
    return NO_ERROR;
}

}  // extern "C"
