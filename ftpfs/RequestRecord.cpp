#include "RequestRecord.h"

#include <algorithm>
#include <unistd.h>

namespace skiffd {

std::string RequestRecord::Text(size_t off, size_t size) const {
    if (off >= kRecordSize) return {};
    size = std::min(size, kRecordSize - off);
    const char* p = reinterpret_cast<const char*>(bytes_.data() + off);
    return std::string(p, strnlen(p, size));
}

bool RequestRecord::SetText(size_t off, std::string_view text, size_t size) {
    if (off >= kRecordSize) return false;
    size = std::min(size, kRecordSize - off);
    if (text.size() + 1 > size || text.find('\0') != std::string_view::npos) return false;
    std::memcpy(bytes_.data() + off, text.data(), text.size());
    bytes_[off + text.size()] = 0;
    return true;
}

HandleData HandleData::Read(const RequestRecord& r, size_t off, bool search) {
    HandleData h;
    h.object = r.U32(off);
    if (search) {
        h.attribute = r.U16(off + rec::fsfsd::Attribute);
        h.pid = r.U32(off + rec::fsfsd::Pid);
    } else {
        h.pid = r.U32(off + 4);
    }
    return h;
}

void HandleData::Write(RequestRecord& r, size_t off, bool search) const {
    r.SetU32(off, object);
    if (search) {
        r.SetU16(off + rec::fsfsd::Attribute, attribute);
        r.SetU32(off + rec::fsfsd::Pid, pid);
    } else {
        r.SetU32(off + 4, pid);
    }
}

bool HandleData::Check() const { return pid == DaemonPid(); }

uint32_t DaemonPid() { return uint32_t(getpid()); }

}  // namespace skiffd
