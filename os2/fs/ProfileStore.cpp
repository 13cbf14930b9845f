/*
 * Keeps a decoded copy of a profile in memory and brings it up to date with the file before it is
 * used. The public reads and Write hold mutex_ and call Refresh, which compares the file's stat
 * data with stamp_ and decodes the file again only on a difference. Defaults are merged into
 * answers but not into data_, so they do not reach the file. Write also holds the lock file, edits
 * a copy, stores it and only then replaces data_.
 */
#include "os2/fs/ProfileStore.h"
#include "os2/fs/ErrnoCodes.h"
#include "os2/fs/PathNames.h"
#include "os2/fs/SysCalls.h"
#include "os2/errors.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

namespace os2::fs {
namespace {

// WriteFileDurably puts a new inode in place, so the inode comparison catches a replacement even
// when size and time are equal.
bool SameStamp(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The pointer leads into the vector and is good only until the vector grows or loses an element.
ProfileApp* FindApp(ProfileData& data, const std::string& name) {
    for (auto& app : data)
        if (app.name == name) return &app;
    return nullptr;
}

// Holds the profile's lock file for one write.
class WriteLock {
public:
    // The lock sits on a separate file because each write replaces the profile by rename: a lock
    // on the profile's own inode would not hold back a process that opens the new one. flock
    // belongs to the open description, so two WriteLocks in one process exclude each other as
    // well.
    explicit WriteLock(const std::string& path) : fd_(OpenRetry((path + ".lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (!fd_.Valid()) return;
        int rc;
        do rc = ::flock(fd_.Get(), LOCK_EX);
        while (rc != 0 && errno == EINTR);
        locked_ = rc == 0;
    }
    ~WriteLock() {
        if (locked_) ::flock(fd_.Get(), LOCK_UN);
    }
    bool Locked() const { return locked_; }

private:
    UniqueFd fd_;
    bool locked_ = false;
};

// Removes temporary files that writers killed in the middle left behind.
void RemoveStaleTemporaries(const std::string& path) {
    std::string dir = ParentOf(path), prefix = BaseNameOf(path) + ".new";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // strtol stops at the dash: ".new123-0" gives 123. A name without digits gives 0 and is
        // skipped, which also matters because kill with pid 0 addresses the whole process group.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only tests for existence. EPERM means the process lives under another user, so
        // just ESRCH permits the removal.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((dir + "/" + name).c_str());
    }
    ::closedir(d);
}

}  // namespace

APIRET ProfileStore::Open(const std::string& path, bool create, Defaults defaults,
                          std::shared_ptr<ProfileStore>* out) {
    std::shared_ptr<ProfileStore> store(new ProfileStore(path, std::move(defaults)));
    // Nobody else has the store yet, but Refresh expects the mutex to be held. Being declared
    // after store, the guard unlocks before a failed open destroys it.
    std::lock_guard lock(store->mutex_);
    RemoveStaleTemporaries(path);
    APIRET rc = store->Refresh();
    if (rc == ERROR_FILE_NOT_FOUND && create) {
        WriteLock writeLock(path);
        struct stat st;
        // Looks again under the lock, since another process may have made the file since Refresh;
        // its contents must not be overwritten by an empty profile. In that case rc is still
        // ERROR_FILE_NOT_FOUND, which the next line lets through to load that file.
        if (::stat(path.c_str(), &st) != 0) rc = WriteFileDurably(path, EncodeProfile({}));
        if (rc == NO_ERROR || rc == ERROR_FILE_NOT_FOUND) rc = store->Refresh();
    } else if (rc == ERROR_FILE_NOT_FOUND) {
        // Empty until the first write makes the file.
        store->loaded_ = true;
        rc = NO_ERROR;
    }
    if (rc != NO_ERROR) return rc;
    *out = std::move(store);
    return NO_ERROR;
}

APIRET ProfileStore::Refresh() {
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        if (errno != ENOENT) return ErrnoToApiret(errno);
        // Before the first load a missing file is reported, so that Open can choose between making
        // it and starting empty.
        if (!loaded_) return ERROR_FILE_NOT_FOUND;
        data_.clear();  // deleted under us: empty from now on
        // A zeroed stamp makes a file that appears later count as changed.
        stamp_ = {};
        return NO_ERROR;
    }
    if (loaded_ && SameStamp(st, stamp_)) return NO_ERROR;
    std::string bytes;
    if (APIRET rc = ReadWholeFile(path_, &bytes)) return rc;
    ProfileData data;
    // Decoding into a local leaves data_ and stamp_ as they were when the file is damaged.
    if (APIRET rc = DecodeProfile(bytes, &data)) return rc;
    data_ = std::move(data);
    // This stat was taken before the read. If the file is replaced in between, the stamp is the
    // older one and the next Refresh reads again.
    stamp_ = st;
    loaded_ = true;
    return NO_ERROR;
}

ProfileData ProfileStore::View() const {
    ProfileData view = data_;
    if (!defaults_) return view;
    for (auto& def : defaults_()) {
        // Looked up afresh for each default, as push_back may have moved the elements. The merge
        // goes key by key: an application that holds only "iDate" keeps its value and gains the
        // other defaults behind it.
        ProfileApp* app = FindApp(view, def.name);
        if (!app) {
            view.push_back(def);
            continue;
        }
        for (auto& kv : def.keys)
            if (std::none_of(app->keys.begin(), app->keys.end(), [&](auto& k) { return k.first == kv.first; }))
                app->keys.push_back(kv);
    }
    return view;
}

std::optional<std::string> ProfileStore::Query(const std::string& app, const std::string& key, APIRET* rc) {
    std::lock_guard lock(mutex_);
    *rc = Refresh();
    if (*rc) return std::nullopt;
    // The profile's own entry first, then the default for it.
    if (ProfileApp* a = FindApp(data_, app))
        for (auto& [k, v] : a->keys)
            if (k == key) return v;
    // Reached when the profile lacks the key, even if it holds the application. Deleting a key
    // that has a default therefore brings the default back.
    if (defaults_) {
        for (auto& a : defaults_())
            if (a.name == app)
                for (auto& [k, v] : a.keys)
                    if (k == key) return v;
    }
    *rc = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
}

std::vector<std::string> ProfileStore::Apps(APIRET* rc) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if ((*rc = Refresh())) return names;
    for (auto& app : View())
        if (!app.keys.empty()) names.push_back(app.name);
    return names;
}

std::vector<std::string> ProfileStore::Keys(const std::string& app, APIRET* rc) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if ((*rc = Refresh())) return names;
    ProfileData view = View();
    if (ProfileApp* a = FindApp(view, app))
        for (auto& kv : a->keys) names.push_back(kv.first);
    return names;
}

