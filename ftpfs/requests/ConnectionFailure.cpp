/*
 * Keeps one failure code per thread, 0 meaning none, and lets a cancelled request override it both
 * when a failure is noted and when it is asked for.
 */
#include "ftpfs/requests/ConnectionFailure.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/ftp/FtpReplyCodes.h"

namespace skiffd {

namespace {
thread_local uint16_t t_failure = 0;
}

void NoteConnectionFailure(uint16_t code) { t_failure = RequestCancelled() ? kAnswerInterrupted : code; }

void NoteConnectionError(uint32_t ftpError) {
    NoteConnectionFailure(ftpError == kFtpLoginFailed ? kAnswerAccessDenied : kAnswerNotReady);
}

uint16_t LastConnectionFailure(uint16_t otherwise) {
    // Checked first, so a cancel that came after a failure was noted still answers 95.
    if (RequestCancelled()) return kAnswerInterrupted;
    return t_failure ? t_failure : otherwise;
}

void ClearConnectionFailure() { t_failure = 0; }

}  // namespace skiffd
