// The container's records as a tree: inserting, ordering, querying,
// moving, removing and freeing, also driven from another thread with its
// own queue through WinSendMsg, as the connections monitor's reader does.
#include "tests/os2/container/ContainerTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <thread>

namespace {

using cnrtest::Send;
using cnrtest::SendRec;
using cnrtest::TextOf;

// The position argument of an insert takes either a real record to go after or a small CMA_ code
// in the same pointer. The ULONG is widened through uintptr_t first, because it has 32 bits and a
// pointer may have more.
PRECORDCORE At(ULONG cma) { return reinterpret_cast<PRECORDCORE>(uintptr_t(cma)); }

// Insert gives the number of records now in the container, not the number just added, so the four
// calls count 1, 2, 3, 4. They arrive as b, a, d, c and end up as a b c d: a goes to the front, d
// takes the default place at the end, and c names b as the sibling to follow.
TEST(ContainerTree, InsertOrdersAndQueries) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE b = t.Make("b"), a = t.Make("a"), c = t.Make("c"), d = t.Make("d");
        EXPECT_EQ(t.Insert(b), 1);
        EXPECT_EQ(t.Insert(a, nullptr, At(CMA_FIRST)), 2);
        EXPECT_EQ(t.Insert(d), 3);
        EXPECT_EQ(t.Insert(c, nullptr, b), 4) << "after a sibling";
        EXPECT_EQ(t.Shape(), "a b c d");
        // The same placing works inside a branch: b2 is there first and b1 goes in front of it.
        // With b2x this makes three more records, so the four at the root grow to the seven
        // counted by cRecords below.
        PRECORDCORE b2 = t.Add("b2", b), b1 = t.Make("b1");
        t.Insert(b1, b, At(CMA_FIRST));
        t.Add("b2x", b2);
        EXPECT_EQ(t.Shape(), "a b(b1 b2(b2x)) c d");

        // The start record may be null for CMA_FIRST and CMA_LAST, which then look at the root
        // level. An empty expected text stands for no such record. CMA_NEXT moves between
        // siblings: from b it gives c, although b1 is the next line of the tree.
        struct Case { PRECORDCORE from; USHORT cmd; const char* expected; };
        const Case cases[] = {
            {nullptr, CMA_FIRST, "a"}, {nullptr, CMA_LAST, "d"},    {b, CMA_NEXT, "c"},        {b, CMA_PREV, "a"},
            {a, CMA_PREV, ""},         {d, CMA_NEXT, ""},           {b, CMA_FIRSTCHILD, "b1"}, {b, CMA_LASTCHILD, "b2"},
            {b1, CMA_PARENT, "b"},     {b, CMA_PARENT, ""},         {c, CMA_FIRSTCHILD, ""},
        };
        for (const auto& k : cases) EXPECT_EQ(t.Query(k.from, k.cmd), k.expected) << TextOf(k.from) << " " << k.cmd;

        CNRINFO ci{};
        // The answer to the query is the number of bytes filled in, so a full structure gives its
        // own size back.
        EXPECT_EQ(Send(t.cnr, CM_QUERYCNRINFO, &ci, MPFROMSHORT(sizeof(ci))), LONG(sizeof(ci)));
        EXPECT_EQ(ci.cRecords, 7u);
        // These attributes were not set in this test; they come from the defaults of
        // cnrtest::Tree. A change of those defaults has to be made here too.
        EXPECT_EQ(ci.flWindowAttr, ULONG(CV_TREE | CV_TEXT | CA_TREELINE));
    });
}

