// The disk side of DosOpen, with every argument of the call. The file part
// registers it as the device opener for "" (all names no device claims).
#pragma once
#include "os2/dosfiles.h"

namespace os2 {

APIRET DiskOpen(PCSZ name, PHFILE handle, PULONG action, ULONG cbFile, ULONG attribute, ULONG openFlags,
                ULONG openMode, PEAOP2 eaop2);

// DosOpen's size, attributes and EAs, which the device opener's signature
// does not carry: DosOpen holds them in a scope around the opener call and
// the disk opener takes them from there (this thread only).
struct DiskOpenArgs {
    ULONG cbFile = 0;
    ULONG attribute = 0;
    PEAOP2 eaop2 = nullptr;
};
class DiskOpenArgsScope {
public:
    DiskOpenArgsScope(ULONG cbFile, ULONG attribute, PEAOP2 eaop2);
    ~DiskOpenArgsScope();
    DiskOpenArgsScope(const DiskOpenArgsScope&) = delete;
    DiskOpenArgsScope& operator=(const DiskOpenArgsScope&) = delete;

private:
    DiskOpenArgs args_;
    const DiskOpenArgs* previous_;
};
// The arguments of the DosOpen running on this thread, or null.
const DiskOpenArgs* PendingDiskOpenArgs();

}  // namespace os2
