/*
 * Keeps one host pointer per drive letter behind a single mutex. A pointer in the table stands for
 * one reference: SetDriveHost takes it over, and TakeDriveHost and DetachAllDrives take it out
 * again. LockDriveHost adds another reference for its caller.
 */
#include "ftpfs/host/DriveTable.h"

#include <array>
#include <cctype>
#include <mutex>

namespace skiffd {

namespace {

std::mutex g_tableMutex;  // guards g_drives; never held while a host is deleted
std::array<HostCon*, kDriveCount> g_drives{};

}  // namespace

int DriveIndex(char letter) {
    char upper = char(std::toupper(static_cast<unsigned char>(letter)));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

HostConPtr LockDriveHost(int drive) {
    if (drive < 0 || drive >= kDriveCount) return nullptr;
    std::lock_guard lock(g_tableMutex);
    HostCon* host = g_drives[size_t(drive)];
    // TryLock has to run under the mutex: while the entry stands, the table's own reference keeps
    // the host from being freed.
    return HostConPtr(host && host->TryLock() ? host : nullptr);
}

bool SetDriveHost(int drive, HostCon* host) {
    if (drive < 0 || drive >= kDriveCount || !host) return false;
    std::lock_guard lock(g_tableMutex);
    if (g_drives[size_t(drive)]) return false;
    g_drives[size_t(drive)] = host;
    return true;
}

HostCon* TakeDriveHost(int drive, uint32_t hostId) {
    if (drive < 0 || drive >= kDriveCount) return nullptr;
    std::lock_guard lock(g_tableMutex);
    HostCon* host = g_drives[size_t(drive)];
    if (!host || host->Id() != hostId) return nullptr;
    g_drives[size_t(drive)] = nullptr;
    return host;
}

void DetachAllDrives() {
    // The entries are moved out first, because the last Unlock can delete a host, and its
    // destructor waits for connection threads; that must not happen under the mutex.
    std::array<HostCon*, kDriveCount> drives{};
    {
        std::lock_guard lock(g_tableMutex);
        drives.swap(g_drives);
    }
    for (HostCon* host : drives)
        if (host) {
            host->BeginStop();
            host->Unlock();
        }
}

}  // namespace skiffd
