/*
 * Writes a result as one word and one number: the byte count while the transfer is open, the reply
 * code once it ended.
 */
#include "ftpfs/ftp/TransferResult.h"

#include <ostream>

namespace skiffd {

void PrintTo(const TransferResult& result, std::ostream* out) {
    switch (result.end) {
    case TransferResult::End::kOpen: *out << "moved " << result.bytes; break;
    case TransferResult::End::kComplete: *out << "complete " << result.reply; break;
    case TransferResult::End::kFailed: *out << "failed " << result.reply; break;
    }
}

}  // namespace skiffd
