// Weak stand-ins for graphics calls that the graphics part may not provide
// yet; its own definitions replace these at link time.
#include "os2/pmgpi.h"
#include "os2/pmwin.h"

extern "C" {
__attribute__((weak)) LONG APIENTRY WinDrawText(HPS, LONG, PCCH, PRECTL, LONG, LONG, ULONG) { return 0; }
__attribute__((weak)) BOOL APIENTRY WinDrawBitmap(HPS, HBITMAP, PRECTL, PPOINTL, LONG, LONG, ULONG) { return FALSE; }
__attribute__((weak)) HBITMAP APIENTRY GpiLoadBitmap(HPS, HMODULE, ULONG, LONG, LONG) { return 0; }
__attribute__((weak)) BOOL APIENTRY GpiDeleteBitmap(HBITMAP) { return FALSE; }
__attribute__((weak)) BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP, PBITMAPINFOHEADER) { return FALSE; }
}
