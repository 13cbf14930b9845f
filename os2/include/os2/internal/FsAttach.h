// DosFSAttach on Linux: the call goes to the driver's stand-in (the front
// end in the daemon's process, FsdFrontEnd.h) over its pipe
// "\PIPE\FSD\<file system>". One message each way, little-endian:
//   request: u32 flag (0 attach, 1 detach), u16 device length, device,
//            u32 data length, data (the attach parameter with its NUL)
//   answer:  u32 return code, then a text (the mount point, or why not)
#pragma once
#include "os2/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace os2 {

constexpr size_t kFsAttachMaxMessage = 4096;

// "\PIPE\FSD\FTP" for "FTP".
std::string FsAttachPipeName(const std::string& fsName);
std::vector<uint8_t> EncodeFsAttach(uint32_t flag, const std::string& device, const std::string& data);
// False for a message that is cut short or too long.
bool DecodeFsAttach(const uint8_t* bytes, size_t size, uint32_t& flag, std::string& device, std::string& data);

// DosFSAttach with the driver's text: 0 or the driver's code; 252
// (ERROR_INVALID_FSD_NAME) when no daemon serves that file system, 231
// (ERROR_PIPE_BUSY) when its pipe stayed busy for 10 s.
APIRET FsAttachCall(const std::string& device, const std::string& fsName, const void* data, ULONG cbData,
                    ULONG flag, std::string* message);

}  // namespace os2
