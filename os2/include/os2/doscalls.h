// Control-program calls other than files: threads, semaphores, memory,
// exceptions, queues, named pipes, timers, system information, modules,
// programs and message texts. Every call returns NO_ERROR or a return code
// of os2/errors.h; none throws.
#pragma once
#include "os2/types.h"
#include "os2/errors.h"
#include <cstddef>
#include <cstdint>

// A value wide enough for a pointer: thread arguments and queue data carry
// pointers on a 64-bit host, where ULONG is only 32 bits.
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR* PULONG_PTR;

/* ------------------------------------------------------------------ threads */

typedef void(APIENTRY* PFNTHREAD)(ULONG_PTR);

#define CREATE_READY 0
#define CREATE_SUSPENDED 1
#define STACK_SPARSE 0
#define STACK_COMMITTED 2

#define DCWW_WAIT 0
#define DCWW_NOWAIT 1

#define EXIT_THREAD 0
#define EXIT_PROCESS 1

#define PRTYS_PROCESS 0
#define PRTYS_PROCESSTREE 1
#define PRTYS_THREAD 2

#define PRTYC_NOCHANGE 0
#define PRTYC_IDLETIME 1
#define PRTYC_REGULAR 2
#define PRTYC_TIMECRITICAL 3
#define PRTYC_FOREGROUNDSERVER 4

#define PRTYD_MINIMUM (-31)
#define PRTYD_MAXIMUM 31

typedef struct _EXCEPTIONREGISTRATIONRECORD EXCEPTIONREGISTRATIONRECORD, *PEXCEPTIONREGISTRATIONRECORD;

// Second thread information block: the thread's id and priority
// (class in the high byte, level 0..31 in the low byte).
typedef struct _TIB2 {
    ULONG tib2_ultid;
    ULONG tib2_ulpri;
    ULONG tib2_version;
    USHORT tib2_usMCCount;
    USHORT tib2_fMCForceFlag;
} TIB2, *PTIB2;

// Thread information block: the head of the exception chain, the stack
// bounds and the TIB2.
typedef struct _TIB {
    PEXCEPTIONREGISTRATIONRECORD tib_pexchain;
    PVOID tib_pstack;       // lowest address of the stack
    PVOID tib_pstacklimit;  // one past the highest address
    PTIB2 tib_ptib2;
    ULONG tib_version;
    ULONG tib_ordinal;
} TIB, *PTIB;

// Process information block.
typedef struct _PIB {
    ULONG pib_ulpid;
    ULONG pib_ulppid;
    HMODULE pib_hmte;
    PCHAR pib_pchcmd;  // program name, NUL, arguments, NUL NUL
    PCHAR pib_pchenv;  // NAME=value strings, each NUL-ended, then NUL
    ULONG pib_flstatus;
    ULONG pib_ultype;
} PIB, *PPIB;

extern "C" {
// Starts pfn(param) on a new thread; *ptid gets its id (small, reused
// after the thread ends). CREATE_SUSPENDED holds it until DosResumeThread.
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag, ULONG cbStack);
// Ends the calling thread (EXIT_THREAD) or the process (EXIT_PROCESS).
// Ending thread 1 ends the process.
void APIENTRY DosExit(ULONG action, ULONG result);
// Waits for a thread to end: *ptid 0 means any thread, and gets the id of
// the one that ended. ERROR_THREAD_NOT_TERMINATED with DCWW_NOWAIT,
// ERROR_INVALID_THREADID for no such thread (or the caller itself).
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
// Asks a thread to end. It ends at its next wait or sleep inside the layer
// (the only point where it holds nothing), or at once if it is waiting now.
APIRET APIENTRY DosKillThread(TID tid);
// A thread created suspended, or asked to suspend, goes on.
APIRET APIENTRY DosResumeThread(TID tid);
// Holds a thread: at once if it has not started, otherwise at its next wait
// or sleep inside the layer.
APIRET APIENTRY DosSuspendThread(TID tid);
// Records class and delta for a thread (id 0: the caller) or the process.
APIRET APIENTRY DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG id);
// *pptib and *pppib (either may be null) point to the caller's blocks.
APIRET APIENTRY DosGetInfoBlocks(PTIB* pptib, PPIB* pppib);
// Sleeps msec milliseconds; 0 gives up the rest of the time slice.
APIRET APIENTRY DosSleep(ULONG msec);
}

/* --------------------------------------------------------------- semaphores */

#define SEM_INDEFINITE_WAIT ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0UL

#define DC_SEM_SHARED 0x01
#define DCMW_WAIT_ANY 0x02
#define DCMW_WAIT_ALL 0x04

