// The monitor's end of the daemon's pipe "\PIPE\SKIFF\IPC": it opens the
// pipe and asks for the hosts and connections (window thread), applies the
// daemon's messages to the mirrors and asks for the properties of each new
// object (reader thread).
#pragma once
#include "ftpmon/PipeMessage.h"
#include "os2/types.h"

namespace connview {

// Window thread, once the container exists: a new mirror list, the pipe
// opened into hIPC in message-read mode and the enumerations of registries
// 1 and 5 sent. 0, or the return code of the open or of the second write
// (logged to "tw_error.log").
ULONG OpenIpcPipe();
// Reader thread: reads and applies the daemon's messages until the pipe
// fails, is closed by the daemon or is shut down by the window.
void ReadIpcMessages(HWND container, HAB hab);
// Reader thread: asks for the object's properties and makes its mirror;
// nothing for an object that has a mirror already, for id 0 and for object
// types other than 1 and 5.
void CreateMirror(ULONG objectId, USHORT objectType, HWND container, HAB hab);
// Applies one decoded message to the window's mirrors (reader thread).
void ApplyPipeMessage(const PipeMessage& message, HWND container, HAB hab);

// Window thread: makes the reader's pending and next reads and writes fail
// without closing the handle, so that no later open can reuse it meanwhile.
void ShutDownIpcPipe();
// Window thread, after the reader has ended: closes the pipe once.
void CloseIpcPipe();

}  // namespace connview
