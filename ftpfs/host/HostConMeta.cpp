// META drives: the first element of a path, "[user[=password]@]host[;port]",
// names a sub-host, which the drive makes on first use below that element
// and keeps until the element is removed (FS_RMDIR at the drive's root).
#include "ftpfs/host/HostCon.h"

#include "ftpfs/trace/Trace.h"

#include <cstdlib>
#include <mutex>

namespace skiffd {

namespace {

// The element's text after its leading '/', up to the next '/'.
std::string FirstElement(const std::string& path) {
    size_t from = !path.empty() && path[0] == '/' ? 1 : 0;
    size_t end = path.find('/', from);
    return path.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The element less its password part (from '=' up to the '@'), which is
// how a sub-host is named.
std::string SubHostName(const std::string& element) {
    size_t at = element.rfind('@');
    if (at == std::string::npos) return element;
    size_t eq = element.find('=');
    if (eq == std::string::npos || eq > at) return element;
    return element.substr(0, eq) + element.substr(at);
}

// The login an element names. False when a text does not fit its field or
// the port is not a number up to 65535.
bool SplitElement(const std::string& element, std::string& host, int& port, std::string& user,
                  std::string& password) {
    port = 21;
    user = "anonymous";
    const char* fromEnvironment = std::getenv("FTPPASSWORD");
    password = fromEnvironment ? fromEnvironment : "";
    size_t at = element.rfind('@');
    std::string hostPart = at == std::string::npos ? element : element.substr(at + 1);
    if (size_t semi = hostPart.rfind(';'); semi != std::string::npos) {
        std::string digits = hostPart.substr(semi + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::atoi(digits.c_str());
        if (port > 65535) return false;
        hostPart.resize(semi);
    }
    host = hostPart;
    if (at != std::string::npos) {
        std::string login = element.substr(0, at);
        size_t eq = login.find('=');
        user = login.substr(0, eq);
        if (eq != std::string::npos) password = login.substr(eq + 1);
    }
    return !host.empty() && host.size() <= HostCon::kFieldMax && !user.empty() &&
           user.size() <= HostCon::kFieldMax && password.size() <= HostCon::kFieldMax;
}

HostConPtr LockedSelf(HostCon* host) {
    host->Lock();
    return HostConPtr(host);
}

}  // namespace

HostConPtr HostCon::ResolveMetaPath(std::string& path) {
    if (Tracing()) Trace("%08x %02x: Resolving %s\n", Id(), TraceThread(), path.c_str());
    if (type_ == kHostFtpServer || type_ == kHostHttpProxy) {
        path = startDirectory_ + path;
        if (Tracing()) Trace("%08x %02x: Resolved(1) %s\n", Id(), TraceThread(), path.c_str());
        return LockedSelf(this);
    }
    if (path.empty() || path == "/") return LockedSelf(this);
    std::string element = FirstElement(path);
    size_t restAt = path.find('/', path[0] == '/' ? 1 : 0);
    if (restAt == std::string::npos) {
        // The drive's root level: listing it or removing a sub-host sees the element.
        if (Tracing()) Trace("%08x %02x: Resolved(2) %s\n", Id(), TraceThread(), path.c_str());
        return LockedSelf(this);
    }
    std::string rest = path.substr(restAt);
    HostConPtr sub;
    {
        std::lock_guard lock(subHostMutex_);
        sub = FindSubHost(SubHostName(element), false);
        if (!sub) sub = MakeSubHost(element);
    }
    if (!sub) return nullptr;
    path = rest;
    if (Tracing()) Trace("%08x %02x: Resolved(3) %s\n", Id(), TraceThread(), path.c_str());
    return sub->ResolveMetaPath(path);
}

HostConPtr HostCon::MakeSubHost(const std::string& element) {
    HostConArgs args = subHostArgs_;
    args.name = SubHostName(element);
    if (!SplitElement(element, args.host, args.port, args.user, args.password)) return nullptr;
    if (ComposedLoginUser(args).size() > kFieldMax) return nullptr;
    HostCon* sub = MakeItem<HostCon>(args).release();  // the list's reference
    AddSubHost(sub, false);
    return LockedSelf(sub);
}

void HostCon::AddSubHost(HostCon* subHost, bool locked) {
    if (Tracing())
        Trace("%08x %02x: Adding hostcon %08x as %s\n", Id(), TraceThread(), subHost->Id(), subHost->Name().c_str());
    std::unique_lock lock(subHostMutex_, std::defer_lock);
    if (locked) lock.lock();
    subHosts_.push_back(subHost);
}

HostConPtr HostCon::FindSubHost(const std::string& name, bool locked) {
    std::string wanted = !name.empty() && name[0] == '/' ? name.substr(1) : name;
    std::unique_lock lock(subHostMutex_, std::defer_lock);
    if (locked) lock.lock();
    // Exact comparison: user names are case-sensitive, and so are the
    // names a Linux program looks up.
    for (HostCon* sub : subHosts_)
        if (sub->Name() == wanted && sub->TryLock()) return HostConPtr(sub);
    return nullptr;
}

int HostCon::RemoveSubHost(const std::string& path) {
    if (Tracing()) Trace("%08x %02x: Deleting %s\n", Id(), TraceThread(), path.c_str());
    if (type_ != kHostMeta || path.empty() || path == "/") return 0;
    std::string name = SubHostName(FirstElement(path));
    HostCon* removed = nullptr;
    {
        std::lock_guard lock(subHostMutex_);
        for (auto it = subHosts_.begin(); it != subHosts_.end(); ++it) {
            if ((*it)->Name() == name) {
                removed = *it;
                subHosts_.erase(it);
                break;
            }
        }
    }
    if (!removed) return 0;
    removed->Unlock();  // requests still holding it finish with it
    return 1;
}

}  // namespace skiffd