TEST(ContainerTree, RefusesRecordsItDoesNotOwnOrCannotPlace) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE a = t.Add("a");
        PRECORDCORE loose = t.Make("loose"), orphan = t.Make("orphan");
        // A record on the stack with a correct cb, so that its refusal cannot be put down to a
        // wrong size: what it lacks is having come from CM_ALLOCRECORD.
        MINIRECORDCORE foreign{};
        foreign.cb = sizeof(foreign);
        // CM_QUERYRECORD has two kinds of empty answer: null when there is no such neighbour, and
        // the pointer value -1 when the question itself is wrong, as with a record that is not in
        // the container.
        const PRECORDCORE error = reinterpret_cast<PRECORDCORE>(intptr_t(-1));
        // A refused insert gives 0, which cannot be taken for a count, since a successful one
        // leaves at least one record.
        EXPECT_EQ(t.Insert(reinterpret_cast<PRECORDCORE>(&foreign)), 0) << "not allocated by this container";
        EXPECT_EQ(t.Insert(a), 0) << "already inserted";
        EXPECT_EQ(t.Insert(orphan, loose), 0) << "the parent is not in the container";
        EXPECT_EQ(t.Insert(orphan, nullptr, loose), 0) << "the order record is not in the container";
        EXPECT_EQ(SendRec(t.cnr, CM_QUERYRECORD, loose, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)), error);
        EXPECT_EQ(SendRec(t.cnr, CM_QUERYRECORD, &foreign, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)), error);
        // Freeing, removing and invalidating take an array of record pointers and a count, so even
        // a single record is wrapped in an array.
        PRECORDCORE inserted[] = {a};
        EXPECT_FALSE(Send(t.cnr, CM_FREERECORD, inserted, MPFROMSHORT(1))) << "an inserted record stays";
        PRECORDCORE notInserted[] = {loose};
        // The error is -1 and not 0, because 0 is a good result of a removal: no records left.
        EXPECT_EQ(Send(t.cnr, CM_REMOVERECORD, notInserted, MPFROM2SHORT(1, CMA_FREE)), -1);
        EXPECT_FALSE(Send(t.cnr, CM_INVALIDATERECORD, notInserted, MPFROM2SHORT(1, CMA_TEXTCHANGED)));
        EXPECT_EQ(SendRec(t.cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(0)), nullptr) << "no records asked for";
        // 15 MB of program data for each of 60000 records is about 944 GB. The product does not
        // fit in 32 bits, so a size worked out in a ULONG would wrap to a smaller number and the
        // request could seem reasonable.
        EXPECT_EQ(SendRec(t.cnr, CM_ALLOCRECORD, MPFROMLONG(15u << 20), MPFROMSHORT(60000)), nullptr) << "more memory than a container may take";
        // A record whose parent comes later goes in once the parent is there.
        EXPECT_EQ(t.Insert(loose), 2);
        // The total of 3 is made up of a, loose and orphan, which shows that the refused inserts
        // above were not counted.
        EXPECT_EQ(t.Insert(orphan, loose), 3);
        EXPECT_EQ(t.Shape(), "a loose(orphan)");
    });
}

TEST(ContainerTree, AllocatesChainsWithRoomForProgramData) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        // Asks for three records with 100 bytes of program data behind each. They come back as a
        // chain linked through preccNextRecord, ending in null.
        auto* first = reinterpret_cast<PMINIRECORDCORE>(SendRec(t.cnr, CM_ALLOCRECORD, MPFROMLONG(100), MPFROMSHORT(3)));
        ASSERT_NE(first, nullptr);
        int n = 0;
        for (PMINIRECORDCORE r = first; r; r = r->preccNextRecord, ++n) {
            EXPECT_EQ(r->cb, sizeof(MINIRECORDCORE));
            // The program's bytes begin right after the record core. Each record's bytes are
            // checked for zero and then filled with 0xAB before the next record is looked at, so
            // if two records overlapped, the next one would show a wrong cb or data that is not
            // zero.
            auto* data = reinterpret_cast<unsigned char*>(r + 1);
            for (int i = 0; i < 100; ++i) ASSERT_EQ(data[i], 0) << "program data starts zeroed";
            std::memset(data, 0xAB, 100);  // ours to use
        }
        EXPECT_EQ(n, 3);
        // The last member is the number of records to take from the chain and matches the three
        // allocated above. The null parent puts them at the root level.
        RECORDINSERT ri{sizeof(ri), At(CMA_END), nullptr, TRUE, CMA_TOP, 3};
        EXPECT_EQ(Send(t.cnr, CM_INSERTRECORD, first, &ri), 3) << "a chain goes in at once";
    });
}

