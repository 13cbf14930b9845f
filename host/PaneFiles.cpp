// The file list of a directory pane: a details container of FileRecords
// (name, size, date and time in the national formats, attributes, and the
// .LONGNAME and .SUBJECT EAs) for the files of the folder that pass the
// pane's filter.
#include "host/DirPane.h"
#include "host/HostApp.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/pmcontainer.h"
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The offset is that of a text pointer in FileRecord, not of the text itself: a CFA_STRING column
// is read through the pointer. Each member named in kColumns must therefore be set in every record
// before it is inserted.
struct Column {
    const char* title;
    ULONG offset;
    ULONG align;
    ULONG width;  // 0: as wide as the widest cell
};
// Sizes, dates, times and attributes have widths of their own, so that a
// large folder is laid out without measuring every one of them.
const Column kColumns[] = {
    {"Name", offsetof(FileRecord, pszName), CFA_LEFT, 0},
    {"Size", offsetof(FileRecord, pszSize), CFA_RIGHT, 96},
    {"Date", offsetof(FileRecord, pszDate), CFA_RIGHT, 92},
    {"Time", offsetof(FileRecord, pszTime), CFA_RIGHT, 76},
    {"Attr", offsetof(FileRecord, pszAttr), CFA_LEFT, 48},
    {"Title", offsetof(FileRecord, pszLongName), CFA_LEFT, 0},
    {"Subject", offsetof(FileRecord, pszSubject), CFA_LEFT, 0},
};

// A find result copied out of the find buffer, which the next DosFindNext overwrites. Keeping
// copies lets ListFiles filter first and then allocate container records only for what is left.
struct Entry {
    std::string name;
    FDATE date;
    FTIME time;
    ULONG size, alloc, attr, eaSize;
};

// The files of a folder (every attribute, no folders) with their EA sizes.
std::vector<Entry> FilesOf(const std::string& folder) {
    // A root such as "C:\" already ends in a backslash and becomes "C:\*"; "C:\OS2" becomes
    // "C:\OS2\*". A pattern too long for a path gives an empty list.
    std::vector<Entry> out;
    std::string spec = folder + (folder.size() <= 3 ? "*" : "\\*");
    if (spec.size() >= CCHMAXPATH) return out;
    std::vector<unsigned char> buffer(128 * 1024);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 400;
    APIRET rc = DosFindFirst(spec.c_str(), &hdir, FILE_ARCHIVED | FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM, buffer.data(),
                             ULONG(buffer.size()), &count, FIL_QUERYEASIZE);
    // Ends at the first code that is not NO_ERROR, which includes the normal end of the search.
    // The caller cannot tell a failed search from an empty folder.
    while (rc == NO_ERROR) {
        // oNextEntryOffset counts from the current entry, not from the start of the buffer, and is
        // 0 in the last one.
        for (auto* f = reinterpret_cast<FILEFINDBUF4*>(buffer.data()); f;
             f = f->oNextEntryOffset ? reinterpret_cast<FILEFINDBUF4*>(reinterpret_cast<unsigned char*>(f) + f->oNextEntryOffset) : nullptr)
            out.push_back({f->achName, f->fdateLastWrite, f->ftimeLastWrite, f->cbFile, f->cbFileAlloc, f->attrFile, f->cbList});
        // The find calls return in count the number of entries found, so the limit has to be set
        // again before each call.
        count = 400;
        rc = DosFindNext(hdir, buffer.data(), ULONG(buffer.size()), &count);
    }
    // DosFindFirst replaces HDIR_CREATE with the handle it opens, so an unchanged value means
    // there is no search to close.
    if (hdir != HDIR_CREATE) DosFindClose(hdir);
    return out;
}

// Writes five bytes with the terminator. Each attribute keeps its own position, so a read-only
// archived file gives "R--A".
void AttrText(ULONG attr, char* out) {
    out[0] = (attr & FILE_READONLY) ? 'R' : '-';
    out[1] = (attr & FILE_HIDDEN) ? 'H' : '-';
    out[2] = (attr & FILE_SYSTEM) ? 'S' : '-';
    out[3] = (attr & FILE_ARCHIVED) ? 'A' : '-';
    out[4] = 0;
}

}  // namespace

