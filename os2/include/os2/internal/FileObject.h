// Everything a file handle (HFILE) can stand for: a disk file, a named pipe
// end, a device. The file calls (DosRead, DosWrite, DosClose ...) look the
// handle up here and dispatch to the object; DosOpen hands names with a
// registered prefix ("\PIPE\") to that prefix's opener.
#pragma once
#include "os2/types.h"
#include <functional>
#include <memory>
#include <string>

namespace os2 {

class FileObject {
public:
    virtual ~FileObject() = default;
    virtual APIRET Read(void* buffer, ULONG length, ULONG* actual) = 0;
    virtual APIRET Write(const void* buffer, ULONG length, ULONG* actual) = 0;
    // Called once when the last handle of the object is closed.
    virtual APIRET Close() { return 0; }
    // Native descriptor where there is one (-1 otherwise).
    virtual int Fd() const { return -1; }
};

HFILE RegisterFileObject(std::shared_ptr<FileObject> object);
std::shared_ptr<FileObject> FindFileObject(HFILE handle);
std::shared_ptr<FileObject> RemoveFileObject(HFILE handle);

// opener(name, openFlags, openMode, &handle, &action) -> return code
using DeviceOpener = std::function<APIRET(const std::string& name, ULONG openFlags, ULONG openMode,
                                          HFILE* handle, ULONG* action)>;
// prefix is compared without case, with "\" and "/" alike ("\PIPE\").
void RegisterDeviceOpener(const std::string& prefix, DeviceOpener opener);
// Returns the opener with the longest prefix that starts `name` (the disk
// opener is registered under ""), or an empty function.
DeviceOpener FindDeviceOpener(const std::string& name);

}  // namespace os2
