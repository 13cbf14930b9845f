// The system message file "OSO001.MSG" through the control program.
#include "shared/SystemMessages.h"
#include "os2/doscalls.h"
#include "os2/errors.h"
#include <atomic>

namespace tw {
namespace {
std::atomic<ULONG> reads{0};
}

APIRET ReadSystemMessage(ULONG rc, std::string* text) {
    ++reads;
    char buf[512] = {};
    ULONG cb = 0;
    APIRET mrc = DosTrueGetMessage(nullptr, nullptr, 0, buf, sizeof buf - 1, rc, "OSO001.MSG", &cb);
    if (mrc != NO_ERROR && mrc != ERROR_MR_MSG_TOO_LONG) return mrc;
    text->assign(buf, std::min<ULONG>(cb, sizeof buf - 1));
    // The file ends each text with a line break; the blank it becomes is
    // of no use at the end of a one-line text.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) text->pop_back();
    return NO_ERROR;
}

ULONG SystemMessageReads() { return reads.load(); }

}  // namespace tw