// One semaphore of a muxwait list and the value that a wait returns for it.
typedef struct _SEMRECORD {
    HSEM hsemCur;
    ULONG ulUser;
} SEMRECORD, *PSEMRECORD;

extern "C" {
// Names are "\SEM32\..." (case ignored, "/" as "\"); null for a private one.
APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState);
// By name, or by *phev when the name is null.
APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev);
// ERROR_SEM_BUSY while a thread waits on it.
APIRET APIENTRY DosCloseEventSem(HEV hev);
// ERROR_ALREADY_POSTED when it was posted already (the count still grows).
APIRET APIENTRY DosPostEventSem(HEV hev);
// *pulPostCt gets the post count before the reset; ERROR_ALREADY_RESET at 0.
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
// ERROR_TIMEOUT when not posted within ulTimeout ms.
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt);

// fState TRUE: the creator owns it at once. Requests nest on the owner.
APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL fState);
APIRET APIENTRY DosOpenMutexSem(PCSZ pszName, PHMTX phmtx);
// ERROR_SEM_BUSY while owned or waited on.
APIRET APIENTRY DosCloseMutexSem(HMTX hmtx);
// ERROR_TIMEOUT; ERROR_SEM_OWNER_DIED when its owner ended holding it (the
// semaphore is then of no further use but to be closed).
APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
// ERROR_NOT_OWNER when the caller does not own it.
APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx);
// Owner's pid and tid (0 when free) and the nesting count.
APIRET APIENTRY DosQueryMutexSem(HMTX hmtx, PPID ppid, PTID ptid, PULONG pulCount);

// All records of one kind (events or mutexes); flAttr DCMW_WAIT_ANY or _ALL.
APIRET APIENTRY DosCreateMuxWaitSem(PCSZ pszName, PHMUX phmux, ULONG cSemRec, PSEMRECORD pSemRec, ULONG flAttr);
APIRET APIENTRY DosOpenMuxWaitSem(PCSZ pszName, PHMUX phmux);
APIRET APIENTRY DosCloseMuxWaitSem(HMUX hmux);
// *pulUser gets the user value of the record that ended the wait (for
// DCMW_WAIT_ALL the last record's). ERROR_EMPTY_MUXWAIT, ERROR_TIMEOUT.
APIRET APIENTRY DosWaitMuxWaitSem(HMUX hmux, ULONG ulTimeout, PULONG pulUser);
APIRET APIENTRY DosAddMuxWaitSem(HMUX hmux, PSEMRECORD pSemRec);
APIRET APIENTRY DosDeleteMuxWaitSem(HMUX hmux, HSEM hSem);
// *pcSemRec: room on entry, count on return (ERROR_PARAM_TOO_SMALL).
APIRET APIENTRY DosQueryMuxWaitSem(HMUX hmux, PULONG pcSemRec, PSEMRECORD pSemRec, PULONG pflAttr);
}

/* --------------------------------------------------------- time and system */

// Date and time as the platform keeps them: timezone in minutes west of UTC.
typedef struct _DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;
    SHORT timezone;
    UCHAR weekday;
} DATETIME, *PDATETIME;

#define QSV_MAX_PATH_LENGTH 1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_MAX_PM_SESSIONS 3
#define QSV_MAX_VDM_SESSIONS 4
#define QSV_BOOT_DRIVE 5
#define QSV_DYN_PRI_VARIATION 6
#define QSV_MAX_WAIT 7
#define QSV_MIN_SLICE 8
#define QSV_MAX_SLICE 9
#define QSV_PAGE_SIZE 10
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14
#define QSV_TIME_LOW 15
#define QSV_TIME_HIGH 16
#define QSV_TOTPHYSMEM 17
#define QSV_TOTRESMEM 18
#define QSV_TOTAVAILMEM 19
#define QSV_MAXPRMEM 20
#define QSV_MAXSHMEM 21
#define QSV_TIMER_INTERVAL 22
#define QSV_MAX_COMP_LENGTH 23
#define QSV_FOREGROUND_FS_SESSION 24
#define QSV_FOREGROUND_PROCESS 25
#define QSV_NUMPROCESSORS 26
#define QSV_MAX 26

extern "C" {
APIRET APIENTRY DosGetDateTime(PDATETIME pdt);
// Setting the clock is refused (ERROR_ACCESS_DENIED): it belongs to the host.
APIRET APIENTRY DosSetDateTime(PDATETIME pdt);
// Fills ULONGs for the values iStart..iLast into pBuf (cbBuf bytes).
APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);
// Sounds the terminal bell (frequency and duration are ignored).
APIRET APIENTRY DosBeep(ULONG freq, ULONG dur);
}

