// The entries the user profile shows while it does not hold them (see
// os2/prf.h), worked out once from the Linux locale and environment.
#pragma once
#include "os2/fs/ProfileFile.h"

namespace os2::fs {

const ProfileData& UserProfileDefaults();

}  // namespace os2::fs
