// One open profile file, shared by every handle that opened it. Reads see
// what other processes wrote (the file is read again when it changed);
// each write takes the lock file "<profile>.lck", applies itself to the
// current contents and writes the whole profile durably.
#pragma once
#include "os2/fs/ProfileFile.h"
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace os2::fs {

class ProfileStore {
public:
    // Entries a profile shows while it does not hold them itself.
    using Defaults = std::function<const ProfileData&()>;

    // Opens `path`. A missing file is made empty at once with `create`,
    // else it reads as empty and is made by the first write.
    static APIRET Open(const std::string& path, bool create, Defaults defaults, std::shared_ptr<ProfileStore>* out);

    const std::string& Path() const { return path_; }
    // The value, or nullopt when missing (or the file became unreadable:
    // *rc tells).
    std::optional<std::string> Query(const std::string& app, const std::string& key, APIRET* rc);
    // Application names, or the key names of one application.
    std::vector<std::string> Apps(APIRET* rc);
    std::vector<std::string> Keys(const std::string& app, APIRET* rc);
    // value null: delete the key; key null: delete the application.
    APIRET Write(const std::string& app, const std::string* key, const std::string* value);

private:
    ProfileStore(std::string path, Defaults defaults) : path_(std::move(path)), defaults_(std::move(defaults)) {}
    // Loads the file again when it changed on disk. Caller holds mutex_.
    APIRET Refresh();
    ProfileData View() const;  // data_ with the defaults it lacks

    std::mutex mutex_;  // guards data_ and stamp_
    std::string path_;
    Defaults defaults_;
    ProfileData data_;
    struct stat stamp_ {};
    bool loaded_ = false;
};

}  // namespace os2::fs