/* --------------------------------------------------------------- exceptions */

#include <setjmp.h>

#define XCPT_CONTINUE_SEARCH 0x00000000UL
#define XCPT_CONTINUE_EXECUTION 0xFFFFFFFFUL
#define XCPT_CONTINUE_STOP 0x00716668UL

#define EH_NONCONTINUABLE 0x01
#define EH_UNWINDING 0x02
#define EH_EXIT_UNWIND 0x04
#define EH_STACK_INVALID 0x08
#define EH_NESTED_CALL 0x10

#define XCPT_GUARD_PAGE_VIOLATION 0x80000001UL
#define XCPT_UNABLE_TO_GROW_STACK 0x80010001UL
#define XCPT_ACCESS_VIOLATION 0xC0000005UL
#define XCPT_IN_PAGE_ERROR 0xC0000006UL
#define XCPT_ILLEGAL_INSTRUCTION 0xC000001CUL
#define XCPT_INVALID_LOCK_SEQUENCE 0xC000001DUL
#define XCPT_NONCONTINUABLE_EXCEPTION 0xC0000024UL
#define XCPT_INVALID_DISPOSITION 0xC0000025UL
#define XCPT_UNWIND 0xC0000026UL
#define XCPT_BAD_STACK 0xC0000027UL
#define XCPT_INVALID_UNWIND_TARGET 0xC0000028UL
#define XCPT_ARRAY_BOUNDS_EXCEEDED 0xC0000093UL
#define XCPT_FLOAT_DENORMAL_OPERAND 0xC0000094UL
#define XCPT_FLOAT_DIVIDE_BY_ZERO 0xC0000095UL
#define XCPT_FLOAT_INEXACT_RESULT 0xC0000096UL
#define XCPT_FLOAT_INVALID_OPERATION 0xC0000097UL
#define XCPT_FLOAT_OVERFLOW 0xC0000098UL
#define XCPT_FLOAT_STACK_CHECK 0xC0000099UL
#define XCPT_FLOAT_UNDERFLOW 0xC000009AUL
#define XCPT_INTEGER_DIVIDE_BY_ZERO 0xC000009BUL
#define XCPT_INTEGER_OVERFLOW 0xC000009CUL
#define XCPT_PRIVILEGED_INSTRUCTION 0xC000009DUL
#define XCPT_DATATYPE_MISALIGNMENT 0xC000009EUL
#define XCPT_BREAKPOINT 0xC000009FUL
#define XCPT_SINGLE_STEP 0xC00000A0UL
#define XCPT_PROCESS_TERMINATE 0xC0010001UL
#define XCPT_ASYNC_PROCESS_TERMINATE 0xC0010002UL
#define XCPT_SIGNAL 0xC0010003UL

// The signals an XCPT_SIGNAL report names in ExceptionInfo[0].
#define XCPT_SIGNAL_INTR 1UL
#define XCPT_SIGNAL_KILLPROC 3UL
#define XCPT_SIGNAL_BREAK 4UL

// Kinds of access in ExceptionInfo[0] of an access violation; the address
// is in ExceptionInfo[1].
#define XCPT_UNKNOWN_ACCESS 0x00000000UL
#define XCPT_READ_ACCESS 0x00000001UL
#define XCPT_WRITE_ACCESS 0x00000002UL
#define XCPT_EXECUTE_ACCESS 0x00000004UL
#define XCPT_SPACE_ACCESS 0x00000008UL
#define XCPT_LIMIT_ACCESS 0x00000010UL
#define XCPT_DATA_UNKNOWN 0xFFFFFFFFUL

#define CONTEXT_CONTROL 0x00000001UL
#define CONTEXT_INTEGER 0x00000002UL
#define CONTEXT_SEGMENTS 0x00000004UL
#define CONTEXT_FLOATING_POINT 0x00000008UL
#define CONTEXT_FULL 0x0000000FUL

#define END_OF_CHAIN ((PEXCEPTIONREGISTRATIONRECORD)-1)

// What happened: the number, flags (EH_...), where, and up to four words of
// detail. Addresses are pointer wide on this host.
typedef struct _EXCEPTIONREPORTRECORD {
    ULONG ExceptionNum;
    ULONG fHandlerFlags;
    struct _EXCEPTIONREPORTRECORD* NestedExceptionReportRecord;
    PVOID ExceptionAddress;
    ULONG cParameters;
    ULONG_PTR ExceptionInfo[4];
} EXCEPTIONREPORTRECORD, *PEXCEPTIONREPORTRECORD;

