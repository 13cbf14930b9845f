// TARNCORE's EA exports: the one place where the system reads and writes
// extended attributes. Paths are the platform's ("C:\DIR\FILE") or Linux
// absolute paths.
#pragma once
#include "os2/dosea.h"
#include "tarncore/EaValue.h"

extern "C" {
// All EAs of a path as one FEA2LIST, or null (no EAs, or an error that has
// been reported). Free the list with FreeFileEA.
PFEA2LIST APIENTRY GetFileEA(PCSZ pszPath);
// Frees a list that GetFileEA returned (null is ignored).
void APIENTRY FreeFileEA(PFEA2LIST pList);
// The EA size of a path (half the list size the find call reports), shown
// in item 12006 of hwndDlg when that is given.
ULONG APIENTRY GetEASize(HWND hwndDlg, PCSZ pszPath);
// 0 when EAs can be kept at the path, else the system's return code.
APIRET APIENTRY EASupportTest(PCSZ pszPath);
// One EA of any type into pValue (cbValue: capacity in, full length out).
BOOL APIENTRY EARead(PCSZ pszPath, PCSZ pszName, EAValue* pValue);
// An EAT_ASCII EA into pszBuf (*pcb: capacity in, full length out).
BOOL APIENTRY EAReadASCII(PCSZ pszPath, PCSZ pszName, PSZ pszBuf, PUSHORT pcb);
// The same with a query block the caller prepared (its GEA2LIST and result list).
BOOL APIENTRY EAReadASCII2(PCSZ pszPath, PSZ pszBuf, PUSHORT pcb, PEAOP2 pPrepared);
// A multi-value EA of type usType (EAT_MVMT or EAT_MVST) into cRecords
// records; entries beyond cRecords are left out.
BOOL APIENTRY EAReadMV(PCSZ pszPath, PCSZ pszName, USHORT usType, EAValue* pRecords, USHORT cRecords);
// Writes one EA (cbValue 0 removes it); 1 written, 0 failed (reported).
BOOL APIENTRY EAWrite(PCSZ pszPath, PCSZ pszName, const EAValue* pValue);
// Writes an EAT_ASCII EA; the system's return code (0 written).
APIRET APIENTRY EAWriteASCII(PCSZ pszPath, PCSZ pszName, PCSZ pszText);
// Copies every EA of the source to the target; the system's return code.
APIRET APIENTRY CopyEAs(PCSZ pszSource, PCSZ pszTarget);
// Removes every EA of a path; 1 done (also without EAs), 0 failed.
BOOL APIENTRY DeleteAllFileEAS(PCSZ pszPath);
// The code page of the ".CODEPAGE" EA, 0 when none.
USHORT APIENTRY GetCodePageValue(PCSZ pszPath);
// Writes the ".CODEPAGE" EA; 1 written, 0 failed.
BOOL APIENTRY SetCodePageEA(PCSZ pszPath, USHORT usCodePage);
}
