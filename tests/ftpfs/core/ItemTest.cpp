/*
 * Tests the reference counting that decides when a daemon object dies, and the registry through
 * which other threads find it by identifier. A new object carries a creation hold that counts as
 * one lock; the creator takes its own lock and then gives up the hold, and the last unlock
 * deletes. Objects enter the registry of their type on creation and leave it on deletion. The
 * probes count their destructions, so a test sees both a missing and a double delete.
 */
#include "ftpfs/items/Item.h"

#include "tests/ftpfs/support/RecordingAnnouncer.h"
#include "ftpfs/items/Registries.h"
#include "ftpfs/trace/Trace.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace skiffd;

namespace {

// A daemon object of type 6 that counts its destruction.
struct Probe : Item {
    std::atomic<int>* destroyed;
    explicit Probe(std::atomic<int>* d, bool registerNow = true) : Item(kTypeFtpFile, "FTP File", true, registerNow), destroyed(d) {}
    // The counter belongs to the test and is atomic, because the last unlock may happen on any
    // thread.
    ~Probe() override { ++*destroyed; }
};

// Takes the raw pointer out of its owner, so the creator's one reference passes to the caller, who
// must end it with Unlock.
Probe* MakeOwned(std::atomic<int>* destroyed) { return MakeItem<Probe>(destroyed).release(); }

}  // namespace

TEST(Item, OwnershipProtocolLeavesOneReference) {
    SetTraceToStdout(false);
    std::atomic<int> destroyed{0};
    Probe* p = new Probe(&destroyed);
    EXPECT_EQ(p->LockCount(), 1);
    EXPECT_EQ(p->HoldCount(), 1);
    // The count goes to 2 here and back to 1 when the hold is given up, so the object is never
    // without a reference in between.
    p->Lock();
    p->ReleaseCreationHold();
    EXPECT_EQ(p->LockCount(), 1);
    EXPECT_EQ(p->HoldCount(), 0);
    p->ReleaseCreationHold();  // a second release does nothing
    EXPECT_EQ(p->LockCount(), 1);
    p->Lock();
    p->Unlock();
    EXPECT_EQ(destroyed, 0);
    p->Unlock();
    EXPECT_EQ(destroyed, 1);
}

