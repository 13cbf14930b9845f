// The parallel ports "LPT1" to "LPT3" as devices that DosOpen opens for
// writing. Each stands for a Linux file named by the environment
// (TW_LPT1 ... TW_LPT3), by default /dev/lp0 to /dev/lp2: a printer device,
// a FIFO a reader drains, or an existing file that collects what is sent.
// A port whose reader is missing or has left answers with an error, never
// with a signal or a wait without end.
#pragma once
#include "os2/types.h"
#include <string>

namespace os2::fs {

// 1-3 for "LPT1" ... "LPT3" (any case, an optional ":" after it), else 0.
int PortNumber(const std::string& name);
// The Linux file a port writes to.
std::string PortPath(int port);
// Registers the ports' opener with DosOpen (done once by the disk opener).
void RegisterPortDevices();

}  // namespace os2::fs
