// The options a host connection takes from its attach parameter.
#pragma once
#include "ftpfs/attach/AttachParameter.h"
#include "ftpfs/ftp/HostOptions.h"

namespace skiffd {

HostOptions HostOptionsFrom(const AttachParameter& parameter);

// The host type the parameter makes: a META drive, an HTTP proxy host
// (the PR option names one) or an FTP server.
int HostTypeFrom(const AttachParameter& parameter);

}  // namespace skiffd
