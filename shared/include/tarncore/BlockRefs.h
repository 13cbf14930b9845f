// 32-bit references for pointers that the shared blocks hold. The blocks
// keep 4-byte pointer fields at fixed offsets; on a 64-bit host a native
// pointer does not fit, so the owner registers the object and stores the
// reference. References are process-wide and never reused while live.
#pragma once
#include "os2/types.h"

extern "C" {
// Registers p (non-null) and returns its reference; the same p gives the same
// reference while registered. Returns 0 for a null pointer.
ULONG APIENTRY TwBlockRef(const void* p);
// The pointer of a reference, or nullptr for 0 or a reference not registered.
void* APIENTRY TwBlockPtr(ULONG ref);
// Forgets a reference (the object is going away). Unknown references are ignored.
void APIENTRY TwBlockUnref(ULONG ref);
}

// Typed lookup: the block a reference field names, or nullptr.
template <class T> inline T* TwDeref(ULONG ref) { return static_cast<T*>(TwBlockPtr(ref)); }
