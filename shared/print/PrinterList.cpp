/*
 * Builds a list of the system's print queues and answers questions about the entries: an
 * information device context, the job properties and the queue name. PrnCreatePrinterList comes
 * first and copies every text it keeps to the heap, as the spooler's buffer lasts only for that
 * call. The other calls check the count and the index before they touch an entry, and
 * PrnDestroyPrinterList frees the copies. Job properties changed through the list stay in the
 * entry's driver data, which the information context is opened with.
 */
#include "tarncore/PrinterList.h"
#include "shared/print/PrintDialogData.h"
#include "shared/Globals.h"
#include "os2/errors.h"
#include "tarncore/tarncore.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Log(const std::string& text) { LogOpsMsg(text.c_str()); }

// Uses malloc because FreeEntries releases the texts with free. Null comes back for null text as
// well as for lack of memory, so callers test the source first.
PSZ Copy(PCSZ text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<PSZ>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

// The number of entries is passed in because a list that fails halfway still has a count of 0.
// Fields not yet filled are null, which free accepts.
void FreeEntries(PRNLIST* list, LONG n) {
    for (LONG i = 0; i < n; ++i) {
        PRNLISTENTRY& e = list->entries[i];
        for (PSZ text : {e.queueName, e.comment, e.description, e.driverName, e.printers, e.driverData}) std::free(text);
    }
    std::free(list->entries);
    list->entries = nullptr;
    list->count = 0;
}

template <size_t N> void CopyInto(CHAR (&field)[N], PCSZ text) { std::snprintf(field, N, "%s", text ? text : ""); }

}  // namespace

extern "C" ULONG APIENTRY PrnCreatePrinterList(PPRNLIST list) {
    if (!list) return 0;
    // Every early return leaves a list that counts as empty. An earlier list must be destroyed
    // before this call, since its entries pointer is overwritten below.
    list->count = 0;
    ULONG returned = 0, total = 0, needed = 0;
    // The first call has no buffer and asks only for the size, so "more data" and "buffer too
    // small" are expected answers here, not failures.
    SPLERR rc = SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr);
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall) {
        Log("Failed to enumerate printers. rc = " + std::to_string(rc));
        return 0;
    }
    if (total == 0 || needed == 0) {
        if (rc == NO_ERROR) Log("Failed to enumerate the printer list.");
        return 0;
    }
    std::vector<char> block(needed, 0);
    // Here any error ends the build, also "more data" when a queue was added between the two
    // calls: no partial list is shown.
    if ((rc = SplEnumQueue(nullptr, 3, block.data(), needed, &returned, &total, &needed, nullptr)) != NO_ERROR) {
        Log("Failed to create a printer list. rc = " + std::to_string(rc));
        return 0;
    }
    // The extra entry keeps the allocation above zero bytes, and calloc's null pointers let
    // FreeEntries run on a half-filled list.
    list->entries = static_cast<PPRNLISTENTRY>(std::calloc(std::max<ULONG>(total, returned) + 1, sizeof(PRNLISTENTRY)));
    if (!list->entries) {
        Log("Failed to enumerate the printer list.");
        return 0;
    }
    auto* q = reinterpret_cast<PRQINFO3*>(block.data());
    for (ULONG i = 0; i < returned; ++i) {
        PRNLISTENTRY& e = list->entries[i];
        bool ok = true;
        if (q[i].pszName && *q[i].pszName) ok &= (e.queueName = Copy(q[i].pszName)) != nullptr;
        // The comment doubles as the description, and a queue without one is described by its
        // name. Failing to copy the comment or printers field alone does not end the build; the
        // other copies must succeed.
        if (q[i].pszComment && *q[i].pszComment) {
            e.comment = Copy(q[i].pszComment);
            ok &= (e.description = Copy(q[i].pszComment)) != nullptr;
        } else if (q[i].pszName && *q[i].pszName) {
            ok &= (e.description = Copy(q[i].pszName)) != nullptr;
        }
        if (q[i].pszDriverName && *q[i].pszDriverName) ok &= (e.driverName = Copy(q[i].pszDriverName)) != nullptr;
        if (q[i].pszPrinters && *q[i].pszPrinters) e.printers = Copy(q[i].pszPrinters);
        // Driver data is binary and carries its own length in cb, so it is copied by length and
        // not as text. Data shorter than the fixed part is ignored and the pointer stays null.
        if (q[i].pDriverData && q[i].pDriverData->cb >= DRIVDATA_FIXED) {
            const ULONG cb = q[i].pDriverData->cb;
            if ((e.driverData = static_cast<PSZ>(std::malloc(cb + 1)))) {
                std::memcpy(e.driverData, q[i].pDriverData, cb);
                e.driverData[cb] = 0;
            } else {
                ok = false;
            }
        }
        if (!ok) {
            // The entry being filled is included: a failure at i = 2 frees entries 0 to 2.
            FreeEntries(list, LONG(i) + 1);
            Log("Failed to enumerate the printer list.");
            return 0;
        }
    }
    // The queue to print to: the stored printer once the print dialog has
    // chosen one, else the application default (the last that qualifies;
    // nothing is cleared first).
    const bool initialised = tarncore::print::DialogMemory().listInitialised;
    // The stored printer is looked up by description, and the last match wins when two queues
    // share one.
    if (initialised && list->description[0])
        for (ULONG i = 0; i < returned; ++i)
            if (list->entries[i].description && std::strcmp(list->entries[i].description, list->description) == 0 &&
                list->entries[i].queueName)
                CopyInto(list->queueName, list->entries[i].queueName);
    if (!initialised || !list->queueName[0])
        for (ULONG i = 0; i < returned; ++i)
            if ((q[i].fsType & PRQ3_TYPE_APPDEFAULT) && list->entries[i].queueName)
                CopyInto(list->queueName, list->entries[i].queueName);
    // Set last, so the other functions accept the list only when its entries are complete.
    list->count = LONG(returned);
    return 1;
}

