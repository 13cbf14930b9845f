// The system message texts. Until the control program's message service is
// in place, TARNCORE reads from this table of the platform's texts.
#include "SystemMessages.h"
#include "TextUtil.h"
#include "os2/errors.h"
#include <atomic>

namespace tw {
namespace {

std::atomic<ULONG> reads{0};

struct Message { ULONG rc; const char* text; };
constexpr Message kMessages[] = {
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is incorrect."},
    {8, "There is not enough memory available to process this command."},
    {11, "An attempt was made to load a program with an incorrect format."},
    {15, "The system cannot find the drive specified."},
    {16, "The directory cannot be removed."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {21, "The drive is not ready."},
    {23, "Data error (cyclic redundancy check)."},
    {26, "The specified disk or diskette cannot be accessed."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of the file."},
    {39, "The disk is full."},
    {50, "The network request is not supported."},
    {80, "The file already exists."},
    {87, "The parameter is incorrect."},
    {95, "The system call was interrupted."},
    {99, "The device %1 is in use by another process."},
    {105, "The previous ownership of this semaphore has ended."},
    {108, "The disk is in use or locked by another process."},
    {110, "The system cannot open the device or file specified."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {123, "The file name, directory name, or volume label syntax is incorrect."},
    {206, "The file name or extension is too long."},
    {254, "The extended attribute name is not valid."},
    {255, "The extended attribute list is inconsistent."},
    {282, "The target file system does not support extended attributes."},
    {640, "The time-out period has expired."},
};

}  // namespace

APIRET ReadSystemMessage(ULONG rc, std::string* text) {
    ++reads;
    for (const Message& m : kMessages) {
        if (m.rc == rc) {
            *text = Format("SYS%04lu: %s", (unsigned long)rc, m.text);
            return NO_ERROR;
        }
    }
    return ERROR_MR_MID_NOT_FOUND;
}

ULONG SystemMessageReads() { return reads.load(); }

}  // namespace tw
