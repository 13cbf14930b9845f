// The job options a printer's driver data carry: after the fixed part of
// DRIVDATA, zero-ended "key=value" texts and an empty text at the end. The
// driver data of every printer have the same size, kDriverDataSize.
#pragma once
#include "os2/pmspl.h"
#include <string>

namespace os2::spl {

constexpr LONG kDriverDataSize = 552;
constexpr LONG kDriverDataVersion = 0x00010000;

struct JobOptions {
    std::string printer;  // the destination
    std::string media;    // a media name of the destination, or empty
    std::string sides;    // "one-sided" ..., or empty
};

// Reads the options of driver data of any size within their cb; false for
// null data or a cb below the fixed part. Unknown keys are skipped.
bool ReadJobOptions(const DRIVDATA* data, JobOptions* out);
// Writes driver data of kDriverDataSize bytes; false when room is smaller or
// the texts do not fit.
bool WriteJobOptions(const JobOptions& options, DRIVDATA* data, LONG room);

}  // namespace os2::spl