void DirPane::SetUpColumns() {
    const USHORT n = sizeof kColumns / sizeof kColumns[0];
    // The container allocates the n descriptions as a chain linked by pNextFieldInfo. The loop
    // below fills them in the order of kColumns, and one message then inserts the whole chain.
    auto* first = static_cast<PFIELDINFO>(PVOIDFROMMR(WinSendMsg(files, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(n), MPVOID)));
    if (!first) return;
    PFIELDINFO f = first;
    for (const Column& c : kColumns) {
        f->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR | CFA_VCENTER | c.align;
        f->flTitle = CFA_LEFT | CFA_FITITLEREADONLY;
        f->pTitleData = const_cast<char*>(c.title);
        f->offStruct = c.offset;
        f->cxWidth = c.width;
        f = f->pNextFieldInfo;
    }
    FIELDINFOINSERT fi{sizeof fi, reinterpret_cast<PFIELDINFO>(CMA_END), TRUE, n};
    WinSendMsg(files, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fi));
    CNRINFO info{};
    info.cb = sizeof info;
    info.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    // CMA_FLWINDOWATTR names the one member to be taken from info; the zeroes in the others change
    // nothing.
    WinSendMsg(files, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
}

void DirPane::ClearFiles() {
    // The references to records go before the records do.
    data.refFileRec = data.refFirstSel = 0;
    selection.refFirst = 0;
    selection.cRecords = 0;
    for (ULONG r : fileRefs_) app_->core.TwBlockUnref(r);
    fileRefs_.clear();
    // A count of 0 removes every record, and CMA_FREE gives back its memory too, so no FileRecord
    // pointer taken earlier may be used after this.
    if (files) WinSendMsg(files, CM_REMOVERECORD, MPVOID, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    data.ulFiles = data.ulBytes = 0;
}

// Rebuilds the list from nothing: the old records go, the folder is read, names that are too long
// or filtered out are dropped, and the rest is inserted in batches. The totals are set last
// because the status text is made from them.
void DirPane::ListFiles() {
    ClearFiles();
    CoreModule& core = app_->core;
    std::vector<Entry> entries = FilesOf(folder);
    // A name the folder's path leaves no room for cannot be addressed.
    size_t room = CCHMAXPATH - 1 - folder.size() - 1;
    // One character of CCHMAXPATH is kept for the terminator and one for the backslash: with 260
    // and the six characters of "C:\OS2", names of up to 252 stay. A folder long enough to make
    // the subtraction wrap has already given an empty list in FilesOf.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name.size() > room; }),
                  entries.end());
    // These three patterns stand for all files, so DoFilter is not called for each entry.
    bool filtered = !filter.empty() && filter != "*" && filter != "*.*";
    if (filtered)
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) {
                          USHORT date;
                          // Copies the bits of the packed date into the plain 16-bit number that
                          // DoFilter takes.
                          std::memcpy(&date, &e.date, sizeof date);
                          return !core.DoFilter(filter.c_str(), e.name.c_str(), date, e.size);
                      }),
                      entries.end());
    // Summed in 64 bits, since a few large files together can pass what a ULONG holds.
    uint64_t bytes = 0;
    // The container takes at most 65535 records per allocation.
    for (size_t start = 0; start < entries.size(); start += 65535) {
        // 70000 entries make one batch of 65535 and one of 4465, so the count fits a USHORT.
        USHORT n = USHORT(std::min<size_t>(entries.size() - start, 65535));
        auto* first = static_cast<FileRecord*>(
            PVOIDFROMMR(WinSendMsg(files, CM_ALLOCRECORD, MPFROMLONG(kFileRecordExtra), MPFROMSHORT(n))));
        // Batches inserted before the failure stay in the list.
        if (!first) {
            app_->PostError("Not enough memory to list " + folder.substr(0, 200));
            break;
        }
        FileRecord* rec = first;
        for (USHORT i = 0; i < n; ++i, rec = reinterpret_cast<FileRecord*>(rec->core.preccNextRecord)) {
            const Entry& e = entries[start + i];
            std::string full = folder + (folder.size() > 3 ? "\\" : "") + e.name;
            std::snprintf(rec->szName, sizeof rec->szName, "%s", full.c_str());
            // Points at the bare name inside the full path. For "C:\OS2\CONFIG.SYS" that is 17 -
            // 10 = 7 characters in, so the path and the column share one buffer.
            rec->pszName = rec->szName + (full.size() - e.name.size());
            rec->core.pszIcon = rec->pszName;
            // The packed year counts from 1980, so 45 is 2025. The seconds below are stored in
            // steps of two, so 29 is 58.
            rec->date = CDATE{UCHAR(e.date.day), UCHAR(e.date.month), USHORT(1980 + e.date.year)};
            rec->time = CTIME{UCHAR(e.time.hours), UCHAR(e.time.minutes), UCHAR(e.time.twosecs * 2), 0};
            rec->cbFile = e.size;
            rec->cbAlloc = e.alloc;
            // Halved and then capped, because the field has only 16 bits: 200 gives 100, and
            // anything from 131070 up gives 65535.
            rec->cbEA = USHORT(std::min<ULONG>(e.eaSize / 2, 0xFFFF));
            rec->attrFile = e.attr;
            core.CommaFormat(e.size, rec->szSize, FALSE, 1);
            core.FormatFileDate(rec->szDate, e.date);
            core.FormatFileTime(rec->szTime, e.time);
            AttrText(e.attr, rec->szAttr);
            // Each EA read is a separate call by full path, so it is made only when the find
            // result reports a size of 5 or more. A failed read leaves an empty text.
            if (e.eaSize >= 5) {
                USHORT cb = sizeof rec->szLongName;
                if (!core.EAReadASCII(rec->szName, ".LONGNAME", rec->szLongName, &cb)) rec->szLongName[0] = 0;
                // cb is passed by address, so it is set again to the size of the second buffer.
                cb = sizeof rec->szSubject;
                if (!core.EAReadASCII(rec->szName, ".SUBJECT", rec->szSubject, &cb)) rec->szSubject[0] = 0;
            }
            // The column pointers lead into the record itself, so the texts live exactly as long
            // as the record does.
            rec->pszLongName = rec->szLongName;
            rec->pszSubject = rec->szSubject;
            rec->pszAttr = rec->szAttr;
            rec->pszSize = rec->szSize;
            rec->pszDate = rec->szDate;
            rec->pszTime = rec->szTime;
            bytes += e.size;
        }
        // Appends the whole chain of the batch with one message. The count must match the records
        // allocated above.
        RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), nullptr, TRUE, CMA_TOP, n};
        WinSendMsg(files, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&ri));
    }
    data.ulFiles = ULONG(std::min<size_t>(entries.size(), 0xFFFFFFFF));
    // A total past the range of a ULONG stays at the largest value instead of wrapping round to a
    // small one.
    data.ulBytes = ULONG(std::min<uint64_t>(bytes, 0xFFFFFFFFull));
    WinSetWindowText(status, FilesSummary().c_str());
}

