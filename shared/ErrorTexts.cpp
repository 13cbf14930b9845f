// GetOS2Error and GetPMError: return codes and window-system errors as text.
// Each thread has its own result texts, so one thread's call never changes
// the text another thread is reading.
#include "shared/Globals.h"
#include "shared/SystemMessages.h"
#include "shared/TextUtil.h"
#include "os2/pmwin.h"
#include "os2/errors.h"
#include <cstring>

namespace tw {
namespace {

// Turns error numbers into text that the caller reads through a returned pointer and does not
// free. GetOS2Error asks the system message file first, then kOwnTexts for codes that file lacks,
// and falls back to a generic sentence. GetPMError takes the calling thread's window-system error
// block, copies its message texts out, frees the block and builds one line. Each function
// overwrites its own per-thread buffer, so a caller that needs a text beyond its next call must
// copy it.
thread_local char os2Text[512];
thread_local ULONG lastRc = 0;
thread_local char pmText[512];

// The text is used as a printf format whose one argument is the code. Entries without a conversion
// simply ignore that argument.
struct OwnText { ULONG rc; const char* text; };
// Texts for codes that the system message file lacks.
constexpr OwnText kOwnTexts[] = {
    {183, "SYS%04u: Shared segment or file already exists."},
    {2106, "SYS%04u: This operation is not supported on workstations."},
    {2118, "SYS%04u: The netname has already been shared."},
    {2123, "SYS%04u: The buffer is too small for fixed-length data."},
    {2138, "SYS%04u: Requester service has not been started."},
    {2221, "SYS%04u: The user name cannot be found."},
    {2222, "SYS%04u: The network resource cannot be found."},
    {2252, "SYS%04u: This device is already being shared."},
    {2301, "SYS%04u: Directory limits are not enabled on the specified drive."},
    {2303, "SYS%04u: The directory is not on a 386 HPFS volume."},
    {2307, "SYS%04u: The directory limit already exists."},
    {2310, "SYS%04u: The Netname is not shared or does not exist."},
    {2311, "SYS%04u: The device not shared or does not exist."},
    {2351, "SYS%04u: The specified computer name is not valid."},
    {2782, "SYS%04u: The alias has already been created."},
    {2783, "SYS%04u: The alias does not exist."},
    {2792, "SYS%04u: An application with this name has already been created."},
    {2793, "SYS%04u: The application does not exist."},
    {5897, "An invalid object was specified."},
    {5906, "An invalid folder was specified."},
    {5908, "The specified object was not found."},
    {5912, "The specified object already exists."},
    {5913, "An invalid flag was specified."},
    {5920, "An invalid object ID was specified."},
};

void SetOs2Text(const std::string& text) { CopyText(os2Text, text.c_str()); }

}  // namespace
}  // namespace tw

// Leaves os2Text filled on every path, also for 0 and for codes whose lookup fails, so the result
// can go straight into a message.
extern "C" PSZ APIENTRY GetOS2Error(ULONG rc) {
    using namespace tw;
    // Asking again for the same code skips the message file. The test for a non-empty text matters
    // on a fresh thread: lastRc starts at 0, so a first call with 0 would otherwise return an
    // empty string.
    if (rc == lastRc && os2Text[0]) return os2Text;
    os2Text[0] = 0;
    if (rc > 0x10000) {
        SetOs2Text(Format("GetOS2Error error passed exceeds error range [%lu].", (unsigned long)rc));
        lastRc = rc;
        return os2Text;
    }
    if (rc != 0) {
        std::string text;
        APIRET mrc = ReadSystemMessage(rc, &text);
        if (mrc == NO_ERROR) {
            // The file's line breaks become blanks: the text goes on one line.
            std::string out;
            // Only the pair CR LF becomes one blank, so "A\r\nB" turns into "A B". A lone CR or LF
            // is kept as it is.
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') { out += ' '; ++i; }
                else out += text[i];
            }
            SetOs2Text(out);
        } else if (mrc == ERROR_FILE_NOT_FOUND || mrc == ERROR_PATH_NOT_FOUND) {
            SetOs2Text(Format("SYS%04lu: Message file not found.", (unsigned long)rc));
        } else if (mrc == ERROR_MR_MID_NOT_FOUND) {
            // The message file was read but has no such number: for 2118 the table gives "SYS2118:
            // The netname has already been shared."
            const char* own = nullptr;
            for (const OwnText& t : kOwnTexts) if (t.rc == rc) own = t.text;
            if (own) SetOs2Text(Format(own, (unsigned)rc));
            else SetOs2Text(Format("SYS%04u: Error retrieving error message SYS%04lu.", 317u, (unsigned long)rc));
        } else if (mrc == ERROR_MR_UN_ACC_MSGF) {
            SetOs2Text(Format("SYS%04u: Unable to access message file for error SYS%04lu.", 318u, (unsigned long)rc));
        } else {
            SetOs2Text(Format("Unknown error SYS%04lu.", (unsigned long)rc));
        }
    }
    // Reached with an empty buffer when rc is 0, which looks nothing up, or when the message found
    // was itself empty.
    if (!os2Text[0]) SetOs2Text("Unknown error retrieving error message.");
    lastRc = rc;
    return os2Text;
}

// Reports the error of the calling thread's anchor block, so call it on the thread whose window
// call failed.
extern "C" PSZ APIENTRY GetPMError(void) {
    using namespace tw;
    AppData* app = App();
    // Before SetDLLGlobalVars has kept the blocks, or while hab is still 0, the desktop's anchor
    // block is used instead.
    PERRINFO info = WinGetErrorInfo(app && app->hab ? app->hab : WinQueryAnchorBlock(HWND_DESKTOP));
    if (!info) {
        CopyText(pmText, "No error");
        return pmText;
    }
    ULONG id = info->idError;
    std::string text1, text2;
    // One USHORT offset per message text (cDetailLevel of them); a second
    // text is read only when the block has one.
    const auto* base = reinterpret_cast<const char*>(info);
    // Offsets count from the start of the error block. With offaoffszMsg 20, index 1 reads the
    // USHORT at byte 22, and that value is where the text begins. A missing table, an index past
    // cDetailLevel or a zero offset gives an empty string.
    auto message = [&](ULONG index) -> std::string {
        if (!info->offaoffszMsg || index >= info->cDetailLevel) return {};
        USHORT at = 0;
        std::memcpy(&at, base + info->offaoffszMsg + index * sizeof(USHORT), sizeof at);
        if (!at) return {};
        return std::string(base + at, strnlen(base + at, sizeof pmText));
    };
    text1 = message(0);
    if (!text1.empty()) text2 = message(1);
    // The texts and idError are copies by now; nothing may read info after this call.
    WinFreeErrorInfo(info);
    const char* severity;
    // The high word of the id is the severity and the low word the number: 0x00081001 gives
    // "Error" and ErrorNo 4097 (0x1001).
    switch (id >> 16) {
        case 4: severity = "Warning"; break;
        case 8: severity = "Error"; break;
        case 12: severity = "Severe"; break;
        case 16: severity = "Unrecoverable"; break;
        default: severity = "None"; break;
    }
    CopyText(pmText, Format("Error: %s   %s   ErrorNo: %u  (0x%X)  Severity: %s", text1.c_str(), text2.c_str(),
                            unsigned(id & 0xFFFF), unsigned(id & 0xFFFF), severity).c_str());
    return pmText;
}
