// Extended attributes: the FEA2/GEA2 lists of the EA calls and the value
// types. EAs are kept in Linux extended attributes of the "user." namespace
// (see the file part's EaStore.h for the layout and the fallback store for
// values too large for the file system).
#pragma once
#include "os2/types.h"

// EA value types: the first word of a value.
#define EAT_BINARY 0xFFFE
#define EAT_ASCII 0xFFFD
#define EAT_BITMAP 0xFFFB
#define EAT_METAFILE 0xFFFA
#define EAT_ICON 0xFFF9
#define EAT_EA 0xFFEE
#define EAT_MVMT 0xFFDF
#define EAT_MVST 0xFFDE
#define EAT_ASN1 0xFFDD

// fEA flag: the EA is needed by the file's owner program.
#define FEA_NEEDEA 0x80

// DosEnumAttribute.
#define ENUMEA_LEVEL_NO_VALUE 1
#define ENUMEA_REFTYPE_FHANDLE 0
#define ENUMEA_REFTYPE_PATH 1
#define ENUMEA_REFTYPE_MAX ENUMEA_REFTYPE_PATH

#pragma pack(push, 1)
// One full EA: name (cbName bytes and a NUL) then cbValue value bytes.
// In a list each entry starts on a 4-byte boundary at oNextEntryOffset
// from the one before; the last one has 0.
typedef struct _FEA2 {
    ULONG oNextEntryOffset;
    BYTE fEA;
    BYTE cbName;
    USHORT cbValue;
    CHAR szName[1];
} FEA2, *PFEA2;

typedef struct _FEA2LIST {
    ULONG cbList;  // bytes of the whole list, this field included
    FEA2 list[1];
} FEA2LIST, *PFEA2LIST;

// One EA name to fetch.
typedef struct _GEA2 {
    ULONG oNextEntryOffset;
    BYTE cbName;
    CHAR szName[1];
} GEA2, *PGEA2;

typedef struct _GEA2LIST {
    ULONG cbList;
    GEA2 list[1];
} GEA2LIST, *PGEA2LIST;

// A DosEnumAttribute entry: the layout of FEA2 with cbValue the value size.
typedef FEA2 DENA2;
typedef PFEA2 PDENA2;
#pragma pack(pop)
static_assert(sizeof(FEA2) == 9 && sizeof(FEA2LIST) == 13 && sizeof(GEA2) == 6 && sizeof(GEA2LIST) == 10);

// In-memory request of the EA calls: the names to fetch, the list to fill
// or write, and the offset of the entry that failed.
typedef struct _EAOP2 {
    PGEA2LIST fpGEA2List;
    PFEA2LIST fpFEA2List;
    ULONG oError;
} EAOP2, *PEAOP2;

extern "C" {
// Lists the EAs of a file (ulRefType ENUMEA_REFTYPE_PATH: pvFile is a
// name; ENUMEA_REFTYPE_FHANDLE: it points to an HFILE) from entry
// ulEntry (1 = first) as DENA2 entries; *pulCount: wanted in, given out.
// ERROR_BUFFER_OVERFLOW when not even one entry fits.
APIRET APIENTRY DosEnumAttribute(ULONG ulRefType, PVOID pvFile, ULONG ulEntry, PVOID pvBuf, ULONG cbBuf,
                                 PULONG pulCount, ULONG ulInfoLevel);
}
