/*
 * Keeps the installed announcer in one atomic pointer and forwards announcements to it; each call
 * loads the pointer once, so a switch to null cannot fall between the test and the use.
 */
#include "ftpfs/items/IpcAnnouncer.h"

#include <atomic>

namespace skiffd {

static std::atomic<IpcAnnouncer*> g_announcer{nullptr};

void SetIpcAnnouncer(IpcAnnouncer* announcer) { g_announcer.store(announcer); }

void AnnounceNewObject(Item& item) {
    if (auto* a = g_announcer.load()) a->NewObject(item);
}
void AnnounceDoneObject(Item& item) {
    if (auto* a = g_announcer.load()) a->DoneObject(item);
}
void AnnounceProperty(Item& item, int property, int64_t value) {
    if (auto* a = g_announcer.load()) a->PropertyChanged(item, property, value);
}
void AnnounceProperty(Item& item, int property, std::string_view text) {
    if (auto* a = g_announcer.load()) a->PropertyChanged(item, property, text);
}

}  // namespace skiffd
