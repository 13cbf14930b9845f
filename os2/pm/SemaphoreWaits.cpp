// Semaphore waits for window threads. The control program's waits already
// call the thread's pump (installed with its message queue), so these serve
// messages sent to the caller's windows while they wait.
#include "os2/pm/WindowSystem.h"
#include "os2/doscalls.h"

APIRET APIENTRY WinWaitEventSem(HEV hev, ULONG ulTimeout) { return DosWaitEventSem(hev, ulTimeout); }
APIRET APIENTRY WinRequestMutexSem(HMTX hmtx, ULONG ulTimeout) { return DosRequestMutexSem(hmtx, ulTimeout); }
APIRET APIENTRY WinWaitMuxWaitSem(HMUX hmux, ULONG ulTimeout, PULONG pulUser) { return DosWaitMuxWaitSem(hmux, ulTimeout, pulUser); }