// Filter callback: TRUE keeps a record in view, FALSE hides it. Of the texts below, "2" contains a
// digit and is hidden. The text must not be null, since strpbrk reads it.
BOOL EXPENTRY KeepsNoDigits(PRECORDCORE r, PVOID) { return !std::strpbrk(r->pszIcon, "0123456789"); }

TEST(ContainerTree, ArraysOfRecordsAndFilters) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm, CCS_MINIRECORDCORE | CCS_SINGLESEL, CV_TEXT);
    pm.Run([&] {
        // These records are allocated one by one and are not chained, which is the case for
        // CM_INSERTRECORDARRAY: it gets an array of pointers where CM_INSERTRECORD gets the first
        // record of a chain.
        PRECORDCORE recs[] = {t.Make("one"), t.Make("2"), t.Make("three")};
        RECORDINSERT ri{sizeof(ri), At(CMA_END), nullptr, TRUE, CMA_TOP, 3};
        EXPECT_EQ(Send(t.cnr, CM_INSERTRECORDARRAY, recs, &ri), 3);
        EXPECT_EQ(t.Shape(), "one 2 three");
        EXPECT_TRUE(Send(t.cnr, CM_FILTER, reinterpret_cast<PVOID>(KeepsNoDigits), MPVOID));
        EXPECT_EQ(recs[1]->flRecordAttr & CRA_FILTERED, ULONG(CRA_FILTERED));
        EXPECT_FALSE(Send(t.cnr, CM_QUERYRECORDRECT, nullptr, MPVOID)) << "no rectangle to fill";
        // The same request is sent again after the filter is lifted, so the filter is all that
        // differs between the refusal here and the success at the end.
        QUERYRECORDRECT q{sizeof(q), recs[1], FALSE, CMA_TEXT};
        RECTL r;
        EXPECT_FALSE(Send(t.cnr, CM_QUERYRECORDRECT, &r, &q)) << "a filtered record is not shown";
        // Window coordinates grow upwards and yTop lies just outside a rectangle, so two rows
        // touch when the upper one's yBottom equals the lower one's yTop. The hidden record
        // between them therefore takes up no height.
        EXPECT_EQ(t.RecordRect(recs[2], 0).yTop, t.RecordRect(recs[0], 0).yBottom) << "three follows one";
        EXPECT_EQ(t.Shape(), "one 2 three") << "but it stays in the container";
        EXPECT_TRUE(Send(t.cnr, CM_FILTER, MPVOID, MPVOID));
        EXPECT_TRUE(Send(t.cnr, CM_QUERYRECORDRECT, &r, &q)) << "no filter: all are shown";
    });
}

