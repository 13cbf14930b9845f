/*
 * Keeps two process-wide registries behind the Dos file calls: open file objects by handle, and
 * openers by name prefix. DosOpen picks its opener here; DosRead and DosWrite look the object up
 * by handle, and DosClose takes it out of the table before closing it.
 */
#include "os2/internal/FileObject.h"
#include "os2/internal/HandleTable.h"
#include <cctype>
#include <mutex>
#include <vector>

namespace os2 {
namespace {

// Handles 0 to 2 are the standard handles; the rest start above them.
HandleTable<FileObject>& Files() {
    static HandleTable<FileObject> table(3);
    return table;
}

struct Device { std::string prefix; DeviceOpener opener; };
std::mutex devicesMutex;
// Built on first call, so a registration made during another file's static initialization finds it
// ready. Callers hold devicesMutex.
std::vector<Device>& Devices() {
    static std::vector<Device> devices;
    return devices;
}

std::string Fold(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

HFILE RegisterFileObject(std::shared_ptr<FileObject> object) { return Files().Add(std::move(object)); }
std::shared_ptr<FileObject> FindFileObject(HFILE handle) { return Files().Find(handle); }
std::shared_ptr<FileObject> RemoveFileObject(HFILE handle) { return Files().Remove(handle); }

void RegisterDeviceOpener(const std::string& prefix, DeviceOpener opener) {
    std::lock_guard lock(devicesMutex);
    Devices().push_back({Fold(prefix), std::move(opener)});
}

DeviceOpener FindDeviceOpener(const std::string& name) {
    std::string folded = Fold(name);
    std::lock_guard lock(devicesMutex);
    // The longest matching prefix wins, so the disk opener ("") only takes
    // what no device claims.
    const Device* best = nullptr;
    for (auto& d : Devices())
        if (folded.compare(0, d.prefix.size(), d.prefix) == 0 && (!best || d.prefix.size() > best->prefix.size()))
            best = &d;
    // The result is a copy, so the opener runs after the lock is released; of equal prefixes the
    // first registered wins.
    return best ? best->opener : DeviceOpener{};
}

}  // namespace os2
