// The tree of a directory pane: a root per drive of the drive table (FTP
// drives too) and the folders of a branch, read when the branch is first
// opened. A branch not read yet holds a stand-in child so that it shows it
// can open.
#include "host/DirPane.h"
#include "host/HostApp.h"
#include "os2/dosfiles.h"
#include "os2/errors.h"
#include "os2/pmcontainer.h"
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// CM_QUERYRECORD gives null when there is no such record and -1 on an error. Both come back as
// null, so that the loops over children end in either case.
TreeRecord* Related(HWND tree, TreeRecord* rec, USHORT how) {
    auto* r = static_cast<TreeRecord*>(PVOIDFROMMR(WinSendMsg(tree, CM_QUERYRECORD, MPFROMP(rec), MPFROM2SHORT(how, CMA_ITEMORDER))));
    return r == reinterpret_cast<TreeRecord*>(-1) ? nullptr : r;
}

// The subfolders of a folder, sorted as the find calls give them.
std::vector<std::string> Subfolders(const std::string& path) {
    std::vector<std::string> names;
    std::string spec = path + (path.size() <= 3 ? "*" : "\\*");
    if (spec.size() >= CCHMAXPATH) return names;
    std::vector<unsigned char> buffer(64 * 1024);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 500;
    // The plain attribute bits only allow hidden, system and other entries to be found as well.
    // MUST_HAVE_DIRECTORY is what keeps ordinary files out of the result.
    APIRET rc = DosFindFirst(spec.c_str(), &hdir, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM | FILE_READONLY | FILE_ARCHIVED | MUST_HAVE_DIRECTORY,
                             buffer.data(), ULONG(buffer.size()), &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
        // The entries "." and ".." are left out; with them a folder would appear as a child of
        // itself.
        for (auto* f = reinterpret_cast<FILEFINDBUF3*>(buffer.data()); f;
             f = f->oNextEntryOffset ? reinterpret_cast<FILEFINDBUF3*>(reinterpret_cast<unsigned char*>(f) + f->oNextEntryOffset) : nullptr)
            if (std::strcmp(f->achName, ".") && std::strcmp(f->achName, "..")) names.push_back(f->achName);
        count = 500;
        rc = DosFindNext(hdir, buffer.data(), ULONG(buffer.size()), &count);
    }
    if (hdir != HDIR_CREATE) DosFindClose(hdir);
    return names;
}

}  // namespace

// Allocates and fills a record but does not show it: the caller has to insert it. Returns null
// when the container has no memory for it.
TreeRecord* DirPane::NewTreeRecord(TreeRecord* parent, const std::string& path, const std::string& text, ULONG drive,
                                   bool placeholder) {
    auto* rec = static_cast<TreeRecord*>(PVOIDFROMMR(WinSendMsg(tree, CM_ALLOCRECORD, MPFROMLONG(kTreeRecordExtra), MPFROMSHORT(1))));
    if (!rec) return nullptr;
    std::snprintf(rec->szPath, sizeof rec->szPath, "%s", path.c_str());
    std::snprintf(rec->szText, sizeof rec->szText, "%s", text.c_str());
    rec->parent = parent;
    rec->ulDrive = drive;
    rec->fPlaceholder = placeholder;
    // The shown text is the record's own buffer, so it needs no storage apart from the record.
    rec->core.pszIcon = rec->szText;
    return rec;
}

void DirPane::InsertTree(TreeRecord* rec, TreeRecord* parent) {
    RECORDINSERT ri{sizeof ri, reinterpret_cast<PRECORDCORE>(CMA_END), reinterpret_cast<PRECORDCORE>(parent), TRUE, CMA_TOP, 1};
    WinSendMsg(tree, CM_INSERTRECORD, MPFROMP(rec), MPFROMP(&ri));
    if (rec->fPlaceholder) return;
    // Every folder starts with a stand-in child until its branch is read.
    if (TreeRecord* stand = NewTreeRecord(rec, rec->szPath, "", rec->ulDrive, true)) {
        RECORDINSERT below{sizeof below, reinterpret_cast<PRECORDCORE>(CMA_END), reinterpret_cast<PRECORDCORE>(rec), TRUE, CMA_TOP, 1};
        WinSendMsg(tree, CM_INSERTRECORD, MPFROMP(stand), MPFROMP(&below));
    }
}

