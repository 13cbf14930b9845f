// The message table of the file manager's program: the texts that
// TARNCORE's message boxes and posts load by id.
#pragma once
#include "os2/types.h"

struct HostMessage { ULONG id; const char* text; };
extern const HostMessage kHostMessages[];
extern const ULONG kHostMessageCount;
