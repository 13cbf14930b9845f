// Umbrella header of the platform layer. Each part of the layer keeps its
// declarations in its own header; this one takes in whichever exist.
#pragma once
#include "os2/types.h"
#include "os2/errors.h"
#if __has_include("os2/doscalls.h")
#include "os2/doscalls.h"
#endif
#if __has_include("os2/dosfiles.h")
#include "os2/dosfiles.h"
#endif
#if __has_include("os2/dosea.h")
#include "os2/dosea.h"
#endif
#if __has_include("os2/prf.h")
#include "os2/prf.h"
#endif
#if __has_include("os2/codepage.h")
#include "os2/codepage.h"
#endif
#if __has_include("os2/pmwin.h")
#include "os2/pmwin.h"
#endif
#if __has_include("os2/pmgpi.h")
#include "os2/pmgpi.h"
#endif
#if __has_include("os2/pmdrag.h")
#include "os2/pmdrag.h"
#endif
#if __has_include("os2/pmdlg.h")
#include "os2/pmdlg.h"
#endif