TEST(ContainerTree, MovesBranchesAndRefusesCycles) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE a = t.Add("a"), b = t.Add("b");
        PRECORDCORE a1 = t.Add("a1", a), a2 = t.Add("a2", a), a3 = t.Add("a3", a);
        t.Add("a2x", a2);
        // The members are the record to move, its new parent, its place among the new siblings,
        // and whether the siblings after it move too. The record's own branch comes along in any
        // case, here a2x.
        TREEMOVE m{a2, b, At(CMA_END), FALSE};
        EXPECT_TRUE(Send(t.cnr, CM_MOVETREE, &m));
        EXPECT_EQ(t.Shape(), "a(a1 a3) b(a2(a2x))");
        TREEMOVE toRoot{a2, nullptr, At(CMA_FIRST), FALSE};
        EXPECT_TRUE(Send(t.cnr, CM_MOVETREE, &toRoot));
        EXPECT_EQ(t.Shape(), "a2(a2x) a(a1 a3) b");
        // With TRUE the siblings behind a1 go with it. a2 has already left this branch, so that is
        // just a3.
        TREEMOVE siblings{a1, b, At(CMA_END), TRUE};
        EXPECT_TRUE(Send(t.cnr, CM_MOVETREE, &siblings)) << "a1 and the siblings after it";
        EXPECT_EQ(t.Shape(), "a2(a2x) a b(a1 a3)");
        // By now a1 is a child of b. Hanging b under a1 would cut both off from the root in a
        // ring, so the move has to be refused and the tree left as it was.
        TREEMOVE cycle{b, a1, At(CMA_END), FALSE};
        EXPECT_FALSE(Send(t.cnr, CM_MOVETREE, &cycle)) << "under its own child";
        TREEMOVE self{b, b, At(CMA_END), FALSE};
        EXPECT_FALSE(Send(t.cnr, CM_MOVETREE, &self));
        // The place can also be a record, which here is a child of the new parent: a goes behind
        // a3 under b. Its own children moved away earlier, so it comes alone.
        TREEMOVE after{a, b, a3, FALSE};
        EXPECT_TRUE(Send(t.cnr, CM_MOVETREE, &after));
        EXPECT_EQ(t.Shape(), "a2(a2x) b(a1 a3 a)");
        EXPECT_EQ(t.Query(a, CMA_PARENT), "b");
    });
}

TEST(ContainerTree, RemovingAParentTakesItsBranch) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE a = t.Add("a"), b = t.Add("b");
        PRECORDCORE a1 = t.Add("a1", a);
        t.Add("a1x", a1);
        t.Add("b1", b);
        PRECORDCORE one[] = {a};
        // The result is the number of records left. Five were in, and removing a takes a1 and a1x
        // with it, so b and b1 make 2.
        EXPECT_EQ(Send(t.cnr, CM_REMOVERECORD, one, MPFROM2SHORT(1, CMA_INVALIDATE)), 2) << "b and b1 stay";
        EXPECT_EQ(t.Shape(), "b(b1)");
        // Removed without CMA_FREE: the records stay ours and go in again.
        EXPECT_EQ(t.Insert(a1), 3);
        EXPECT_EQ(t.Shape(), "b(b1) a1");
        // An inserted record cannot be freed. a has been taken out of the tree, so freeing it is
        // now allowed.
        PRECORDCORE loose[] = {a};
        EXPECT_TRUE(Send(t.cnr, CM_FREERECORD, loose, MPFROMSHORT(1)));
        EXPECT_EQ(Send(t.cnr, CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE)), 0) << "count 0: all";
        EXPECT_EQ(t.Shape(), "");
    });
}

