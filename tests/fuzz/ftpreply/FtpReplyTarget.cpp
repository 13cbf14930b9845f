// Any bytes as what a server or a name may bring: a reply line and a PASV
// reply, URL text to decode and encode again, a path to mask, and a
// request record to dump.
#include "ftpfs/ftp/FtpReplyParser.h"
#include "ftpfs/requests/RequestLoop.h"
#include "ftpfs/requests/RequestRecord.h"
#include "ftpfs/trace/Trace.h"
#include "ftpfs/http/UrlCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string line = text.substr(0, text.find('\0'));
    int code = skiffd::FinalReplyCode((line + std::string(4, '\0')).c_str());
    if (code != -1 && (code < 0 || code > 999)) std::abort();
    sockaddr_in address{};
    skiffd::ParsePassiveReply(line.c_str(), address);
    if (skiffd::UrlDecode(skiffd::UrlEncode(text)) != text) std::abort();
    std::string encoded = skiffd::UrlEncode(skiffd::UrlDecode(text));
    for (unsigned char c : encoded)
        if (c < 0x20 || c >= 0x7F || c == '#' || c == '?') std::abort();
    std::string masked = skiffd::MaskUserInfo(text);
    (void)masked;
    uint8_t record[skiffd::kRecordSize] = {};
    std::memcpy(record, data, std::min(size, skiffd::kRecordSize));
    std::string dump = skiffd::DumpRecord(record);
    (void)dump;
    return 0;
}
