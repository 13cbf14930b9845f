/*
 * One thread takes request records from the "FTP" channel, runs them against maps in memory and
 * hands each back with its return code. The constructor registers on the channel before it starts
 * that thread, and the destructor shuts the channel down so that the waiting thread returns and
 * can be joined. Requests are handled with mutex_ held, and the functions the tests call take the
 * same mutex. An open file works on its own copy of the content, which WriteBack puts into the
 * tree at a commit or a close; until then the tree shows the old state.
 */
#include "tests/os2/fsd/MemoryDaemon.h"

#include "os2/dosfsctl.h"
#include "os2/errors.h"
#include "os2/internal/FsCtlChannel.h"

#include <algorithm>
#include <unistd.h>

namespace fsdtest {

using os2::fsd::RequestRecord;
namespace rec = os2::fsd::rec;
using namespace os2::fsd;

namespace {

constexpr uint16_t kDirAttribute = 0x10;
// DOS packs a date as years since 1980, month and day, so 45 means 2025 and the value is 0x5ACF.
const uint16_t kDate = uint16_t((45 << 9) | (6 << 5) | 15);  // 2025-06-15
// Hours start at bit 11 and minutes at bit 5; the low five bits, seconds in steps of two, stay 0.
const uint16_t kTime = uint16_t((12 << 11) | (30 << 5));      // 12:30:00

// Fills the 22 bytes of a level 1 entry: three date and time pairs, the size twice, then the
// attribute. The caller provides room for all 22.
void PutInfo(uint8_t* p, bool isDir, uint32_t size) {
    // i runs 0, 2, 4, so the pairs land at offsets 0, 4 and 8, low byte first.
    for (int i = 0; i < 6; i += 2) {
        p[2 * i] = uint8_t(kDate), p[2 * i + 1] = uint8_t(kDate >> 8);
        p[2 * i + 2] = uint8_t(kTime), p[2 * i + 3] = uint8_t(kTime >> 8);
    }
    // File size and allocated size get the same value, low byte first: 70000 (0x11170) becomes 70
    // 11 01 00.
    for (int i = 0; i < 4; ++i) p[12 + i] = p[16 + i] = uint8_t(size >> (8 * i));
    p[20] = isDir ? kDirAttribute : 0;
    p[21] = 0;
}

// "/a/b" gives "/a", "/a" gives "/", and the root is its own parent.
std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The process id goes out as the second half of a file's sffsd, and FileRequest refuses a record
// that does not bring it back.
uint32_t Pid() { return uint32_t(getpid()); }

}  // namespace

// "X:\a\" loses the drive, becomes "/a/" and then "/a". The root keeps its slash because of the
// length check, and a bare "X:" turns into "/".
std::string RemotePathOf(const std::string& requestPath) {
    std::string path = requestPath.size() >= 2 && requestPath[1] == ':' ? requestPath.substr(2) : requestPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.empty() ? "/" : path;
}

MemoryDaemon::MemoryDaemon() {
    // The root has to exist first: opens and new directories look up their parent in the tree.
    tree_["/"] = Node{true, ""};
    auto& channel = os2::FsCtlChannel::ForRoute("FTP");
    // The route outlives a single daemon, so what an earlier test left in it is cleared before
    // registering.
    channel.Reset();
    ULONG pid = 0xFFFF;
    uint8_t area[10] = {};
    DosFSCtl(area, sizeof area, nullptr, &pid, sizeof pid, nullptr, FSCTL_FTP_REGISTER, "FTP", HFILE(-1), FSCTL_FSDNAME);
    // Started last, when the tree is set up and the channel is registered.
    thread_ = std::thread([this] { Serve(); });
}

MemoryDaemon::~MemoryDaemon() {
    // Shutting down makes the pending FSCTL_FTP_GETREQUEST fail, which ends Serve. Without it the
    // join would wait forever; the reset has to come after the thread is gone.
    os2::FsCtlChannel::ForRoute("FTP").ShutDown();
    thread_.join();
    os2::FsCtlChannel::ForRoute("FTP").Reset();
}

void MemoryDaemon::Serve() {
    std::vector<uint8_t> record(kRecordSize), data(kDataBufferSize);
    for (;;) {
        // Both buffers are used again for the next request, so nothing of the previous one may
        // remain in them.
        std::fill(record.begin(), record.end(), 0);
        std::fill(data.begin(), data.end(), 0);
        FSREQUESTPAIR pair{record.data(), data.data()};
        if (DosFSCtl(nullptr, 0, nullptr, &pair, sizeof pair, nullptr, FSCTL_FTP_GETREQUEST, "FTP", HFILE(-1),
                     FSCTL_FSDNAME) != NO_ERROR)
            return;
        RequestRecord r(record.data());
        uint16_t rc;
        {
            // The lock covers the handling but not the wait for a request, so a test can look at
            // the tree while the daemon is idle.
            std::lock_guard lock(mutex_);
            uint8_t function = r.Function();
            // Counted before it is handled, so a refused request counts too. Codes from 32 up have
            // no slot.
            if (function < 32) ++counts_[function];
            rc = Handle(r, data.data());
        }
        r.SetReturnCode(rc);
        // The answer must be in record before the request is reported done, because pair points at
        // that buffer.
        std::copy(r.data(), r.data() + kRecordSize, record.begin());
        DosFSCtl(nullptr, 0, nullptr, &pair, sizeof pair, nullptr, FSCTL_FTP_REQUESTDONE, "FTP", HFILE(-1),
                 FSCTL_FSDNAME);
    }
}

uint16_t MemoryDaemon::Handle(RequestRecord& r, uint8_t* data) {
    switch (r.Function()) {
    case FS_ATTACH: return Attach(r, data);
    case FS_FSINFO: return FsInfo(r, data);
    case FS_PATHINFO: return PathInfo(r, data);
    case FS_OPEN: return OpenFile(r);
    case FS_READ:
    case FS_WRITE:
    case FS_CHGFILEPTR:
    case FS_NEWSIZE:
    case FS_COMMIT:
    case FS_CLOSE:
    case FS_FILEINFO: return FileRequest(r, data);
    case FS_FINDFIRST: return FindFirst(r, data);
    case FS_FINDNEXT:
        // FindFirst shares this function, so each caller passes the offsets of the size and count
        // fields in its own record.
        return FindNext(r, data, r.U32(rec::FindNext::Fsfsd), rec::FindNext::DataSize, rec::FindNext::Entries);
    // Closing an unknown search is not an error.
    case FS_FINDCLOSE: searches_.erase(r.U32(rec::FindClose::Fsfsd)); return 0;
    case FS_DELETE:
    case FS_MKDIR:
    case FS_RMDIR:
    case FS_MOVE:
    case FS_COPY: return Change(r);
    default: return ERROR_NOT_SUPPORTED;
    }
}

uint16_t MemoryDaemon::Attach(RequestRecord& r, uint8_t*) {
    namespace f = rec::Attach;
    // Another flag is answered with 0 and leaves the record as it is.
    if (r.U16(f::Flag) == 0) {
        r.SetU32(f::Vpfsd, 77), r.SetU32(f::Vpfsd + 4, Pid());
        r.SetU32(f::Cdfsd, 77), r.SetU32(f::Cdfsd + 4, Pid());
    }
    return 0;
}

uint16_t MemoryDaemon::FsInfo(RequestRecord& r, uint8_t* data) {
    if (r.U16(rec::FsInfo::Level) == 1) {
        // The sector size at offset 16 is stored low byte first: 0 and 2 make 0x0200, or 512.
        std::fill(data, data + 18, 0);
        data[4] = 1;    // one sector per unit
        data[16] = 0;   // 512 bytes per sector
        data[17] = 2;
        return 0;       // no size set: 0 units
    }
    // Each level other than 1 gets the label: its length at 4, the text from 5. The 17 cleared
    // bytes leave room for 11 characters and a closing zero.
    std::fill(data, data + 17, 0);
    data[4] = uint8_t(label_.size());
    std::copy(label_.begin(), label_.end(), data + 5);
    return 0;
}

uint16_t MemoryDaemon::PathInfo(RequestRecord& r, uint8_t* data) {
    if (r.U16(rec::PathInfo::Level) != 1) return ERROR_INVALID_LEVEL;  // level 1 only: the front end falls back
    auto it = tree_.find(RemotePathOf(r.Text(rec::PathInfo::Path)));
    if (it == tree_.end()) return ERROR_FILE_NOT_FOUND;
    // The size comes from the tree, so changes in a file that is still open do not show here;
    // FS_FILEINFO gives the open copy's size.
    PutInfo(data, it->second.isDir, uint32_t(it->second.content.size()));
    return 0;
}

uint16_t MemoryDaemon::OpenFile(RequestRecord& r) {
    namespace f = rec::Open;
    std::string path = RemotePathOf(r.Text(f::Path));
    // The low four bits say what to do with an existing file (0 fail, 1 open, 2 replace), the next
    // four whether a missing one is created.
    uint16_t flag = r.U16(f::Flag);
    auto parent = tree_.find(Parent(path));
    if (parent == tree_.end() || !parent->second.isDir) return ERROR_PATH_NOT_FOUND;
    auto it = tree_.find(path);
    Open file;
    file.path = path;
    // The low three bits of the mode are the access; 0 is read-only.
    file.writable = (r.U32(f::Mode) & 7) != 0;
    uint16_t action;
    if (it == tree_.end()) {
        if ((flag & 0xF0) == 0) return ERROR_FILE_NOT_FOUND;
        action = 2;
        file.dirty = true;  // a new file reaches the server at close, even empty
    } else {
        if (it->second.isDir) return ERROR_ACCESS_DENIED;
        if ((flag & 0x0F) == 0) return ERROR_OPEN_FAILED;
        action = 1;
        file.content = it->second.content;
        // Replacing marks the file dirty at once, so the cut reaches the tree even when no write
        // follows.
        if ((flag & 0x0F) == 2) file.content.clear(), file.dirty = true, action = 3;
    }
    // Files and searches draw from the same counter, so an id is not shared between them.
    uint32_t id = nextId_++;
    RequestRecord& out = r;
    uint8_t info[22];
    PutInfo(info, false, uint32_t(file.content.size()));
    // PutInfo needs the full 22 bytes, but the record takes just the first 16: the three date and
    // time pairs and the size.
    std::copy(info, info + 16, out.data() + f::Sffsi + 6);
    out.SetU32(f::Sffsi + rec::sffsi::Position, 0);
    out.SetU32(f::Sffsd, id);
    out.SetU32(f::Sffsd + 4, Pid());
    out.SetU16(f::Action, action);
    // Stored as the last step, so a refused open leaves nothing behind that OpenFiles would count.
    files_[id] = std::move(file);
    return 0;
}

uint16_t MemoryDaemon::WriteBack(Open& file) {
    if (!file.writable || !file.dirty) return 0;
    // The file stays dirty after this failure, so a later commit or close tries again.
    if (failWriteBack.load()) return ERROR_WRITE_FAULT;
    tree_[file.path] = Node{false, file.content};
    file.dirty = false;
    return 0;
}

uint16_t MemoryDaemon::FileRequest(RequestRecord& r, uint8_t* data) {
    // Every file request but FS_CLOSE and FS_COMMIT carries the sffsi at 8 and the sffsd at 50.
    const uint8_t function = r.Function();
    const bool closing = function == FS_CLOSE || function == FS_COMMIT;
    const size_t sffsi = closing ? rec::Close::Sffsi : function == FS_FILEINFO ? rec::FileInfo::Sffsi : 8;
    const size_t sffsd = closing ? rec::Close::Sffsd : function == FS_FILEINFO ? rec::FileInfo::Sffsd : 50;
    // Checks the process id that OpenFile put beside the file id.
    if (r.U32(sffsd + 4) != Pid()) return ERROR_NOT_READY;
    auto it = files_.find(r.U32(sffsd));
    if (it == files_.end()) return ERROR_INVALID_HANDLE;
    Open& file = it->second;
    uint16_t rc = 0;
    switch (function) {
    case FS_READ: {
        uint16_t want = r.U16(rec::Read::Length);
        largest_ = std::max(largest_, want);
        int64_t brk = breakReadsAt.load();
        // A read that would cross the limit is refused whole: with the limit at 100000, 65535
        // bytes from 65535 give none at all. The position does not move.
        if (brk >= 0 && int64_t(file.position) + want > brk) {
            r.SetU16(rec::Read::Length, 0);
            return ERROR_ACCESS_DENIED;
        }
        // Checking for the end first keeps the unsigned subtraction from wrapping when the
        // position lies behind it. A read there succeeds with 0 bytes.
        size_t n = file.position >= file.content.size() ? 0 : std::min<size_t>(want, file.content.size() - file.position);
        std::copy_n(file.content.data() + file.position, n, data);
        file.position += uint32_t(n);
        bytesRead_ += int64_t(n);
        r.SetU16(rec::Read::Length, uint16_t(n));
        break;
    }
    case FS_WRITE: {
        uint16_t n = r.U16(rec::Write::Length);
        largest_ = std::max(largest_, n);
        if (!file.writable) return ERROR_ACCESS_DENIED;
        // A write that ends exactly at the limit still fits; one byte more and nothing of it is
        // taken.
        if (int64_t full = failWritesAt.load(); full >= 0 && int64_t(file.position) + n > full) {
            r.SetU16(rec::Write::Length, 0);
            return ERROR_DISK_FULL;
        }
        // Writing behind the end fills the gap with zero bytes: at position 10 of a 4-byte file,
        // bytes 4 to 9 become 0.
        if (file.content.size() < file.position + n) file.content.resize(file.position + n, '\0');
        std::copy_n(data, n, file.content.data() + file.position);
        file.position += n;
        file.dirty = true;
        break;
    }
    case FS_CHGFILEPTR: {
        // Type 1 counts from the current position and type 2 from the end; other values count from
        // the start.
        int64_t base = r.U16(rec::ChgFilePtr::Type) == 1 ? file.position
                       : r.U16(rec::ChgFilePtr::Type) == 2 ? int64_t(file.content.size()) : 0;
        int64_t to = base + r.I32(rec::ChgFilePtr::Offset);
        // The position keeps its old value when the target is negative. A target behind the end is
        // accepted.
        if (to < 0) return ERROR_NEGATIVE_SEEK;
        file.position = uint32_t(to);
        break;
    }
    case FS_NEWSIZE:
        // The position stays where it was, even if it now lies behind the end.
        file.content.resize(r.U32(rec::NewSize::Size), '\0');
        file.dirty = true;
        break;
    case FS_COMMIT: rc = WriteBack(file); break;
    case FS_CLOSE:
        rc = WriteBack(file);
        // The file is gone even if the write-back failed, so the error is reported once and a
        // second close finds no handle. file refers into the erased entry, hence the return right
        // here.
        files_.erase(it);
        return rc;
    case FS_FILEINFO:
        if (r.U16(rec::FileInfo::Level) != 1) return ERROR_NOT_SUPPORTED;
        PutInfo(data, false, uint32_t(file.content.size()));
        break;
    }
    // Reached after a failed commit as well, so the record carries the current size and position
    // along with the error.
    r.SetU32(sffsi + rec::sffsi::Size, uint32_t(file.content.size()));
    r.SetU32(sffsi + rec::sffsi::Position, file.position);
    return rc;
}

uint16_t MemoryDaemon::FindFirst(RequestRecord& r, uint8_t* data) {
    namespace f = rec::FindFirst;
    if (r.U16(f::Level) != 1) return ERROR_NOT_SUPPORTED;
    std::string pattern = RemotePathOf(r.Text(f::Path));
    std::string dir = Parent(pattern);
    auto it = tree_.find(dir);
    if (it == tree_.end() || !it->second.isDir) return ERROR_PATH_NOT_FOUND;
    // The search holds copies of the nodes, so changes to the tree between two calls do not
    // disturb the listing.
    Search search;
    if (dir != "/") search.entries.push_back({".", Node{true, ""}}), search.entries.push_back({"..", Node{true, ""}});
    // The closing slash keeps "/subway" out of a listing of "/sub". The conditions below leave out
    // the directory itself and whatever lies deeper than one level.
    std::string prefix = dir == "/" ? "/" : dir + "/";
    for (auto& [path, node] : tree_)
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path.find('/', prefix.size()) == std::string::npos)
            search.entries.push_back({path.substr(prefix.size()), node});
    uint32_t id = nextId_++;
    searches_[id] = std::move(search);
    r.SetU32(f::Fsfsd, id);
    r.SetU32(f::Fsfsd + 8, Pid());
    uint16_t rc = FindNext(r, data, id, f::DataSize, f::Entries);
    // When nothing was returned, as for an empty root, the caller gets an error and the search is
    // not kept.
    if (rc) searches_.erase(id);
    return rc;
}

