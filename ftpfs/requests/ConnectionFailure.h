// Why the calling thread could not be served by a server: no connection
// (the login was refused, the host could not be reached, the server went
// silent), or a transfer that broke off. Requests answer this instead of
// "not found" when they found nothing because nothing could be asked: a
// name is not found only when a listing was read and lacks it.
//
// The code is an OS/2 return code, kept per thread (a request is served on
// one thread): 5 (access denied) for a refused login, 95 (interrupted) when
// the request was given up, 21 (not ready, EIO on the drive) otherwise.
#pragma once
#include <cstdint>

namespace skiffd {

constexpr uint16_t kAnswerAccessDenied = 5, kAnswerNotReady = 21, kAnswerInterrupted = 95;

// Notes the failure of the calling thread's last attempt.
void NoteConnectionFailure(uint16_t code);
// Notes the failure of a connection with this error (FtpError): a refused
// login is access denied, every other failure not ready; given up when the
// thread's request was.
void NoteConnectionError(uint32_t ftpError);
// The calling thread's last noted failure, or `otherwise` when none was
// noted since ClearConnectionFailure.
uint16_t LastConnectionFailure(uint16_t otherwise = kAnswerNotReady);
void ClearConnectionFailure();

}  // namespace skiffd
