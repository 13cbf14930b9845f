// Queues within the process: elements are (request word, length, pointer,
// priority) records kept in FIFO, LIFO or priority order. Every part of the
// process may read through its handle (they are all the owner process), but
// only the creating handle's close ends the queue, so that a part that
// opened it to write a notice does not take it from its creator.
#include "os2/dos/ThreadRecord.h"
#include "os2/internal/ThreadIds.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr ULONG kMaxPriority = 15;

// One record in a queue. The data pointer goes from writer to reader as it is; the queue neither
// copies nor frees what it points to, so the two must agree who releases it.
struct Element {
    ULONG id;
    REQUESTDATA request;
    ULONG cbData;
    PVOID data;
    BYTE priority;
};

// The state behind one or more handles. A close by the creator sets the ended flag rather than
// destroying the object, because other handles and waiting readers still share it.
struct Queue {
    std::string name;
    ULONG order = QUE_FIFO;
    std::deque<Element> elements;  // in reading order
    ULONG nextId = 1;
    bool ended = false;
    HEV notify = 0;  // posted by the next write after a read found the queue empty
};

struct QueueHandle {
    std::shared_ptr<Queue> queue;
    bool owner;
};

// One mutex covers the handles, the names and the contents of each queue. One condition serves
// them all as well, so a woken reader must look at its own queue again.
struct Queues {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<HQUEUE, QueueHandle> handles;
    std::map<std::string, std::shared_ptr<Queue>> byName;
    HQUEUE next = 1;
};

// Allocated once and never freed, so that threads still running at process exit find it intact.
Queues& All() {
    static Queues* queues = new Queues;
    return *queues;
}

// Makes names compare without regard to case or slash style: "/queues/log" becomes "\QUEUES\LOG".
// A name without the prefix, or with nothing after it, gives an empty string, which callers report
// as invalid.
std::string FoldName(PCSZ name) {
    std::string folded(name);
    for (char& c : folded) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
    static const std::string prefix = "\\QUEUES\\";
    if (folded.size() <= prefix.size() || folded.compare(0, prefix.size(), prefix) != 0) return {};
    return folded;
}

// The caller holds the mutex. Number 0 and numbers still in use are skipped, so the counter may
// wrap round without two handles colliding.
HQUEUE AddHandle(Queues& q, std::shared_ptr<Queue> queue, bool owner) {
    while (q.next == 0 || q.handles.count(q.next)) ++q.next;
    HQUEUE h = q.next++;
    q.handles[h] = {std::move(queue), owner};
    return h;
}

// The queue behind a handle, or null for a bad handle or an ended queue.
std::shared_ptr<Queue> Resolve(Queues& q, HQUEUE hq) {
    auto it = q.handles.find(hq);
    if (it == q.handles.end() || it->second.queue->ended) return nullptr;
    return it->second.queue;
}

// Element 0 stands for the first one. On an empty queue that is also end(), so the result must be
// checked before use.
std::deque<Element>::iterator FindElement(Queue& queue, ULONG element) {
    if (element == 0) return queue.elements.begin();
    return std::find_if(queue.elements.begin(), queue.elements.end(), [&](const Element& e) { return e.id == element; });
}

void Give(const Element& e, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PBYTE ppriority) {
    *pRequest = e.request;
    *pcbData = e.cbData;
    *ppbuf = e.data;
    if (ppriority) *ppriority = e.priority;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName) {
    if (!phq || !pszName) return ERROR_INVALID_PARAMETER;
    ULONG order = priority & 0x3;
    // The low two bits hold the order. The address conversion flag is let through without effect;
    // a higher bit or an unknown order is refused.
    if (order > QUE_PRIORITY || (priority & ~ULONG(0x3 | QUE_CONVERT_ADDRESS))) return ERROR_QUE_INVALID_PRIORITY;
    std::string name = FoldName(pszName);
    if (name.empty()) return ERROR_QUE_INVALID_NAME;
    Queues& q = All();
    std::lock_guard lock(q.mutex);
    if (q.byName.count(name)) return ERROR_QUE_DUPLICATE;
    auto queue = std::make_shared<Queue>();
    queue->name = name;
    queue->order = order;
    q.byName[name] = queue;
    *phq = AddHandle(q, queue, true);
    return NO_ERROR;
}

APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName) {
    if (!ppid || !phq || !pszName) return ERROR_INVALID_PARAMETER;
    std::string name = FoldName(pszName);
    if (name.empty()) return ERROR_QUE_INVALID_NAME;
    Queues& q = All();
    std::lock_guard lock(q.mutex);
    auto it = q.byName.find(name);
    if (it == q.byName.end()) return ERROR_QUE_NAME_NOT_EXIST;
    *ppid = ULONG(getpid());
    *phq = AddHandle(q, it->second, false);
    return NO_ERROR;
}

APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG ulRequest, ULONG cbData, PVOID pbData, ULONG ulPriority) {
    if (ulPriority > kMaxPriority) return ERROR_QUE_INVALID_PRIORITY;
    Queues& q = All();
    HEV notify = 0;
    {
        std::lock_guard lock(q.mutex);
        auto queue = Resolve(q, hq);
        if (!queue) return ERROR_QUE_INVALID_HANDLE;
        Element e{queue->nextId++, {ULONG(getpid()), ulRequest}, cbData, pbData, BYTE(ulPriority)};
        // Ids skip 0 when the counter wraps, since 0 means "first element" to readers.
        if (queue->nextId == 0) queue->nextId = 1;
        auto& list = queue->elements;
        if (queue->order == QUE_LIFO) {
            list.push_front(e);
        } else if (queue->order == QUE_PRIORITY) {
            // The new element goes before the first one of lower priority, so equals keep their
            // arrival order: with 9, 5, 5, 2 waiting, another 5 lands just before the 2.
            auto pos = std::find_if(list.begin(), list.end(), [&](const Element& x) { return x.priority < e.priority; });
            list.insert(pos, e);
        } else {
            list.push_back(e);
        }
        // Taken and cleared under the lock, so one request leads to one post. The post itself
        // follows after the lock is released.
        notify = queue->notify;
        queue->notify = 0;
    }
    q.changed.notify_all();
    if (notify) DosPostEventSem(notify);
    return NO_ERROR;
}