extern "C" ULONG APIENTRY PrnDestroyPrinterList(PPRNLIST list) {
    if (!list || !list->entries || list->count == 0) return 0;
    FreeEntries(list, list->count);
    return 1;
}

extern "C" HDC APIENTRY PrnOpenInfoDC(PPRNLIST list, PCSZ dataType) {
    if (!list || list->count == 0 || list->selected < 0 || list->selected >= list->count) {
        char text[128];
        std::snprintf(text, sizeof text, "PrnOpenInfoDC parameter error:  prn-%lX   #Printers-%d   Selected ndx-%d",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list)), list ? int(list->count) : 0,
                      list ? int(list->selected) : 0);
        Log(text);
        return 0;
    }
    PRNLISTENTRY& e = list->entries[list->selected];
    std::memset(&list->devOpen, 0, sizeof list->devOpen);
    ULONG needed = 0;
    // The device is asked for by the entry's printers text; the queue name stands in when there is
    // none.
    SPLERR rc = SplQueryDevice(nullptr, e.printers ? e.printers : e.queueName, 3, nullptr, 0, &needed);
    if (rc != NO_ERROR && rc != ERROR_MORE_DATA && rc != NERR_BufTooSmall) {
        Log("SplQueryDevice error:  [rc = " + std::to_string(rc) + "]  " + GetOS2Error(rc));
        return 0;
    }
    // The buffer holds at least one whole zeroed record, so the address read below is null and
    // falls back to LPT1 if nothing was written.
    std::vector<char> block(std::max<ULONG>(needed, sizeof(PRDINFO3)), 0);
    if ((rc = SplQueryDevice(nullptr, e.printers ? e.printers : e.queueName, 3, block.data(), ULONG(block.size()), &needed)) !=
        NO_ERROR) {
        Log("SplQueryDevice error:  [rc = " + std::to_string(rc) + "]  " + GetOS2Error(rc));
        return 0;
    }
    auto* device = reinterpret_cast<PRDINFO3*>(block.data());
    std::string address = device->pszLogAddr && *device->pszLogAddr ? device->pszLogAddr : "LPT1";
    std::string driver = e.driverName ? e.driverName : "";
    // The part after the dot names the device: "PSCRIPT.Model A" becomes "PSCRIPT". A dot in first
    // place is left alone.
    if (size_t dot = driver.find('.'); dot != std::string::npos && dot > 0) driver.resize(dot);
    std::string type = dataType ? dataType : "PM_Q_STD";
    list->devOpen.pszLogAddress = address.data();
    list->devOpen.pszDriverName = driver.data();
    list->devOpen.pdriv = e.driverData;
    list->devOpen.pszDataType = type.data();
    HDC hdc = DevOpenDC(0, OD_INFO, "*", 9, reinterpret_cast<PDEVOPENDATA>(&list->devOpen), NULLHANDLE);
    // The texts lived only for the call.
    list->devOpen.pszLogAddress = list->devOpen.pszDriverName = list->devOpen.pszDataType = nullptr;
    // Callers need test only for 0, whichever way the open failed.
    return hdc == DEV_ERROR ? 0 : hdc;
}

extern "C" BOOL APIENTRY PrnQueryJobProperties(PPRNLIST list, ULONG index, BOOL fPost) {
    if (!list || list->count == 0 || index >= ULONG(list->count)) return FALSE;
    PRNLISTENTRY& e = list->entries[index];
    std::string driver = e.driverName ? e.driverName : "", device;
    if (size_t dot = driver.find('.'); dot != std::string::npos && dot > 0) {
        device = driver.substr(dot + 1);
        driver.resize(dot);
    }
    // This cuts the entry's own text, so PrnOpenInfoDC also asks for the first printer alone
    // afterwards.
    if (e.printers)
        if (char* comma = std::strchr(e.printers, ',')) *comma = 0;  // from now on the first printer only
    if (!e.driverData) return FALSE;
    // The driver works directly in the entry's driver data, so changed properties need no copying
    // back and go with the next PrnOpenInfoDC.
    return DevPostDeviceModes(0, reinterpret_cast<PDRIVDATA>(e.driverData), driver.c_str(), device.c_str(), e.printers,
                              fPost ? DPDM_POSTJOBPROP : DPDM_QUERYJOBPROP) == DEV_OK;
}

// The text still belongs to the list and must not be freed by the caller; it ends with
// PrnDestroyPrinterList. It is null for a queue without a name.
extern "C" PSZ APIENTRY PrnQueryPrinterName(PPRNLIST list) {
    if (!list || list->count == 0 || list->selected < 0 || list->selected >= list->count) return nullptr;
    return list->entries[list->selected].queueName;
}
