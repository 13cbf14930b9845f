/*
 * Checks a raw little-endian pipe message and copies its fields into a PipeMessage.
 * DecodePipeMessage reads the kind and tests the size that belongs to it before reading further.
 * Property messages go on to DecodeProperty, which also compares the kind of the value with what
 * ExpectedValueKind gives for that property. After a false result the fields may be partly filled
 * and must not be used.
 */
#include "ftpmon/PipeMessage.h"
#include "ftpfs/protocol/IpcProtocol.h"
#include <cstring>

namespace connview {

using skiffd::ReadLe16;
using skiffd::ReadLe32;

// A result of 0 means no expectation: DecodeProperty then accepts the value kind as sent, and the
// receiver has to ignore the property.
USHORT ExpectedValueKind(USHORT objectType, ULONG property) {
    if (objectType == kTypeHost) {
        switch (property) {
        case kHostUrl: case kHostName: return skiffd::kValueText;
        case kHostParent: return skiffd::kValueObject;
        case kHostType: case kHostMade: case kHostIdle: return skiffd::kValueInt;
        default: return 0;
        }
    }
    if (objectType == kTypeConnection) {
        switch (property) {
        case kConnHost: return skiffd::kValueObject;
        case kConnReply: case kConnPath: return skiffd::kValueText;
        case kConnState: case kConnError: case kConnPosition: case kConnListing: case kConnBytes: case kConnElapsed:
            return skiffd::kValueInt;
        default: return 0;
        }
    }
    return 0;
}

namespace {

// Gives the size of the whole message, header included. The 0 for an unknown kind never equals a
// size that has passed the header test.
size_t ValueSize(USHORT valueKind) {
    switch (valueKind) {
    case skiffd::kValueNone: return skiffd::kMesPropHeaderSize;
    case skiffd::kValueObject: return skiffd::kMesPropObjectSize;
    case skiffd::kValueInt: return skiffd::kMesPropIntSize;
    case skiffd::kValueText: return skiffd::kMesPropTextSize;
    default: return 0;
    }
}

bool DecodeProperty(const uint8_t* p, size_t size, PipeMessage* m) {
    if (size < skiffd::kMesPropHeaderSize) return false;
    m->objectType = ReadLe16(p + 2);
    m->object = ReadLe32(p + 4);
    m->property = ReadLe32(p + 8);
    m->valueKind = ReadLe16(p + 12);
    // This exact match keeps the value reads below inside the message.
    if (ValueSize(m->valueKind) != size) return false;
    USHORT expected = ExpectedValueKind(m->objectType, m->property);
    // A known property that arrives with kValueNone is dropped here too.
    if (expected != 0 && expected != m->valueKind) return false;
    const uint8_t* value = p + skiffd::kMesPropHeaderSize;
    switch (m->valueKind) {
    case skiffd::kValueObject:
        m->valueType = ReadLe16(value);
        m->valueObject = ReadLe32(value + 2);
        break;
    case skiffd::kValueInt: m->number = LONG(ReadLe32(value)); break;
    case skiffd::kValueText: {
        // A text of 1024 bytes comes without its NUL.
        size_t n = strnlen(reinterpret_cast<const char*>(value), skiffd::kIpcTextSize);
        // n is at most kIpcTextSize, so text needs room for one byte more than that.
        std::memcpy(m->text, value, n);
        m->text[n] = '\0';
        break;
    }
    default: break;
    }
    return true;
}

}  // namespace

bool DecodePipeMessage(const uint8_t* data, size_t size, PipeMessage* m) {
    // The kind alone takes two bytes, so nothing shorter can be read.
    if (!data || size < 2) return false;
    *m = PipeMessage{};
    m->kind = ReadLe16(data);
    switch (m->kind) {
    case skiffd::kMesPropChanged: return DecodeProperty(data, size, m);
    case skiffd::kMesNewObject:
    case skiffd::kMesDoneObject:
        if (size != skiffd::kMesObjectSize) return false;
        m->objectType = ReadLe16(data + 2);
        m->object = ReadLe32(data + 4);
        return true;
    case skiffd::kMesGetColItem:
        if (size != skiffd::kMesGetColItemSize) return false;
        m->objectType = ReadLe16(data + 2);
        m->object = ReadLe32(data + 4);
        m->property = ReadLe32(data + 8);
        m->index = ReadLe32(data + 12);
        m->valueKind = ReadLe16(data + 16);
        m->valueType = ReadLe16(data + 18);
        m->valueObject = ReadLe32(data + 20);
        // An item that holds no object gives CreateMirror nothing to mirror.
        return m->valueKind == skiffd::kValueObject;
    default: return false;
    }
}

}  // namespace connview
