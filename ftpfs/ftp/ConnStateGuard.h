// The state guard of an FTP connection's operations (private to
// FtpConnection*.cpp): sets a passing state (opening, connecting, logging
// in) for the length of a scope and puts the saved one back, announced, on
// every way out.
#pragma once
#include "ftpfs/ftp/FtpConnection.h"

namespace skiffd {

class ConnStateGuard {
public:
    ConnStateGuard(FtpConnection* c, int32_t state) : c_(c), saved_(c->state_) { c_->SetState(state); }
    ~ConnStateGuard() { c_->SetState(saved_); }
    ConnStateGuard(const ConnStateGuard&) = delete;
    ConnStateGuard& operator=(const ConnStateGuard&) = delete;

private:
    FtpConnection* c_;
    int32_t saved_;
};

}  // namespace skiffd