// The factories' pointer is the creator's one reference: its end deletes,
// a holder's lock taken meanwhile keeps the object alive.
TEST(Item, AdoptedPointerIsTheCreatorsReference) {
    std::atomic<int> destroyed{0};
    {
        ItemPtr<Probe> p = MakeItem<Probe>(&destroyed);
        EXPECT_EQ(p->LockCount(), 1);
        EXPECT_EQ(p->HoldCount(), 0);
        // The lookup adds a second lock. After the reset this is the last one, and the end of the
        // block deletes the object.
        ItemRef holder(Item::LockById(p->Id(), kTypeFtpFile));
        ASSERT_TRUE(holder);
        p.reset();
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    // Adopting null gives an empty pointer and does not try to lock anything.
    EXPECT_FALSE(AdoptItem<Probe>(nullptr));
}

TEST(Item, ReleasingTheCreationHoldWithoutALockDeletesAtOnce) {
    std::atomic<int> destroyed{0};
    Probe* p = new Probe(&destroyed);
    // The hold was the only reference, so p is dangling after this call.
    p->ReleaseCreationHold();
    EXPECT_EQ(destroyed, 1);
}

// A monitor may find an object in its registry before its creator took
// its reference: the lookup gets it, and its unlock deletes nothing.
TEST(Item, ALookupBeforeTheCreatorsLockGetsTheObjectAndLeavesItAlive) {
    std::atomic<int> destroyed{0};
    Probe* p = new Probe(&destroyed);
    Item* found = Item::LockById(p->Id(), kTypeFtpFile);
    ASSERT_EQ(found, static_cast<Item*>(p));
    // Back from 2 to 1: the creation hold still keeps the object.
    found->Unlock();
    EXPECT_EQ(destroyed, 0);
    p->Lock();
    p->ReleaseCreationHold();
    EXPECT_EQ(p->LockCount(), 1);
    EXPECT_EQ(destroyed, 0);
    // Held by a lookup while the creator gives it up: the lookup's unlock deletes.
    Probe* q = new Probe(&destroyed);
    Item* held = Item::LockById(q->Id(), kTypeFtpFile);
    ASSERT_NE(held, nullptr);
    // The count goes from 2 to 1, so the object now lives by the lookup's lock alone.
    q->ReleaseCreationHold();
    EXPECT_EQ(destroyed, 0);
    held->Unlock();
    EXPECT_EQ(destroyed, 1);
    p->Unlock();
    EXPECT_EQ(destroyed, 2);
}

TEST(Item, EntersAndLeavesItsRegistryWithAnnouncements) {
    RecordingAnnouncer announcer;
    std::atomic<int> destroyed{0};
    // The registry is shared by the whole process, so the test compares with the count it found
    // and not with zero.
    int before = Registry(kTypeFtpFile).GetCount();
    Probe* p = MakeOwned(&destroyed);
    // Copied now, as the object is gone when the second announcement is looked up.
    uint32_t id = p->Id();
    EXPECT_EQ(Registry(kTypeFtpFile).GetCount(), before + 1);
    EXPECT_GE(Registry(kTypeFtpFile).IndexOf(p), 0);
    EXPECT_EQ(announcer.Count("new", id), 1);
    p->Unlock();
    EXPECT_EQ(Registry(kTypeFtpFile).GetCount(), before);
    EXPECT_EQ(announcer.Count("done", id), 1);
}

TEST(Item, IdentifiersAreUniqueAndCheckedByType) {
    std::atomic<int> destroyed{0};
    Probe* a = MakeOwned(&destroyed);
    Probe* b = MakeOwned(&destroyed);
    EXPECT_NE(a->Id(), b->Id());
    EXPECT_NE(a->Id(), 0u);
    Item* found = Item::LockById(a->Id(), kTypeFtpFile);
    EXPECT_EQ(found, a);
    found->Unlock();
    // A lookup that fails on the type takes no lock, so there is nothing to unlock.
    EXPECT_EQ(Item::LockById(a->Id(), kTypeFtpDirectory), nullptr);  // wrong type
    uint32_t gone = b->Id();
    b->Unlock();
    EXPECT_EQ(Item::LockById(gone, kTypeNone), nullptr);  // stale identifier
    a->Unlock();
}

// An object whose deletion has begun must not be handed out: a registry
// walker would otherwise read a half-destroyed object.
TEST(Item, ObjectBeingDeletedIsNotHandedOut) {
    // Its destructor reports that it has begun and then spins until released, which holds the
    // object in mid-deletion for as long as the test needs.
    struct Slow : Item {
        std::atomic<bool>* inDestructor;
        std::atomic<bool>* release;
        Slow(std::atomic<bool>* in, std::atomic<bool>* rel) : Item(kTypeFtpFile, "FTP File"), inDestructor(in), release(rel) {}
        ~Slow() override {
            *inDestructor = true;
            while (!*release) std::this_thread::yield();
        }
    };
    std::atomic<bool> in{false}, release{false};
    auto* s = new Slow(&in, &release);
    s->Lock();
    s->ReleaseCreationHold();
    uint32_t id = s->Id();
    // The unlock runs the destructor and blocks in it, so it needs a thread of its own.
    std::thread deleter([s] { s->Unlock(); });
    while (!in) std::this_thread::yield();
    EXPECT_EQ(Item::LockById(id, kTypeFtpFile), nullptr);
    List& reg = Registry(kTypeFtpFile);
    for (int i = 0; i < reg.GetCount(); ++i) {
        // An element in deletion may come back as null. Whatever is not null has been locked for
        // the caller and must be unlocked.
        Item* e = reg.LockElementAt(i);
        EXPECT_NE(e, static_cast<Item*>(s));
        if (e) e->Unlock();
    }
    // Has to come before the join, as the destructor would otherwise spin forever.
    release = true;
    deleter.join();
}

TEST(Item, ConcurrentLocksDeleteExactlyOnce) {
    std::atomic<int> destroyed{0};
    for (int round = 0; round < 50; ++round) {
        Probe* p = MakeOwned(&destroyed);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The lock is taken here, before the thread exists. Taken inside the thread, it could
            // come after the main thread's unlock had deleted the object.
            p->Lock();
            threads.emplace_back([p] {
                for (int i = 0; i < 100; ++i) {
                    p->Lock();
                    p->Unlock();
                }
                p->Unlock();
            });
        }
        // The creator may let go while the threads still work; whoever unlocks last deletes, once
        // per round, which makes 50.
        p->Unlock();
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(destroyed, 50);
}

TEST(Item, ItemTracesFollowTheirBits) {
    SetTraceToStdout(false);
    // Tracing is off while the capture is set up and comes on after it, so the traces of this
    // object land in the captured text.
    testing::internal::CaptureStdout();
    SetTraceToStdout(true);
    SetTraceLevel(0x06);
    std::atomic<int> destroyed{0};
    Probe* p = MakeOwned(&destroyed);
    p->Unlock();
    // The level is global to the process and goes back to its default for the tests that follow.
    SetTraceLevel(kDefaultTraceLevel);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Creating Item FTP File(Freeable)"), std::string::npos) << out;
    EXPECT_NE(out.find("Item FTP File Created"), std::string::npos);
    // The 2 is the creator's lock on top of the creation hold, the step inside MakeOwned.
    EXPECT_NE(out.find("Item FTP File locked (2)"), std::string::npos);
    EXPECT_NE(out.find("Deleting item FTP File (0==0)"), std::string::npos);
    EXPECT_NE(out.find("Item FTP File deleted"), std::string::npos);
}