APIRET ProfileStore::Write(const std::string& app, const std::string* key, const std::string* value) {
    // Threads sharing this store queue on the mutex first, then the lock file keeps out other
    // stores and processes.
    std::lock_guard lock(mutex_);
    WriteLock writeLock(path_);
    if (!writeLock.Locked()) return ERROR_ACCESS_DENIED;
    // Apply the change to what is on disk now, not to what we read earlier.
    loaded_ = loaded_ && ::access(path_.c_str(), F_OK) == 0;
    if (APIRET rc = Refresh(); rc != NO_ERROR && rc != ERROR_FILE_NOT_FOUND) return rc;
    // Edits go to a copy, so a failed write leaves the memory contents matching the last load.
    ProfileData data = data_;
    ProfileApp* a = FindApp(data, app);
    if (!key) {
        if (a) data.erase(data.begin() + (a - data.data()));
    } else if (!value) {
        if (a) {
            auto& keys = a->keys;
            keys.erase(std::remove_if(keys.begin(), keys.end(), [&](auto& k) { return k.first == *key; }), keys.end());
            // An application goes with its last key. The pointer difference is its index, still
            // right because data itself has not changed since FindApp.
            if (keys.empty()) data.erase(data.begin() + (a - data.data()));
        }
    } else {
        if (!a) {
            data.push_back(ProfileApp{app, {}});
            // push_back may have moved the elements, so the pointer is taken from the vector
            // afterwards.
            a = &data.back();
        }
        auto it = std::find_if(a->keys.begin(), a->keys.end(), [&](auto& k) { return k.first == *key; });
        if (it != a->keys.end()) it->second = *value;
        else a->keys.emplace_back(*key, *value);
    }
    if (APIRET rc = WriteFileDurably(path_, EncodeProfile(data))) return rc;
    data_ = std::move(data);
    struct stat st;
    // Taken while the lock file is still held, so the next Refresh does not read back our own
    // write.
    if (::stat(path_.c_str(), &st) == 0) stamp_ = st;
    loaded_ = true;
    return NO_ERROR;
}

}  // namespace os2::fs
