// A monitor's request is any bytes: decode it and its attach texts.
#include "ftpfs/protocol/IpcProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skiffd::IpcRequest request;
    if (skiffd::DecodeIpcRequest(data, size, request)) {
        if (size < skiffd::kIpcRequestSize) std::abort();
        // Only the first 16 bytes must survive the round trip; what follows them is not compared.
        if (skiffd::EncodeIpcRequest(request) != std::string(reinterpret_cast<const char*>(data), 16)) std::abort();
    }
    std::string device, parameter;
    // Both texts and 10 more bytes must fit in the message: texts of 3 and 4 bytes need a size of
    // at least 17.
    if (skiffd::DecodeAttachTexts(data, size, device, parameter) && device.size() + parameter.size() + 10 > size)
        std::abort();
    return 0;
}