uint16_t MemoryDaemon::FindNext(RequestRecord& r, uint8_t* data, uint32_t id, size_t sizeAt, size_t entriesAt) {
    auto it = searches_.find(id);
    if (it == searches_.end()) return ERROR_NO_MORE_FILES;
    Search& s = it->second;
    // The count field goes both ways: the number of entries wanted comes in, the number delivered
    // goes out.
    size_t size = r.U16(sizeAt), wanted = r.U16(entriesAt), used = 0, count = 0;
    while (count < wanted && s.next < s.entries.size()) {
        auto& [name, node] = s.entries[s.next];
        // 22 bytes of information, a length byte, the name and a closing zero: "a.txt" takes 29.
        size_t need = 22 + 1 + name.size() + 1;
        // An entry that does not fit stays next in line for the following call.
        if (used + need > size) break;
        PutInfo(data + used, node.isDir, uint32_t(node.content.size()));
        data[used + 22] = uint8_t(name.size());
        std::copy(name.begin(), name.end(), data + used + 23);
        data[used + 23 + name.size()] = 0;
        used += need;
        ++count;
        ++s.next;
    }
    r.SetU16(entriesAt, uint16_t(count));
    return count ? 0 : ERROR_NO_MORE_FILES;
}

uint16_t MemoryDaemon::Change(RequestRecord& r) {
    switch (r.Function()) {
    case FS_DELETE: {
        auto it = tree_.find(RemotePathOf(r.Text(rec::Delete::Path)));
        // A missing file and a directory get the same answer.
        if (it == tree_.end() || it->second.isDir) return ERROR_ACCESS_DENIED;
        tree_.erase(it);
        return 0;
    }
    case FS_MKDIR: {
        std::string path = RemotePathOf(r.Text(rec::MkDir::Path));
        if (tree_.count(path) || !tree_.count(Parent(path))) return ERROR_ACCESS_DENIED;
        tree_[path] = Node{true, ""};
        return 0;
    }
    case FS_RMDIR: {
        std::string path = RemotePathOf(r.Text(rec::RmDir::Path));
        auto it = tree_.find(path);
        if (it == tree_.end() || !it->second.isDir) return ERROR_ACCESS_DENIED;
        // The comparison includes the slash, so "/made.txt" does not make "/made" count as filled.
        for (auto& [p, n] : tree_)
            if (p.size() > path.size() && p.compare(0, path.size() + 1, path + "/") == 0) return ERROR_ACCESS_DENIED;
        tree_.erase(it);
        return 0;
    }
    case FS_MOVE: {
        std::string from = RemotePathOf(r.Text(rec::Move::Source)), to = RemotePathOf(r.Text(rec::Move::Target));
        auto it = tree_.find(from);
        if (it == tree_.end() || !tree_.count(Parent(to))) return ERROR_ACCESS_DENIED;
        // Copied before the erase ends the iterator's life. Storing the target after the erase
        // also keeps a file that is moved onto its own name.
        Node node = it->second;
        tree_.erase(it);
        tree_[to] = node;
        return 0;
    }
    case FS_COPY: {
        std::string from = RemotePathOf(r.Text(rec::Copy::Source)), to = RemotePathOf(r.Text(rec::Copy::Target));
        auto it = tree_.find(from);
        if (it == tree_.end() || it->second.isDir) return ERROR_ACCESS_DENIED;
        // An existing target is replaced. Inserting into a map leaves iterators valid, so the
        // source can still be read here.
        tree_[to] = it->second;
        return 0;
    }
    }
    return ERROR_NOT_SUPPORTED;
}