// The registers at the fault, named as the platform names them; on this
// host they hold the 64-bit registers (ctx_RegEax is RAX, ctx_RegEip RIP).
// A handler that returns XCPT_CONTINUE_EXECUTION resumes with these values.
typedef struct _CONTEXTRECORD {
    ULONG ContextFlags;
    ULONG ctx_SegGs, ctx_SegFs, ctx_SegEs, ctx_SegDs;
    ULONG_PTR ctx_RegEdi, ctx_RegEsi, ctx_RegEax, ctx_RegEbx, ctx_RegEdx, ctx_RegEcx;
    ULONG_PTR ctx_RegEbp, ctx_RegEip;
    ULONG ctx_SegCs;
    ULONG ctx_EFlags;
    ULONG_PTR ctx_RegEsp;
    ULONG ctx_SegSs;
} CONTEXTRECORD, *PCONTEXTRECORD;

typedef ULONG(APIENTRY* ERR)(PEXCEPTIONREPORTRECORD, PEXCEPTIONREGISTRATIONRECORD, PCONTEXTRECORD, PVOID);

// One link of a thread's handler chain; usually on the registering
// function's stack, and unset before that function returns.
struct _EXCEPTIONREGISTRATIONRECORD {
    struct _EXCEPTIONREGISTRATIONRECORD* prev_structure;
    ERR ExceptionHandler;
};

// A registration record with a recovery point, for handlers that resume
// their thread at a known place instead of returning:
//
//   RECOVERYREGISTRATION rr = {};
//   rr.reg.ExceptionHandler = MyHandler;
//   DosSetExceptionHandler(&rr.reg);
//   if (DosSetRecoveryPoint(&rr) != 0) { ...recovered: clean up, end... }
//   ...work...
//   DosUnsetExceptionHandler(&rr.reg);
//
// and in MyHandler: DosResumeAtRecoveryPoint((RECOVERYREGISTRATION*)reg, 1).
// The function that set the point must not have returned; the record stays
// registered (as the head of the chain) after the resume.
typedef struct _RECOVERYREGISTRATION {
    EXCEPTIONREGISTRATIONRECORD reg;  // first: handlers cast their registration pointer
    sigjmp_buf recovery;
    ULONG ulRecoveries;               // how often the point was resumed
} RECOVERYREGISTRATION, *PRECOVERYREGISTRATION;

// Saves the recovery point; 0 now, the value given to the resume later.
#define DosSetRecoveryPoint(prr) sigsetjmp((prr)->recovery, 1)

extern "C" {
// Puts the record at the head of the calling thread's chain. Faults of the
// thread (SIGSEGV, SIGBUS, SIGFPE, SIGILL) then reach its handlers, on a
// stack of their own so that a stack overflow is caught too.
APIRET APIENTRY DosSetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec);
// Takes the record out of the chain; ERROR_INVALID_PARAMETER if absent.
APIRET APIENTRY DosUnsetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec);
// Hands the report to the chain. Returns NO_ERROR when a handler continued
// execution; ends the process when no handler takes it (as the system does).
APIRET APIENTRY DosRaiseException(PEXCEPTIONREPORTRECORD pexcept);
// Calls the handlers above pERegRec with EH_UNWINDING and removes them
// (pERegRec null or END_OF_CHAIN: all). pTargetIP must be null here.
APIRET APIENTRY DosUnwindException(PEXCEPTIONREGISTRATIONRECORD pERegRec, PVOID pTargetIP,
                                   PEXCEPTIONREPORTRECORD pERepRec);
// Tells the system that the handler is done with a signal exception, so
// that the next signal of that kind may come: XCPT_SIGNAL_INTR,
// XCPT_SIGNAL_KILLPROC or XCPT_SIGNAL_BREAK; any other number gives
// ERROR_INVALID_SIGNAL_NUMBER.
APIRET APIENTRY DosAcknowledgeSignalException(ULONG ulSignalNum);
// Resumes the calling thread at the record's recovery point (from a handler).
[[noreturn]] void APIENTRY DosResumeAtRecoveryPoint(PRECOVERYREGISTRATION prr, int value);

// Holds SIGINT, SIGTERM and SIGHUP off the process until the last exit;
// *pulNesting gets the nesting after the call. Held signals come after.
APIRET APIENTRY DosEnterMustComplete(PULONG pulNesting);
// ERROR_ALREADY_RESET when not inside.
APIRET APIENTRY DosExitMustComplete(PULONG pulNesting);
}

/* -------------------------------------------------------------- named pipes */

