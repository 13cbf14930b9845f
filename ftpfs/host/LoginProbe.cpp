/*
 * Tries a drive's login by borrowing a connection from its host's pool and words the outcome; an
 * empty string means success, or no FTP server host to try. A timer thread cancels the token
 * unless done is set in time, and is joined before the locals it captures by reference go away.
 */
#include "ftpfs/host/LoginProbe.h"

#include "ftpfs/requests/CancelToken.h"
#include "ftpfs/requests/ConnectionFailure.h"
#include "ftpfs/host/DriveTable.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace skiffd {

std::string ProbeDriveLogin(char letter, int timeoutMs) {
    HostConPtr host = LockDriveHost(DriveIndex(letter));
    if (!host || host->Type() != kHostFtpServer) return "";
    // The probe gives up after the time-out as a request its caller gave up.
    CancelToken token;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread timer([&] {
        std::unique_lock lock(mutex);
        // Testing done also covers a take that finishes before this wait begins.
        if (!finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done; })) token.Cancel();
    });
    FtpConnection* connection;
    uint16_t failure;
    {
        CancelScope scope(token);
        // Cleared first, so that the reason read below stems from this take.
        ClearConnectionFailure();
        connection = host->TakeConnection();
        failure = LastConnectionFailure();
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    timer.join();
    if (connection) {
        host->PutConnection(connection);
        return "";
    }
    const std::string server = host->HostName() + ":" + std::to_string(host->Port());
    switch (failure) {
    case kAnswerAccessDenied: {
        std::string reply = host->LastLoginFailure();
        return "the login to " + server + " was refused" + (reply.empty() ? "" : ": " + reply);
    }
    case kAnswerInterrupted:
        // Whole seconds: 2500 ms reads as 2 s.
        return server + " did not answer within " + std::to_string(timeoutMs / 1000) + " s";
    default: return server + " cannot be reached";
    }
}

}  // namespace skiffd
