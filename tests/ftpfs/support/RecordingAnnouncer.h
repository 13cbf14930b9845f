// An announcer that records what the objects announce, for the tests.
#pragma once
#include "ftpfs/items/IpcAnnouncer.h"
#include "ftpfs/items/Item.h"

#include <mutex>
#include <string>
#include <vector>

// Registers itself as the announcer for its lifetime; the destructor sets nullptr, not whichever
// announcer was set before, so lifetimes should not overlap.
struct RecordingAnnouncer : skiffd::IpcAnnouncer {
    struct Event {
        std::string kind;  // "new", "done", "prop"
        uint32_t id;
        int property;
        int64_t value;
        std::string text;
    };
    // Guards events; hold it when reading events directly while announcements may still arrive.
    std::mutex mutex;
    std::vector<Event> events;

    RecordingAnnouncer() { skiffd::SetIpcAnnouncer(this); }
    ~RecordingAnnouncer() override { skiffd::SetIpcAnnouncer(nullptr); }

    void NewObject(skiffd::Item& i) override { Add({"new", i.Id(), 0, 0, {}}); }
    void DoneObject(skiffd::Item& i) override { Add({"done", i.Id(), 0, 0, {}}); }
    void PropertyChanged(skiffd::Item& i, int p, int64_t v) override { Add({"prop", i.Id(), p, v, {}}); }
    void PropertyChanged(skiffd::Item& i, int p, std::string_view t) override {
        // Copies the text, since the event outlives the call. The value stays 0, so Values lists a
        // 0 for each text announcement.
        Add({"prop", i.Id(), p, 0, std::string(t)});
    }
    void Add(Event e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    int Count(const std::string& kind, uint32_t id) {
        std::lock_guard lock(mutex);
        int n = 0;
        // Adds the truth of the whole && expression, 1 or 0 for each event.
        for (auto& e : events) n += e.kind == kind && e.id == id;
        return n;
    }
    // Values announced for a property of one object, in order.
    std::vector<int64_t> Values(uint32_t id, int property) {
        std::lock_guard lock(mutex);
        // Repeats are kept: announcements of 1, 5, 1 give {1, 5, 1}.
        std::vector<int64_t> v;
        for (auto& e : events)
            if (e.kind == "prop" && e.id == id && e.property == property) v.push_back(e.value);
        return v;
    }
};
