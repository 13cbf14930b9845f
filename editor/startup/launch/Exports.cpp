// The ordinals of the library's exports, for DosQueryProcAddr by ordinal.
#include "os2/doscalls.h"

extern "C" const OS2ORDINAL Os2Ordinals[] = {
    {1, "SetGlobalVars"}, {2, "StartEditor"},   {3, "GetEditWndHandle"},
    {4, "SetCurFileWnd"}, {5, "CloseQuillpad"}, {6, "AbortQuillpad"},
    {0, nullptr},
};