// Open mode of DosCreateNPipe.
#define NP_ACCESS_INBOUND 0x0000
#define NP_ACCESS_OUTBOUND 0x0001
#define NP_ACCESS_DUPLEX 0x0002
#define NP_INHERIT 0x0000
#define NP_NOINHERIT 0x0080
#define NP_WRITEBEHIND 0x0000
#define NP_NOWRITEBEHIND 0x4000

// Pipe mode of DosCreateNPipe, and the state of DosSet/QueryNPHState.
#define NP_UNLIMITED_INSTANCES 0x00FF
#define NP_READMODE_BYTE 0x0000
#define NP_READMODE_MESSAGE 0x0100
#define NP_TYPE_BYTE 0x0000
#define NP_TYPE_MESSAGE 0x0400
#define NP_END_CLIENT 0x0000
#define NP_END_SERVER 0x4000
#define NP_WAIT 0x0000
#define NP_NOWAIT 0x8000

// Pipe states of DosPeekNPipe.
#define NP_STATE_DISCONNECTED 0x0001
#define NP_STATE_LISTENING 0x0002
#define NP_STATE_CONNECTED 0x0003
#define NP_STATE_CLOSING 0x0004

#define NP_INDEFINITE_WAIT ((ULONG)-1)
#define NP_DEFAULT_WAIT 0

// Bytes waiting in a pipe, and the size of the next message.
typedef struct _AVAILDATA {
    USHORT cbpipe;
    USHORT cbmessage;
} AVAILDATA, *PAVAILDATA;

extern "C" {
// Creates one instance of a "\PIPE\..." pipe (a Unix socket in the user's
// runtime folder). Message pipes keep each write one message. Only clients
// of the same user can connect. ERROR_PIPE_BUSY when all instances exist or
// another process serves the name.
APIRET APIENTRY DosCreateNPipe(PCSZ pszName, PHPIPE pHpipe, ULONG openMode, ULONG pipeMode, ULONG cbOutbuf,
                               ULONG cbInbuf, ULONG msec);
// Waits for a client (NP_NOWAIT: ERROR_PIPE_NOT_CONNECTED when none waits).
APIRET APIENTRY DosConnectNPipe(HPIPE hpipe);
// Drops the client; the instance may connect again. On a client end it
// drops the connection: reads and writes, also one blocked now, fail from
// then on, and the handle stays until DosClose.
APIRET APIENTRY DosDisConnectNPipe(HPIPE hpipe);
// Looks at the data without taking it.
APIRET APIENTRY DosPeekNPipe(HPIPE hpipe, PVOID pBuf, ULONG cbBuf, PULONG pcbActual, PAVAILDATA pAvail,
                             PULONG pState);
// Changes NP_NOWAIT and NP_READMODE_MESSAGE of this end.
APIRET APIENTRY DosSetNPHState(HPIPE hpipe, ULONG state);
APIRET APIENTRY DosQueryNPHState(HPIPE hpipe, PULONG pState);
// Writes one message and reads the answer.
APIRET APIENTRY DosTransactNPipe(HPIPE hpipe, PVOID pOutbuf, ULONG cbOut, PVOID pInbuf, ULONG cbIn,
                                 PULONG pcbRead);
// Opens, transacts and closes; waits up to msec for a free instance.
APIRET APIENTRY DosCallNPipe(PCSZ pszName, PVOID pInbuf, ULONG cbIn, PVOID pOutbuf, ULONG cbOut, PULONG pcbActual,
                             ULONG msec);
// Waits up to msec for a free instance of the pipe.
APIRET APIENTRY DosWaitNPipe(PCSZ pszName, ULONG msec);
}

/* ------------------------------------------------------------ message texts */

extern "C" {
// Message `msgnumber` of a message file into pBuf with %1..%9 filled from
// pTable (at most 9). "OSO001.MSG" (any folder) holds a text for every
// return code, "SYSnnnn: text\r\n"; "OSO001H.MSG" holds their help. The text
// is NUL-ended when there is room; *pcbMsg is its length without the NUL.
// ERROR_MR_MID_NOT_FOUND (the buffer gets a text saying so),
// ERROR_MR_MSG_TOO_LONG (cut to cbBuf), ERROR_FILE_NOT_FOUND (other files),
// ERROR_MR_INV_IVCOUNT.
APIRET APIENTRY DosGetMessage(PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf, ULONG msgnumber, PCSZ pszFile,
                              PULONG pcbMsg);
// The same, with the message segment argument of the system's own entry.
APIRET APIENTRY DosTrueGetMessage(PVOID msgSeg, PCHAR* pTable, ULONG cTable, PCHAR pBuf, ULONG cbBuf,
                                  ULONG msgnumber, PCSZ pszFile, PULONG pcbMsg);
// Fills %1..%9 of a text of cbMsg bytes into pBuf.
APIRET APIENTRY DosInsertMessage(PCHAR* pTable, ULONG cTable, PCSZ pszMsg, ULONG cbMsg, PCHAR pBuf, ULONG cbBuf,
                                 PULONG pcbMsg);
// Writes a message to a file handle (1 and 2: standard output and error).
APIRET APIENTRY DosPutMessage(HFILE hfile, ULONG cbMsg, PCHAR pBuf);
}