// Reads the totals in data, so it gives the right text only once ListFiles has set them.
std::string DirPane::FilesSummary() {
    char bytes[16] = {};
    app_->core.CommaFormat(data.ulBytes, bytes, TRUE, 1);
    char text[160];
    std::snprintf(text, sizeof text, "%lu files - %s bytes", (unsigned long)data.ulFiles, bytes);
    std::string out = text;
    if (!filter.empty()) out += "   Filter: " + filter;
    return out;
}

// Reads one file's standard information again and redraws its row. A null record or a failed query
// leaves everything as it was. The EA size, the two EA texts and the pane's totals are not renewed
// here.
void DirPane::RefreshRecord(FileRecord* rec) {
    FILESTATUS3 st{};
    if (!rec || DosQueryPathInfo(rec->szName, FIL_STANDARD, &st, sizeof st) != NO_ERROR) return;
    rec->cbFile = st.cbFile;
    rec->cbAlloc = st.cbFileAlloc;
    rec->attrFile = st.attrFile;
    rec->date = CDATE{UCHAR(st.fdateLastWrite.day), UCHAR(st.fdateLastWrite.month), USHORT(1980 + st.fdateLastWrite.year)};
    rec->time = CTIME{UCHAR(st.ftimeLastWrite.hours), UCHAR(st.ftimeLastWrite.minutes), UCHAR(st.ftimeLastWrite.twosecs * 2), 0};
    app_->core.CommaFormat(st.cbFile, rec->szSize, FALSE, 1);
    app_->core.FormatFileDate(rec->szDate, st.fdateLastWrite);
    app_->core.FormatFileTime(rec->szTime, st.ftimeLastWrite);
    AttrText(st.attrFile, rec->szAttr);
    // The message takes an array of record pointers, even for a single record.
    PRECORDCORE one[1] = {reinterpret_cast<PRECORDCORE>(rec)};
    WinSendMsg(files, CM_INVALIDATERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_TEXTCHANGED));
}
