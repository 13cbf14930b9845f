// What the daemon's objects announce to the connections monitors: their
// creation and end (through the registries) and changes of their
// properties. The IPC server installs its announcer at start-up; until then
// (and in most tests) announcements go nowhere.
#pragma once
#include <cstdint>
#include <string_view>

namespace skiffd {

class Item;

class IpcAnnouncer {
public:
    virtual ~IpcAnnouncer() = default;
    // Called with the registry's mutex held (lock order: list, then pipe).
    virtual void NewObject(Item& item) = 0;
    virtual void DoneObject(Item& item) = 0;
    virtual void PropertyChanged(Item& item, int property, int64_t value) = 0;
    virtual void PropertyChanged(Item& item, int property, std::string_view text) = 0;
};

// Installs the announcer (nullptr: none). The announcer must outlive every
// announcing thread.
void SetIpcAnnouncer(IpcAnnouncer* announcer);

// The announcements the objects make; each does nothing without an announcer.
void AnnounceNewObject(Item& item);
void AnnounceDoneObject(Item& item);
void AnnounceProperty(Item& item, int property, int64_t value);
void AnnounceProperty(Item& item, int property, std::string_view text);

}  // namespace skiffd