/* ------------------------------------------------------------------- queues */

#define QUE_FIFO 0
#define QUE_LIFO 1
#define QUE_PRIORITY 2
#define QUE_NOCONVERT_ADDRESS 0
#define QUE_CONVERT_ADDRESS 4

// Who wrote an element, and the request word the writer gave.
typedef struct _REQUESTDATA {
    PID pid;
    ULONG ulData;
} REQUESTDATA, *PREQUESTDATA;

extern "C" {
// Names are "\QUEUES\..." (case ignored). Elements carry a pointer and a
// length; the queue never copies or frees what the pointer points to.
APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
// *ppid gets the owner's process id.
APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName);
// priority 0..15 counts for QUE_PRIORITY queues (15 first).
APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG ulRequest, ULONG cbData, PVOID pbData, ULONG ulPriority);
// Takes element `ulElement` (0: the next one). With DCWW_NOWAIT an empty
// queue gives ERROR_QUE_EMPTY and hsem (if any) is posted on the next write.
APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, ULONG ulElement,
                             BOOL fWait, PBYTE ppriority, HEV hsem);
// Looks at an element without taking it; *pulElement 0 gives the next one
// and gets an id that a following peek (next) or read (that one) takes.
APIRET APIENTRY DosPeekQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf, PULONG pulElement,
                             BOOL fNowait, PBYTE ppriority, HEV hsem);
APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries);
APIRET APIENTRY DosPurgeQueue(HQUEUE hq);
// The owner's close ends the queue; readers blocked on it get ERROR_QUE_INVALID_HANDLE.
APIRET APIENTRY DosCloseQueue(HQUEUE hq);
}

/* ------------------------------------------------- programs and environment */

#define SEARCH_PATH 0x0000
#define SEARCH_CUR_DIRECTORY 0x0001
#define SEARCH_ENVIRONMENT 0x0002
#define SEARCH_IGNORENETERRS 0x0004

#define EXEC_SYNC 0
#define EXEC_ASYNC 1
#define EXEC_ASYNCRESULT 2
#define EXEC_TRACE 3
#define EXEC_BACKGROUND 4
#define EXEC_LOAD 5
#define EXEC_ASYNCRESULTDB 6

#define TC_EXIT 0
#define TC_HARDERROR 1
#define TC_TRAP 2
#define TC_KILLPROCESS 3
#define TC_EXCEPTION 4

#define DCWA_PROCESS 0
#define DCWA_PROCESSTREE 1

#define DKP_PROCESSTREE 0
#define DKP_PROCESS 1

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD 1
#define SSF_FGBG_FORE 0
#define SSF_FGBG_BACK 1
#define SSF_TRACEOPT_NONE 0
#define SSF_INHERTOPT_SHELL 0
#define SSF_INHERTOPT_PARENT 1
#define SSF_TYPE_DEFAULT 0
#define SSF_TYPE_FULLSCREEN 1
#define SSF_TYPE_WINDOWABLEVIO 2
#define SSF_TYPE_PM 3

// How a child ended: TC_* and its exit code; for EXEC_ASYNC(RESULT)
// codeTerminate holds the child's process id.
typedef struct _RESULTCODES {
    ULONG codeTerminate;
    ULONG codeResult;
} RESULTCODES, *PRESULTCODES;

