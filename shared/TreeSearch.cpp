// SearchTree, GetRecord and GetFileRecord: a record of a tree or file
// container found by path or name with the container's prefix search, and
// GetSelectedRecords, the selected records of a pane's file container.
#include "shared/Globals.h"
#include "shared/TextUtil.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include "tarncore/TreeRecord.h"
#include <strings.h>

namespace tw {
namespace {

// The mutex that serialises tree searches, held for the life of the scope
// when it could be taken in time.
class TreeSearchLock {
public:
    TreeSearchLock() {
        AppData* app = App();
        mutex_ = app ? app->hmtxTreeSearch : 0;
        taken_ = mutex_ && DosRequestMutexSem(mutex_, 5000) == NO_ERROR;
    }
    ~TreeSearchLock() {
        if (taken_) DosReleaseMutexSem(mutex_);
    }
    TreeSearchLock(const TreeSearchLock&) = delete;
    TreeSearchLock& operator=(const TreeSearchLock&) = delete;
    // No mutex at all lets the search go on; one that stayed busy does not.
    bool Usable() const { return taken_ || !mutex_; }

private:
    HMTX mutex_ = 0;
    bool taken_ = false;
};

// Searches from CMA_FIRST and then from each hit until accept() takes one.
template <class Accept> PRECORDCORE Search(HWND cnr, const char* text, ULONG view, Accept accept) {
    SEARCHSTRING ss{sizeof(SEARCHSTRING), const_cast<PSZ>(text), TRUE, FALSE, view};
    MPARAM from = MPFROMSHORT(CMA_FIRST);
    for (;;) {
        auto* rec = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(cnr, CM_SEARCHSTRING, MPFROMP(&ss), from)));
        if (!rec || rec == reinterpret_cast<PRECORDCORE>(-1)) return nullptr;
        if (accept(rec)) return rec;
        from = MPFROMP(rec);
    }
}

// The view to search in by the container's window attributes.
ULONG SearchView(HWND cnr) {
    CNRINFO info{};
    WinSendMsg(cnr, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMSHORT(sizeof info));
    if (info.flWindowAttr & (CV_DETAIL | CV_ICON)) return (info.flWindowAttr & CV_DETAIL) ? CV_DETAIL : CV_ICON;
    return (info.flWindowAttr & CV_NAME) ? CV_NAME : CV_TEXT;
}

FileRecord* FindByName(HWND cnr, const char* name) {
    if (!cnr || !name || !*name) return nullptr;
    auto* rec = Search(cnr, name, SearchView(cnr), [&](PRECORDCORE r) {
        auto* f = reinterpret_cast<FileRecord*>(r);
        return f->pszName && strcasecmp(f->pszName, name) == 0;
    });
    return reinterpret_cast<FileRecord*>(rec);
}

}  // namespace
}  // namespace tw

using namespace tw;

extern "C" TreeRecord* APIENTRY SearchTree(HWND hwndTree, PCSZ pszPath) {
    TreeSearchLock lock;
    if (!lock.Usable() || !hwndTree || !pszPath) return nullptr;
    size_t len = std::strlen(pszPath);
    const char* last = std::strrchr(pszPath, '\\');
    if (len < 3 || pszPath[1] != ':' || !last) return nullptr;
    std::string text = len == 3 ? std::string(pszPath) : std::string(last + 1);
    if (text.empty()) return nullptr;
    auto* rec = Search(hwndTree, text.c_str(), CV_TREE, [&](PRECORDCORE r) {
        return strcasecmp(reinterpret_cast<TreeRecord*>(r)->szPath, pszPath) == 0;
    });
    return reinterpret_cast<TreeRecord*>(rec);
}

extern "C" FileRecord* APIENTRY GetRecord(HWND hwndCnr, PCSZ pszName) { return FindByName(hwndCnr, pszName); }

extern "C" FileRecord* APIENTRY GetFileRecord(HWND hwndCnr, PCSZ pszPath) {
    if (!pszPath) return nullptr;
    const char* last = std::strrchr(pszPath, '\\');
    const char* name = last && last[1] ? last + 1 : pszPath;
    return FindByName(hwndCnr, name);
}

extern "C" FileRecord* APIENTRY GetSelectedRecords(DirWndData* pdwd) {
    SelectionList* list = pdwd ? TwDeref<SelectionList>(pdwd->refSelList) : nullptr;
    if (!list) return nullptr;
    list->cRecords = 0;
    FileRecord* first = nullptr;
    FileRecord* prev = nullptr;
    MPARAM from = MPFROMSHORT(CMA_FIRST);
    for (;;) {
        auto* rec = static_cast<FileRecord*>(
            PVOIDFROMMR(WinSendMsg(pdwd->hwndFiles, CM_QUERYRECORDEMPHASIS, from, MPFROMSHORT(CRA_SELECTED))));
        if (!rec || rec == reinterpret_cast<FileRecord*>(-1)) break;
        if (prev) prev->core.preccNextRecord = &rec->core;
        else first = rec;
        prev = rec;
        ++list->cRecords;
        from = MPFROMP(rec);
    }
    if (prev) prev->core.preccNextRecord = nullptr;
    pdwd->refFirstSel = first ? TwBlockRef(first) : 0;
    list->refFirst = pdwd->refFirstSel;
    return first;
}
