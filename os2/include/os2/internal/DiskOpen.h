// The disk side of DosOpen, with every argument of the call. The file part
// registers it as the device opener for "" (all names no device claims).
#pragma once
#include "os2/dosfiles.h"

namespace os2 {

APIRET DiskOpen(PCSZ name, PHFILE handle, PULONG action, ULONG cbFile, ULONG attribute, ULONG openFlags,
                ULONG openMode, PEAOP2 eaop2);

}  // namespace os2