// What DosStartSession starts; fields this host has no use for (window
// placement, icons, trace options) are accepted and ignored.
typedef struct _STARTDATA {
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ PgmTitle;
    PSZ PgmName;
    PBYTE PgmInputs;    // the parameter line, split as a program's runtime splits it
    PBYTE TermQ;
    PBYTE Environment;  // NAME=value NUL ... NUL, or null to inherit
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ IconFile;
    ULONG PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos, InitYPos, InitXSize, InitYSize;
    USHORT Reserved;
    PSZ ObjectBuffer;
    ULONG ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

extern "C" {
// *ppszValue points to the value of environment variable pszName.
APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ* ppszValue);
// Looks for pszFilename along a path list (";" separated, or ":" for a
// Linux list), or along the list in the environment variable that
// pszPathOrName names (SEARCH_ENVIRONMENT); SEARCH_CUR_DIRECTORY looks in
// the current directory first. pBuf gets the full name.
APIRET APIENTRY DosSearchPath(ULONG flag, PCSZ pszPathOrName, PCSZ pszFilename, PBYTE pBuf, ULONG cbBuf);
// Runs a program, never through a shell. pArg is "program NUL arguments NUL
// NUL": one argument line, split as the platform's runtime splits it
// (blanks separate, "..." keeps blanks, \" is a quote), or several strings
// each taken as one argument. pEnv is NAME=value strings, or null to inherit.
// A name without a folder is looked for along PATH. pObjname gets the
// program name when it cannot be started.
APIRET APIENTRY DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArg, PCSZ pEnv, PRESULTCODES pRes,
                           PCSZ pName);
// Waits for a child started with EXEC_ASYNCRESULT (pid 0: any such child).
// ERROR_CHILD_NOT_COMPLETE with DCWW_NOWAIT, ERROR_WAIT_NO_CHILDREN.
APIRET APIENTRY DosWaitChild(ULONG action, ULONG option, PRESULTCODES pres, PPID ppid, PID pid);
// Ends a child of this process (and with DKP_PROCESSTREE its descendants);
// other processes are refused with ERROR_NOT_DESCENDANT.
APIRET APIENTRY DosKillProcess(ULONG action, PID pid);
// Starts PgmName with the PgmInputs line as an asynchronous child;
// *pidSession and *ppid get its process id.
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);
}

#include <string>
#include <vector>

namespace os2 {
// Quotes one argument so that the argument-line split gives it back
// unchanged (for building the line of DosExecPgm and DosStartSession).
std::string QuoteArgument(const std::string& argument);
// Splits an argument line as the platform's runtime does.
std::vector<std::string> SplitArgumentLine(const std::string& line);
}  // namespace os2

/* -------------------------------------------------------- program types */

// Application type flags of DosQueryAppType.
#define FAPPTYP_NOTSPEC 0x0000
#define FAPPTYP_NOTWINDOWCOMPAT 0x0001
#define FAPPTYP_WINDOWCOMPAT 0x0002
#define FAPPTYP_WINDOWAPI 0x0003
#define FAPPTYP_BOUND 0x0008
#define FAPPTYP_DLL 0x0010
#define FAPPTYP_DOS 0x0020
#define FAPPTYP_PHYSDRV 0x0040
#define FAPPTYP_VIRTDRV 0x0080
#define FAPPTYP_PROTDLL 0x0100
#define FAPPTYP_WINDOWSREAL 0x0200
#define FAPPTYP_WINDOWSPROT 0x0400
#define FAPPTYP_WINDOWSPROT31 0x1000
#define FAPPTYP_32BIT 0x4000

extern "C" {
// The kind of program pszName is, from its executable header (a name
// without an extension is tried as ".EXE" too). Files of no known program
// format answer ERROR_INVALID_EXE_SIGNATURE with *pFlags FAPPTYP_NOTSPEC.
APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags);
}

/* ---------------------------------------------------- national language */

// The country and code page a national query is about (0: the current ones).
typedef struct _COUNTRYCODE {
    ULONG country;
    ULONG codepage;
} COUNTRYCODE, *PCOUNTRYCODE;

// Country information: 44 bytes as the platform lays them out.
typedef struct _COUNTRYINFO {
    ULONG country;
    ULONG codepage;
    ULONG fsDateFmt;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
    CHAR szCurrency[5];
    CHAR szThousandsSeparator[2];
    CHAR szDecimal[2];
    CHAR szDateSeparator[2];
    CHAR szTimeSeparator[2];
    UCHAR fsCurrencyFmt;  // bit 0: the symbol follows the amount
    UCHAR cDecimalPlace;
    UCHAR fsTimeFmt;  // 0 12-hour clock, 1 24-hour clock
    USHORT abReserved1[2];
    CHAR szDataSeparator[2];
    USHORT abReserved2[5];
} COUNTRYINFO, *PCOUNTRYINFO;
static_assert(sizeof(COUNTRYINFO) == 44);

