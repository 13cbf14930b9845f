// OS/2 thread ids for native threads. Threads made by DosCreateThread get
// one at start; any other thread (the main thread, a std::thread) gets one
// on its first ask and gives it back when it ends. The main thread is 1.
#pragma once
#include "os2/types.h"

namespace os2 {

// The OS/2 id of the calling thread (assigned now if it had none).
TID CurrentTid();
// True while a thread with this id lives.
bool ThreadAlive(TID tid);
// True while the thread waits in a blocking call of the layer (DosSleep, a
// semaphore, a queue read, DosWaitThread): tests wait for it instead of
// sleeping and hoping the other thread got there.
bool ThreadBlocked(TID tid);
// Called by the layer's blocking calls: ends the calling thread when
// DosKillThread asked for it, and holds it while DosSuspendThread did.
void ThreadSafePoint();
// True when DosKillThread asked the calling thread to end.
bool ThreadKillPending();

}  // namespace os2
