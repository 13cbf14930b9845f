// Attaching a drive or a META drive's sub-host from an attach parameter
// (the kernel's attach request, or a monitor's on the pipe).
#pragma once
#include <cstdint>
#include <string_view>

namespace skiffd {

// Makes the host a device and its parameter name and enters it: "X:" in the
// drive table, "X:\name" as the sub-host name of the META drive X. On 0,
// *hostId (when given) receives the new host's identifier. Answers 0; 15
// for a drive already attached, a META drive that is not attached, or a
// device that is no drive letter; 253 when X is not a META drive or the
// name has more than one element; 87 when the parameter names no host or a
// text is too long (also an FTP proxy's composed "user@host:port" login).
uint32_t AttachHost(std::string_view device, std::string_view parameter, uint32_t* hostId = nullptr);

// Detaches the device: "X:" empties drive X when its entry is the host
// hostId (the drive's handle); "X:\name" removes that sub-host of the META
// drive X and leaves the drive itself attached. Answers 0 in every case.
uint32_t DetachHost(std::string_view device, uint32_t hostId);

}  // namespace skiffd
