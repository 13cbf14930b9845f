// DosOpen, DosRead, DosWrite and DosClose over the shared handle table.
// Names with a registered device prefix go to that device's opener; all
// other names go to the disk opener, which the file part registers under "".
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/internal/DiskOpen.h"
#include "os2/internal/FileObject.h"

extern "C" {

APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
                        ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
    if (!pszFileName || !phf) return ERROR_INVALID_PARAMETER;
    ULONG action = 0;
    auto opener = os2::FindDeviceOpener(pszFileName);
    if (!opener) return ERROR_PATH_NOT_FOUND;
    // The disk opener takes the size, attributes and EAs of a new file from here.
    os2::DiskOpenArgsScope diskArgs(cbFile, ulAttribute, peaop2);
    APIRET rc = opener(pszFileName, fsOpenFlags, fsOpenMode, phf, &action);
    if (pulAction) *pulAction = action;
    return rc;
}

APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
    auto file = os2::FindFileObject(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    if (!pcbActual || (!pBuffer && cbRead)) return ERROR_INVALID_PARAMETER;
    return file->Read(pBuffer, cbRead, pcbActual);
}

APIRET APIENTRY DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
    auto file = os2::FindFileObject(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    if (!pcbActual || (!pBuffer && cbWrite)) return ERROR_INVALID_PARAMETER;
    return file->Write(pBuffer, cbWrite, pcbActual);
}

APIRET APIENTRY DosClose(HFILE hFile) {
    auto file = os2::RemoveFileObject(hFile);
    if (!file) return ERROR_INVALID_HANDLE;
    // Other holders of the object (a reader in another thread) keep it alive
    // until they return; Close runs now so that the name is free again.
    return file->Close();
}

}