// Adds a root for each drive letter the system reports and sets up that drive's DriveInfo. A drive
// whose file system cannot be queried still gets its root, with the plain path as text.
void DirPane::FillDrives() {
    ULONG current = 0, map = 0;
    DosQueryCurrentDisk(&current, &map);
    AppData* appData = app_->blocks.app.get();
    for (ULONG d = 1; d <= 26; ++d) {
        // Bit 0 stands for A:, so drive 3 is tested with bit 2 and gets the letter C.
        if (!(map & (1u << (d - 1)))) continue;
        std::string root = std::string(1, char('A' + d - 1)) + ":\\";
        // The file system's name, shown beside a drive that is not the local one.
        unsigned char fsq[512] = {};
        ULONG cb = sizeof fsq;
        std::string device = root.substr(0, 2);
        std::string fsName;
        if (DosQueryFSAttach(device.c_str(), 0, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(fsq), &cb) == NO_ERROR) {
            auto* q = reinterpret_cast<PFSQBUFFER2>(fsq);
            // The file system's name follows the device name and its terminator in the same
            // buffer. For "C:" cbName is 2, so it starts at szName + 3.
            fsName = reinterpret_cast<const char*>(q->szName + q->cbName + 1);
        }
        if (!fsName.empty()) std::snprintf(appData->aszFileSys[d], sizeof appData->aszFileSys[d], "%s", fsName.c_str());
        std::string text = fsName == "FTP" ? root + " [FTP]" : root;
        TreeRecord* rec = NewTreeRecord(nullptr, root, text, d, false);
        if (!rec) continue;
        InsertTree(rec, nullptr);
        DriveInfo& info = drives[d];
        // The drive keeps a block reference instead of the record's address; RootOf turns it back
        // into a pointer.
        info.refRootRecord = app_->core.TwBlockRef(rec);
        refs_.push_back(info.refRootRecord);
        std::snprintf(info.szCurPath, sizeof info.szCurPath, "%s", root.c_str());
        FSALLOCATE alloc{};
        // Sectors per unit times bytes per sector, for example 8 * 512 = 4096.
        if (DosQueryFSInfo(d, FSIL_ALLOC, &alloc, sizeof alloc) == NO_ERROR) info.ulAllocUnit = alloc.cSectorUnit * alloc.cbSector;
    }
}

// The range is tested before drives is indexed; any number outside 1 to 26 gives null.
TreeRecord* DirPane::RootOf(ULONG drive) {
    return drive >= 1 && drive <= 26 ? static_cast<TreeRecord*>(app_->core.TwBlockPtr(drives[drive].refRootRecord)) : nullptr;
}

TreeRecord* DirPane::ReadBranch(TreeRecord* rec) {
    if (!rec || rec->fPlaceholder || rec->fRead) return rec;
    // Set before the container is changed, so a nested call for the same record returns at once
    // and the folders are not inserted twice. It also means that a read which found nothing is not
    // repeated.
    rec->fRead = 1;
    for (TreeRecord* child = Related(tree, rec, CMA_FIRSTCHILD); child;) {
        // The next record is fetched first, because CMA_FREE below gives back the memory of child.
        TreeRecord* next = Related(tree, child, CMA_NEXT);
        if (child->fPlaceholder) {
            PRECORDCORE one[1] = {reinterpret_cast<PRECORDCORE>(child)};
            WinSendMsg(tree, CM_REMOVERECORD, MPFROMP(one), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
        }
        child = next;
    }
    for (const std::string& name : Subfolders(rec->szPath)) {
        std::string path = std::string(rec->szPath) + (std::strlen(rec->szPath) > 3 ? "\\" : "") + name;
        // A folder whose path and terminator do not fit CCHMAXPATH is left out of the tree.
        if (path.size() >= CCHMAXPATH) continue;
        if (TreeRecord* child = NewTreeRecord(rec, path, name, rec->ulDrive, false)) InsertTree(child, rec);
    }
    DriveInfo& info = drives[rec->ulDrive];
    info.ulDirs = 0;  // the count of the drive's tree changed
    return rec;
}

// An exact match wins over one that differs only in case: with children "Docs" and "docs", "docs"
// finds the second and "DOCS" the first. Only records already in the tree are searched, so the
// branch has to be read beforehand.
TreeRecord* DirPane::ChildNamed(TreeRecord* parent, const std::string& name) {
    TreeRecord* folded = nullptr;
    for (TreeRecord* child = Related(tree, parent, CMA_FIRSTCHILD); child; child = Related(tree, child, CMA_NEXT)) {
        if (child->fPlaceholder) continue;
        if (name == child->szText) return child;
        if (!folded && strcasecmp(name.c_str(), child->szText) == 0) folded = child;
    }
    return folded;
}

// Enters the record's path and drive in the blocks before the core calls, which are handed those
// blocks.
void DirPane::SelectInTree(TreeRecord* rec) {
    if (!rec) return;
    // A drive number above 26 uses slot 0, so the index stays inside the table.
    ULONG d = rec->ulDrive <= 26 ? rec->ulDrive : 0;
    DriveInfo* info = &drives[d];
    std::snprintf(info->szCurPath, sizeof info->szCurPath, "%s", rec->szPath);
    std::snprintf(data.szCurPath, sizeof data.szCurPath, "%s", rec->szPath);
    std::snprintf(data.szPathText, sizeof data.szPathText, "%s", rec->szPath);
    data.ulDrive = d;
    app_->core.SelectTreeRecord(&data, info, rec);
    // Counted before UpdateDirData, so that call gets the new figure in info.
    info->ulDirs = app_->core.CountDirs(&data, info);
    app_->core.UpdateDirData(&data, info);
}