// Removes and returns an element, waiting if asked while the queue is empty. A wait is cut into
// slices of at most 200 ms, so a pending thread kill is noticed even if nothing is written.
APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG ulElement,
                             BOOL fWait, PBYTE ppriority, HEV hsem) {
    if (!pRequest || !pcbData || !ppbuf || (fWait != DCWW_WAIT && fWait != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
    os2::ThreadSafePoint();
    Queues& q = All();
    std::unique_lock lock(q.mutex);
    auto it = q.handles.find(hq);
    if (it == q.handles.end()) return ERROR_QUE_INVALID_HANDLE;
    // This copy keeps the queue alive while the wait below lets go of the mutex and another thread
    // closes handles.
    auto queue = it->second.queue;
    for (;;) {
        if (queue->ended) return ERROR_QUE_INVALID_HANDLE;
        if (!queue->elements.empty()) {
            auto e = FindElement(*queue, ulElement);
            if (e == queue->elements.end()) return ERROR_QUE_ELEMENT_NOT_EXIST;
            Give(*e, pRequest, pcbData, ppbuf, ppriority);
            queue->elements.erase(e);
            return NO_ERROR;
        }
        // A particular element cannot appear later under the same request, so asking for one in an
        // empty queue fails at once instead of waiting.
        if (ulElement != 0) return ERROR_QUE_ELEMENT_NOT_EXIST;
        if (fWait == DCWW_NOWAIT) {
            if (hsem) {
                // A later request replaces an earlier one. The semaphore is reset before the mutex
                // is released; a writer needs that mutex to see the request, so its post cannot be
                // wiped out by this reset.
                queue->notify = hsem;
                ULONG count;
                DosResetEventSem(hsem, &count);
            }
            return ERROR_QUE_EMPTY;
        }
        {
            os2::BlockedWait blocked(os2::CurrentThread());
            q.changed.wait_for(lock, std::chrono::milliseconds(200));
        }
        if (os2::ThreadKillPending()) {
            // The lock is given up first, so that it is not held whatever the safe point does with
            // this thread.
            lock.unlock();
            os2::ThreadSafePoint();
            return ERROR_INTERRUPT;
        }
    }
}

// Returns an element without removing it. The caller's element number is both input and output:
// with ids 4, 5, 7 in the queue, starting from 0 and passing the result back gives 4, then 5, then
// 7.
APIRET APIENTRY DosPeekQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PULONG pulElement,
                             BOOL fNowait, PBYTE ppriority, HEV hsem) {
    if (!pRequest || !pcbData || !ppbuf || !pulElement) return ERROR_INVALID_PARAMETER;
    if (fNowait != DCWW_WAIT && fNowait != DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
    os2::ThreadSafePoint();
    Queues& q = All();
    std::unique_lock lock(q.mutex);
    auto it = q.handles.find(hq);
    if (it == q.handles.end()) return ERROR_QUE_INVALID_HANDLE;
    auto queue = it->second.queue;
    for (;;) {
        if (queue->ended) return ERROR_QUE_INVALID_HANDLE;
        auto& list = queue->elements;
        auto e = list.begin();
        if (*pulElement != 0) {
            // The element after the one peeked last.
            e = FindElement(*queue, *pulElement);
            if (e == list.end()) return ERROR_QUE_ELEMENT_NOT_EXIST;
            ++e;
        }
        if (e != list.end()) {
            Give(*e, pRequest, pcbData, ppbuf, ppriority);
            *pulElement = e->id;
            return NO_ERROR;
        }
        // Reached also when elements exist but none follows the given one; that too is reported as
        // an empty queue.
        if (fNowait == DCWW_NOWAIT) {
            if (hsem) {
                queue->notify = hsem;
                ULONG count;
                DosResetEventSem(hsem, &count);
            }
            return ERROR_QUE_EMPTY;
        }
        {
            os2::BlockedWait blocked(os2::CurrentThread());
            q.changed.wait_for(lock, std::chrono::milliseconds(200));
        }
        if (os2::ThreadKillPending()) {
            lock.unlock();
            os2::ThreadSafePoint();
            return ERROR_INTERRUPT;
        }
    }
}

APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries) {
    if (!pcbEntries) return ERROR_INVALID_PARAMETER;
    Queues& q = All();
    std::lock_guard lock(q.mutex);
    auto queue = Resolve(q, hq);
    if (!queue) return ERROR_QUE_INVALID_HANDLE;
    *pcbEntries = ULONG(queue->elements.size());
    return NO_ERROR;
}

// Any handle may purge. The id counter runs on, so an id from before does not at once name a new
// element.
APIRET APIENTRY DosPurgeQueue(HQUEUE hq) {
    Queues& q = All();
    std::lock_guard lock(q.mutex);
    auto it = q.handles.find(hq);
    if (it == q.handles.end() || it->second.queue->ended) return ERROR_QUE_INVALID_HANDLE;
    it->second.queue->elements.clear();
    return NO_ERROR;
}

APIRET APIENTRY DosCloseQueue(HQUEUE hq) {
    Queues& q = All();
    {
        std::lock_guard lock(q.mutex);
        auto it = q.handles.find(hq);
        if (it == q.handles.end()) return ERROR_QUE_INVALID_HANDLE;
        // The copy keeps the queue alive after its handle is erased. For the creator, the name is
        // freed at once and may be created again, while remaining handles see the old queue as
        // ended.
        QueueHandle handle = it->second;
        q.handles.erase(it);
        if (handle.owner) {
            handle.queue->ended = true;
            handle.queue->elements.clear();
            q.byName.erase(handle.queue->name);
        }
    }
    // Wakes waiting readers, who find the queue ended and return ERROR_QUE_INVALID_HANDLE.
    q.changed.notify_all();
    return NO_ERROR;
}

}
