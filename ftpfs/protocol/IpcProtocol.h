// What crosses the daemon's pipe: the monitors' requests and the daemon's
// messages, little-endian and packed, one per pipe message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skiffd {

inline constexpr const char* kIpcPipeName = "\\PIPE\\SKIFF\\IPC";
inline constexpr size_t kIpcRequestSize = 16;
inline constexpr size_t kIpcMaxRequest = 32767;
inline constexpr size_t kIpcTextSize = 1024;

enum IpcRequestType : uint16_t { kReqEnumerate = 0, kReqGetProperty = 1, kReqAttach = 2 };
inline constexpr uint16_t kIpcMaxObjectType = 8;

enum IpcMessageKind : uint16_t {
    kMesReqStart = 0,
    kMesReqEnd = 1,
    kMesPropChanged = 3,
    kMesNewObject = 4,
    kMesDoneObject = 5,
    kMesReqDone = 6,
    kMesGetColItem = 10,
};

enum IpcValueKind : uint16_t { kValueNone = 0, kValueObject = 1, kValueInt = 2, kValueText = 3 };

// Message sizes.
inline constexpr size_t kMesReqSize = 6;
inline constexpr size_t kMesObjectSize = 8;
inline constexpr size_t kMesPropHeaderSize = 14;
inline constexpr size_t kMesPropObjectSize = 20;
inline constexpr size_t kMesPropIntSize = 18;
inline constexpr size_t kMesPropTextSize = 1038;
inline constexpr size_t kMesGetColItemSize = 24;

struct IpcRequest {
    int32_t number = 0;
    uint16_t type = 0;
    uint16_t objectType = 0;
    uint32_t object = 0;
    uint32_t argument = 0;
};

// Decodes a request of at least the 16-byte header; false when shorter. The
// fields are read whatever their values (the caller judges them).
bool DecodeIpcRequest(const uint8_t* data, size_t size, IpcRequest& out);
// The device and parameter texts of an attach request, each ended by a NUL
// inside the message; false when either runs past its end.
bool DecodeAttachTexts(const uint8_t* data, size_t size, std::string& device, std::string& parameter);

// A request as a monitor sends it.
std::string EncodeIpcRequest(const IpcRequest& request);
std::string EncodeAttachRequest(int32_t number, std::string_view device, std::string_view parameter);

// Objects on the pipe: registry number and identifier (0 and 0: none or the daemon).
struct IpcObject {
    uint16_t type = 0;
    uint32_t id = 0;
};

std::string EncodeReqStart(int32_t number);
std::string EncodeReqEnd(int32_t number);
std::string EncodeReqDone(int32_t result);
std::string EncodeNewObject(IpcObject object);
std::string EncodeDoneObject(IpcObject object);
std::string EncodePropNone(IpcObject object, uint32_t property);
std::string EncodePropObject(IpcObject object, uint32_t property, IpcObject value);
std::string EncodePropInt(IpcObject object, uint32_t property, int32_t value);
// The text is cut at 1024 bytes and padded with NUL bytes.
std::string EncodePropText(IpcObject object, uint32_t property, std::string_view text);
std::string EncodeGetColItem(IpcObject object, uint32_t collection, uint32_t index, IpcObject item);

// A host's URL property: "ftp://[user[:****]@]host[:port]/startdir" (the
// password itself is never shown).
std::string HostUrl(std::string_view user, bool hasPassword, std::string_view host, int port,
                    std::string_view startDirectory);

// Little-endian readers for clients.
uint16_t ReadLe16(const uint8_t* p);
uint32_t ReadLe32(const uint8_t* p);

}  // namespace skiffd
