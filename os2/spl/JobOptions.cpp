/*
 * Converts between JobOptions and the bytes of DRIVDATA. The writer lays down a fixed-size block
 * with the printer's name both in the fixed part and as a text; the reader prefers the text and
 * stays within the cb the data declare.
 */
#include "os2/spl/JobOptions.h"
#include <cstring>

namespace os2::spl {

bool ReadJobOptions(const DRIVDATA* data, JobOptions* out) {
    *out = JobOptions{};
    if (!data || data->cb < DRIVDATA_FIXED) return false;
    const char* p = data->abGeneralData;
    const char* end = reinterpret_cast<const char*>(data) + data->cb;
    while (p < end && *p) {
        // A last text that lacks its closing zero runs to the end given by cb, so the search does
        // not pass the caller's data.
        const char* stop = static_cast<const char*>(std::memchr(p, 0, size_t(end - p)));
        std::string item(p, stop ? size_t(stop - p) : size_t(end - p));
        size_t eq = item.find('=');
        if (eq != std::string::npos) {
            std::string key = item.substr(0, eq), value = item.substr(eq + 1);
            if (key == "printer") out->printer = value;
            else if (key == "media") out->media = value;
            else if (key == "sides") out->sides = value;
        }
        if (!stop) break;
        p = stop + 1;
    }
    if (out->printer.empty()) {  // driver data of our own older form: the device name alone
        // A name may fill all 32 bytes without a zero; the 33rd byte ends it.
        char name[33] = {};
        std::memcpy(name, data->szDeviceName, 32);
        out->printer = name;
    }
    return true;
}

bool WriteJobOptions(const JobOptions& options, DRIVDATA* data, LONG room) {
    if (!data || room < kDriverDataSize) return false;
    std::string text;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        text += key;
        text += '=';
        text += value;
        text += '\0';
    };
    add("printer", options.printer);
    add("media", options.media);
    add("sides", options.sides);
    text += '\0';
    if (LONG(text.size()) > kDriverDataSize - DRIVDATA_FIXED) return false;
    std::memset(data, 0, size_t(kDriverDataSize));
    data->cb = kDriverDataSize;
    data->lVersion = kDriverDataVersion;
    // The name is cut to the field here, while the printer text holds it whole.
    std::strncpy(data->szDeviceName, options.printer.c_str(), sizeof data->szDeviceName - 1);
    std::memcpy(data->abGeneralData, text.data(), text.size());
    return true;
}

}  // namespace os2::spl
