// The daemon's drive table: one host per drive letter A to Z. An entry
// holds one reference of its host (the one its attach made); lookups lock
// the host for the caller, so a detach meanwhile never frees it under them.
#pragma once
#include "ftpfs/host/HostCon.h"

namespace skiffd {

constexpr int kDriveCount = 26;

// The drive index of a letter (either case), -1 for anything else.
int DriveIndex(char letter);
// The host attached to a drive (0 for A:), locked for the caller; none when
// the drive is empty or out of range.
HostConPtr LockDriveHost(int drive);
// Enters a host under an empty drive, taking over the caller's reference.
// False (nothing taken over) when the drive is attached or out of range.
bool SetDriveHost(int drive, HostCon* host);
// Empties a drive whose entry is the host with this identifier and hands
// its reference to the caller (who unlocks it); none when the entry is
// empty or holds another host.
HostCon* TakeDriveHost(int drive, uint32_t hostId);
// Empties every drive and releases its host (the daemon's end, tests).
void DetachAllDrives();

}  // namespace skiffd