// Goes straight into the tree, past the channel, so it adds to no count. Parent directories are
// not created along with it.
void MemoryDaemon::PutFile(const std::string& path, const std::string& content) {
    std::lock_guard lock(mutex_);
    tree_[path] = Node{false, content};
}

void MemoryDaemon::PutDir(const std::string& path) {
    std::lock_guard lock(mutex_);
    tree_[path] = Node{true, ""};
}

bool MemoryDaemon::Has(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return tree_.count(path) != 0;
}

std::string MemoryDaemon::Content(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = tree_.find(path);
    // A missing file reads like an empty one; Has tells them apart.
    return it == tree_.end() ? "" : it->second.content;
}

void MemoryDaemon::SetLabel(const std::string& label) {
    std::lock_guard lock(mutex_);
    label_ = label;
}

int MemoryDaemon::Count(uint8_t function) const {
    std::lock_guard lock(mutex_);
    return function < 32 ? counts_[function] : 0;
}

int64_t MemoryDaemon::BytesRead() const {
    std::lock_guard lock(mutex_);
    return bytesRead_;
}

uint16_t MemoryDaemon::LargestTransfer() const {
    std::lock_guard lock(mutex_);
    return largest_;
}

size_t MemoryDaemon::OpenFiles() const {
    std::lock_guard lock(mutex_);
    // Entries leave files_ at FS_CLOSE alone, so what is counted here was opened and not yet
    // closed.
    return files_.size();
}

}  // namespace fsdtest
