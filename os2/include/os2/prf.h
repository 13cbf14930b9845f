// Profiles: named applications holding named keys with binary or string
// values, kept in files of our own format (see the file part's
// ProfileFile.h). Every write reaches the disk atomically before the call
// returns, and writes of several processes to one profile merge (each
// write takes the profile's lock file and applies itself to the current
// contents).
//
// Where the files live (os2/internal/ConfigDirs.h): the user profile is
// "OS2.INI" and the system profile "OS2SYS.INI" in the configuration
// folder: $TW_CONFIG_DIR, else $XDG_CONFIG_HOME/tarnwell, else
// ~/.config/tarnwell. PrfOpenProfile takes a bare file name
// ("QUILLPAD.INI") from that folder too, and any other name as a path.
//
// The user profile supplies, while it does not hold them itself:
//   "PM_National": iCountry, iDate, iTime, iLzero, sDate, sTime, s1159,
//     s2359, sThousand, sDecimal, sList, sCurrency, iCurrency, iDigits,
//     iMeasure, taken from the Linux locale;
//   "WPURLDEFAULTSETTINGS": DefaultBrowserExe ($BROWSER's first entry,
//     else "xdg-open"), DefaultWorkingDir, DefaultParameters;
//   "PMWP_ASSOC_FILTER" and "PMWP_ASSOC_TYPE": the system editor (object
//     handle 20001) for "*.TXT", "*.DOC", "*.INI", "*.CMD", "*.LOG" and the
//     type "Plain Text", the browser (20002) for "*.HTM", "*.HTML" and the
//     type "HTML".
#pragma once
#include "os2/types.h"
#include <string>

#define HINI_PROFILE ((HINI)0)
#define HINI_USERPROFILE ((HINI)0xFFFFFFFFu)
#define HINI_SYSTEMPROFILE ((HINI)0xFFFFFFFEu)
#define HINI_USER HINI_USERPROFILE
#define HINI_SYSTEM HINI_SYSTEMPROFILE

extern "C" {
// Opens (creating when missing) a profile; NULLHANDLE on failure, with
// the reason in os2::PrfLastError. A damaged file or one that is not a
// profile is refused, never read in part.
HINI APIENTRY PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL APIENTRY PrfCloseProfile(HINI hini);
// A value: *pulBufferLength bytes at most in, the bytes given out. FALSE
// when the key is missing, or when the value did not fit (the part that
// fits is given).
BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer, PULONG pulBufferLength);
// The size of a value; with a null key the size of the key list of the
// application, with a null application that of the application list.
BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen);
// A string value (cut to fit, always NUL-ended) or pszDefault; with a null
// key the key names, with a null application the application names, each
// NUL-ended, with one more NUL at the end. Returns the bytes given,
// NUL included (0 when nothing was given).
ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault, PVOID pBuffer,
                                     ULONG cchBufferMax);
// A decimal value, or sDefault when missing or not a number.
LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault);
// Writes a value; a null key deletes the application, null data the key.
BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, const void* pData, ULONG cchDataLen);
// Writes a NUL-ended string (the NUL is stored); null deletes as above.
BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData);
}

namespace os2 {
// Why the last profile call of this thread failed (NO_ERROR when it did
// not): ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_INVALID_DATA
// (damaged file), ERROR_BAD_FORMAT (not a profile), ERROR_ACCESS_DENIED ...
APIRET PrfLastError();
// The same as a sentence naming the file.
std::string PrfLastErrorText();
}  // namespace os2
