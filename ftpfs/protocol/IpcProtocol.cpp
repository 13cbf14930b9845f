/*
 * Packs requests and messages into byte strings and reads them back, keeping no state between
 * calls. The Encode functions append their fields in wire order through Put16, Put32 and
 * PutObject; the property messages share PropHeader and add their value, if they have one, behind
 * it. The Decode functions check the size first and then read at fixed offsets, so a change of
 * field order has to be made on both sides. HostUrl stands apart and builds text for display.
 */
#include "ftpfs/protocol/IpcProtocol.h"

#include <algorithm>
#include <cstring>

namespace skiffd {

namespace {

// Low byte first: 0x1234 goes out as 34 12, which ReadLe16 turns back into 0x1234.
void Put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutObject(std::string& out, IpcObject o) {
    Put16(out, o.type);
    Put32(out, o.id);
}
std::string PropHeader(IpcObject object, uint32_t property, uint16_t valueKind) {
    std::string m;
    // Room for the longest property message, so the value a caller appends behind these 14 bytes
    // needs no second allocation.
    m.reserve(kMesPropTextSize);
    Put16(m, kMesPropChanged);
    PutObject(m, object);
    Put32(m, property);
    Put16(m, valueKind);
    return m;
}
std::string ReqMessage(uint16_t kind, int32_t value) {
    std::string m;
    Put16(m, kind);
    // The cast keeps the bits of a negative number: -2 goes out as FE FF FF FF, and a reader that
    // casts back to int32_t gets -2 again.
    Put32(m, uint32_t(value));
    return m;
}
std::string ObjectMessage(uint16_t kind, IpcObject object) {
    std::string m;
    Put16(m, kind);
    PutObject(m, object);
    return m;
}

}  // namespace

uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadLe32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool DecodeIpcRequest(const uint8_t* data, size_t size, IpcRequest& out) {
    // Longer messages pass and the bytes after the 16th are ignored here. In an attach request,
    // object and argument hold text bytes.
    if (!data || size < kIpcRequestSize) return false;
    out.number = int32_t(ReadLe32(data));
    out.type = ReadLe16(data + 4);
    out.objectType = ReadLe16(data + 6);
    out.object = ReadLe32(data + 8);
    out.argument = ReadLe32(data + 12);
    return true;
}

bool DecodeAttachTexts(const uint8_t* data, size_t size, std::string& device, std::string& parameter) {
    // The texts start after number (4 bytes), type (2) and objectType (2), in the place where
    // other requests carry object and argument.
    constexpr size_t kTextsAt = 8;
    if (!data || size <= kTextsAt) return false;
    const char* begin = reinterpret_cast<const char*>(data) + kTextsAt;
    const char* end = reinterpret_cast<const char*>(data) + size;
    const char* deviceEnd = std::find(begin, end, '\0');
    if (deviceEnd == end) return false;
    const char* paramBegin = deviceEnd + 1;
    const char* paramEnd = std::find(paramBegin, end, '\0');
    if (paramEnd == end) return false;
    // Assigned after both terminators were found, so a false answer leaves the caller's strings as
    // they were.
    device.assign(begin, deviceEnd);
    parameter.assign(paramBegin, paramEnd);
    return true;
}

std::string EncodeIpcRequest(const IpcRequest& r) {
    std::string m;
    Put32(m, uint32_t(r.number));
    Put16(m, r.type);
    Put16(m, r.objectType);
    Put32(m, r.object);
    Put32(m, r.argument);
    return m;
}

// Device "X:" and parameter "a" take 8 + 3 + 2 = 13 bytes, and three more NULs follow because
// DecodeIpcRequest refuses fewer than 16. Neither text may contain a NUL, as DecodeAttachTexts
// would split there.
std::string EncodeAttachRequest(int32_t number, std::string_view device, std::string_view parameter) {
    std::string m;
    Put32(m, uint32_t(number));
    Put16(m, kReqAttach);
    Put16(m, 1);
    m.append(device);
    m.push_back('\0');
    m.append(parameter);
    m.push_back('\0');
    while (m.size() < kIpcRequestSize) m.push_back('\0');
    return m;
}

std::string EncodeReqStart(int32_t number) { return ReqMessage(kMesReqStart, number); }
std::string EncodeReqEnd(int32_t number) { return ReqMessage(kMesReqEnd, number); }
std::string EncodeReqDone(int32_t result) { return ReqMessage(kMesReqDone, result); }
std::string EncodeNewObject(IpcObject object) { return ObjectMessage(kMesNewObject, object); }
std::string EncodeDoneObject(IpcObject object) { return ObjectMessage(kMesDoneObject, object); }

std::string EncodePropNone(IpcObject object, uint32_t property) {
    return PropHeader(object, property, kValueNone);
}
std::string EncodePropObject(IpcObject object, uint32_t property, IpcObject value) {
    std::string m = PropHeader(object, property, kValueObject);
    PutObject(m, value);
    return m;
}
std::string EncodePropInt(IpcObject object, uint32_t property, int32_t value) {
    std::string m = PropHeader(object, property, kValueInt);
    Put32(m, uint32_t(value));
    return m;
}
std::string EncodePropText(IpcObject object, uint32_t property, std::string_view text) {
    std::string m = PropHeader(object, property, kValueText);
    text = text.substr(0, kIpcTextSize);
    m.append(text);
    // "abc" is followed by 1021 NULs, so the message always has 1038 bytes. A text of 1024 bytes
    // or more leaves no NUL at the end, so a reader must stop at the field's width.
    m.append(kIpcTextSize - text.size(), '\0');
    return m;
}
std::string EncodeGetColItem(IpcObject object, uint32_t collection, uint32_t index, IpcObject item) {
    std::string m;
    Put16(m, kMesGetColItem);
    PutObject(m, object);
    Put32(m, collection);
    Put32(m, index);
    Put16(m, 1);
    PutObject(m, item);
    return m;
}

std::string HostUrl(std::string_view user, bool hasPassword, std::string_view host, int port,
                    std::string_view startDirectory) {
    std::string url = "ftp://";
    if (!user.empty()) {
        url.append(user);
        if (hasPassword) url += ":****";
        url += '@';
    }
    url.append(host);
    // Port 0 and FTP's standard port 21 are left out.
    if (port != 0 && port != 21) url += ":" + std::to_string(port);
    url += '/';
    // Takes off one slash, since the separator was just added; "//pub" keeps its second one.
    if (!startDirectory.empty() && startDirectory.front() == '/') startDirectory.remove_prefix(1);
    url.append(startDirectory);
    return url;
}

}  // namespace skiffd

namespace skiffd {
// Field widths of each layout add up to its size.
static_assert(4 + 2 + 2 + 4 + 4 == kIpcRequestSize);
// The sums follow the order of the Put calls but check the constants alone, not the strings built,
// so change an encoder and its sum together.
static_assert(2 + 4 == kMesReqSize);
static_assert(2 + 2 + 4 == kMesObjectSize);
static_assert(2 + 2 + 4 + 4 + 2 == kMesPropHeaderSize);
static_assert(kMesPropHeaderSize + 2 + 4 == kMesPropObjectSize);
static_assert(kMesPropHeaderSize + 4 == kMesPropIntSize);
static_assert(kMesPropHeaderSize + kIpcTextSize == kMesPropTextSize);
static_assert(2 + 2 + 4 + 4 + 4 + 2 + 2 + 4 == kMesGetColItemSize);
}  // namespace skiffd
