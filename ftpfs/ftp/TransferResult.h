// What one step of a transfer answers: the bytes it moved, and whether the
// transfer goes on, ended complete with the server's final 2xx reply, or
// failed (with the server's reply code when one said why, else 0).
//
// A transfer that breaks off is a failure, never an end: only a complete
// end marks where the data stops.
#pragma once
#include "ftpfs/ftp/FtpReplyCodes.h"

#include <iosfwd>

namespace skiffd {

struct TransferResult {
    enum class End : unsigned char { kOpen, kComplete, kFailed };

    int bytes = 0;           // moved by this step (0 for a step that only answers success)
    End end = End::kOpen;
    int reply = 0;           // the server's final reply at an end; 0 when there was none

    // The transfer goes on; `bytes` moved.
    static TransferResult Moved(int bytes) { return {bytes, End::kOpen, 0}; }
    static TransferResult Complete(int reply) { return {0, End::kComplete, reply}; }
    static TransferResult Failure(int reply = 0) { return {0, End::kFailed, reply > 0 ? reply : 0}; }
    // The data ended with the final reply `reply` (<= 0: none came): complete
    // only with a 2xx.
    static TransferResult EndedWith(int reply) { return IsCompletion(reply) ? Complete(reply) : Failure(reply); }

    bool Ongoing() const { return end == End::kOpen; }
    bool Completed() const { return end == End::kComplete; }
    bool Failed() const { return end == End::kFailed; }
    // The transfer stands and moved bytes.
    bool MovedBytes() const { return Ongoing() && bytes > 0; }

    friend bool operator==(const TransferResult&, const TransferResult&) = default;
};

// For test failures: "moved 100", "complete 226", "failed 426".
void PrintTo(const TransferResult& result, std::ostream* out);

}  // namespace skiffd