// The reader thread of the connections monitor: its own anchor block and
// queue, every change a WinSendMsg to the container of the window thread.
TEST(ContainerTree, ChangesFromAnotherThreadThroughSendMsg) {
    os2::pmtest::PmThread pm;
    // The texts outlive the container, which may paint them at any time.
    std::string texts[] = {"host", "meta", "conn1", "conn2"}, busy = "conn1 busy";
    // Declared after the strings because C++ destroys locals in reverse order: the texts are still
    // there while the tree is torn down.
    cnrtest::Tree t(pm);
    // Filled by the reader between its changes and compared after join(), which orders the two
    // threads, so no lock is needed.
    std::string shapes[4];
    std::thread reader([&] {
        // A PM thread needs an anchor block and a message queue of its own before it may send
        // messages to windows of another thread.
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        PMINIRECORDCORE recs[4];
        for (int i = 0; i < 4; ++i) {
            recs[i] = reinterpret_cast<PMINIRECORDCORE>(SendRec(t.cnr, CM_ALLOCRECORD, MPFROMLONG(0), MPFROMSHORT(1)));
            recs[i]->cb = sizeof(MINIRECORDCORE);
            recs[i]->flRecordAttr = CRA_EXPANDED;
            recs[i]->pszIcon = texts[i].data();
        }
        // The RECORDINSERT lives on the reader's stack. That works because WinSendMsg returns only
        // after the container has handled the message; with WinPostMsg the structure could be gone
        // by then.
        auto insert = [&](int i, PMINIRECORDCORE parent) {
            RECORDINSERT ri{sizeof(ri), At(CMA_END), reinterpret_cast<PRECORDCORE>(parent), TRUE, CMA_TOP, 1};
            return Send(t.cnr, CM_INSERTRECORD, recs[i], &ri);
        };
        EXPECT_EQ(insert(2, recs[0]), 0) << "the parent is not in yet";
        EXPECT_EQ(insert(0, nullptr), 1);
        EXPECT_EQ(insert(1, nullptr), 2);
        EXPECT_EQ(insert(2, recs[0]), 3);
        EXPECT_EQ(insert(3, recs[0]), 4);
        // Posted, not sent: the reader does not wait and gets no result. The record pointer itself
        // is the parameter, so nothing on the reader's stack has to stay alive for it.
        WinPostMsg(t.cnr, CM_EXPANDTREE, recs[0], MPVOID);
        shapes[0] = t.Shape();
        TREEMOVE m{reinterpret_cast<PRECORDCORE>(recs[3]), reinterpret_cast<PRECORDCORE>(recs[1]), At(CMA_END), FALSE};
        EXPECT_TRUE(Send(t.cnr, CM_MOVETREE, &m));
        shapes[1] = t.Shape();
        // The old string is not overwritten. The record is pointed at another one, and
        // CMA_TEXTCHANGED then tells the container that the text is different.
        recs[2]->pszIcon = busy.data();
        PRECORDCORE changed[] = {reinterpret_cast<PRECORDCORE>(recs[2])};
        EXPECT_TRUE(Send(t.cnr, CM_INVALIDATERECORD, changed, MPFROM2SHORT(1, CMA_TEXTCHANGED)));
        shapes[2] = t.Shape();
        // As the monitor takes a record away: remove, then free.
        PRECORDCORE gone[] = {reinterpret_cast<PRECORDCORE>(recs[0])};
        // conn2 was moved to meta before, so removing host takes only conn1 along and leaves meta
        // and conn2.
        EXPECT_EQ(Send(t.cnr, CM_REMOVERECORD, gone, MPFROM2SHORT(1, CMA_INVALIDATE)), 2);
        EXPECT_TRUE(Send(t.cnr, CM_FREERECORD, gone, MPFROMSHORT(1)));
        // Removal without CMA_FREE leaves conn1 allocated but outside the tree. Freeing its former
        // parent does not free it, so it needs a call of its own.
        PRECORDCORE child[] = {reinterpret_cast<PRECORDCORE>(recs[2])};
        EXPECT_TRUE(Send(t.cnr, CM_FREERECORD, child, MPFROMSHORT(1))) << "its child left with it";
        shapes[3] = t.Shape();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    reader.join();
    EXPECT_EQ(shapes[0], "host(conn1 conn2) meta");
    EXPECT_EQ(shapes[1], "host(conn1) meta(conn2)");
    EXPECT_EQ(shapes[2], "host(conn1 busy) meta(conn2)");
    EXPECT_EQ(shapes[3], "meta(conn2)");
    ASSERT_TRUE(os2::pmtest::WaitIdle());
}

// Records and columns still held when the container goes are freed with it
// (the leak checker of the sanitizer run watches this).
TEST(ContainerTree, DestroyingTheContainerFreesEverything) {
    os2::pmtest::PmThread pm;
    cnrtest::Tree t(pm);
    pm.Run([&] {
        PRECORDCORE a = t.Add("a");
        t.Add("a1", a);
        t.Make("never inserted", 500);
        // The returned chain of three columns is dropped on purpose: from here on nobody but the
        // container can free them. The two allocated next are inserted, and the insert counts just
        // those.
        Send(t.cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(3));
        PFIELDINFO f = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(t.cnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(2), MPVOID)));
        FIELDINFOINSERT fi{sizeof(fi), reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, 2};
        EXPECT_EQ(Send(t.cnr, CM_INSERTDETAILFIELDINFO, f, &fi), 2);
    });
}

}  // namespace