extern "C" {
// Fills up to cb bytes of pci with the national settings of the Linux
// locale (LC_ALL, LC_TIME, LANG) in the process code page; *pcbActual the
// bytes filled. Country 0, or the locale's own country, and code page 0,
// or the process code page, are answered; other countries and code pages
// give ERROR_NO_COUNTRY_OR_CODEPAGE.
APIRET APIENTRY DosQueryCtryInfo(ULONG cb, PCOUNTRYCODE pcc, PCOUNTRYINFO pci, PULONG pcbActual);
}

/* ------------------------------------------------------------------ modules */

// A module may list its exports by ordinal in a table named Os2Ordinals,
// ended by a zero ordinal, for DosQueryProcAddr by ordinal.
typedef struct _OS2ORDINAL {
    ULONG ordinal;
    const char* name;
} OS2ORDINAL;

extern "C" {
// Loads a module by platform name ("TARNCORE" -> libtarncore.so, looked for
// beside the program, in ../lib from it and along $TW_MODULE_PATH) or by
// path. A second load of the same module gives the same handle. pszName
// gets the module name when loading fails.
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
// Handle 0 is the program itself.
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN* ppfn);
APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
// Full path of the module's file (ERROR_BAD_LENGTH when it does not fit).
APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);
// The module that holds an address, with its name and the offset in it.
APIRET APIENTRY DosQueryModFromEIP(PHMODULE phMod, PULONG pObjNum, ULONG BuffLen, PCHAR pBuff, PULONG_PTR pOffset,
                                   ULONG_PTR Address);
APIRET APIENTRY DosFreeModule(HMODULE hmod);
}

/* ------------------------------------------------------------------- memory */

#define PAG_READ 0x00000001UL
#define PAG_WRITE 0x00000002UL
#define PAG_EXECUTE 0x00000004UL
#define PAG_GUARD 0x00000008UL
#define PAG_COMMIT 0x00000010UL
#define PAG_DECOMMIT 0x00000020UL
#define OBJ_TILE 0x00000040UL
#define OBJ_PROTECTED 0x00000080UL
#define OBJ_GETTABLE 0x00000100UL
#define OBJ_GIVEABLE 0x00000200UL
#define fPERM (PAG_EXECUTE | PAG_READ | PAG_WRITE)
#define fSHARE (OBJ_GETTABLE | OBJ_GIVEABLE)
#define PAG_SHARED 0x00002000UL
#define PAG_FREE 0x00004000UL
#define PAG_BASE 0x00010000UL

#define DOSSUB_INIT 0x01
#define DOSSUB_GROW 0x02
#define DOSSUB_SPARSE_OBJ 0x04
#define DOSSUB_SERIALIZE 0x08

extern "C" {
// Allocates cb bytes (page aligned, zeroed). Access flags are checked and
// recorded; every page is readable and writable here.
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
// ERROR_INVALID_ADDRESS for anything DosAllocMem did not give.
APIRET APIENTRY DosFreeMem(PVOID pb);
// Commits, decommits or changes the recorded access of pages of an object.
APIRET APIENTRY DosSetMem(PVOID pb, ULONG cb, ULONG flag);
// Size of the object from pb on (*pcb on entry: at most) and its flags.
APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);
// Shared memory within the process: named ("\SHAREMEM\...") or giveable.
APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag);
// Only this process can be given memory here (ERROR_INVALID_PROCID).
APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);

// Sub-allocation inside memory of cb bytes at pbBase. The first 64 bytes
// are kept for the pool; blocks are rounded up to 8 bytes.
APIRET APIENTRY DosSubSetMem(PVOID pbBase, ULONG flag, ULONG cb);
// ERROR_DOSSUB_NOMEM when no free run is large enough.
APIRET APIENTRY DosSubAllocMem(PVOID pbBase, PPVOID ppb, ULONG cb);
// Frees exactly a block DosSubAllocMem gave (its size as asked):
// ERROR_DOSSUB_OVERLAP for a block that is not allocated,
// ERROR_DOSSUB_BADSIZE for a size that does not match.
APIRET APIENTRY DosSubFreeMem(PVOID pbBase, PVOID pb, ULONG cb);
APIRET APIENTRY DosSubUnsetMem(PVOID pbBase);
}

/* ------------------------------------------------------------------- timers */

extern "C" {
// Posts the event semaphore every msec milliseconds until DosStopTimer.
APIRET APIENTRY DosStartTimer(ULONG msec, HSEM hsem, PHTIMER phtimer);
// Posts the event semaphore once, msec milliseconds from now.
APIRET APIENTRY DosAsyncTimer(ULONG msec, HSEM hsem, PHTIMER phtimer);
// ERROR_TS_HANDLE for a timer that has ended or never was.
APIRET APIENTRY DosStopTimer(HTIMER htimer);
}
