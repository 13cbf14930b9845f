// Pieces of remote paths as the directory requests use them.
#pragma once
#include <string>
#include <string_view>

namespace skiffd {

// True when a path can go into an FTP command line: no CR, LF, NUL or other
// control character (a Linux name may hold them; a command must not).
bool IsSafeRemotePath(std::string_view path);
// The text before the last '/' ("/" for an entry of the root, "" without '/').
std::string ParentOf(std::string_view path);
// The parent made to end in '/', as the listing cache names directories.
std::string ParentDirectoryKey(std::string_view path);
// The text after the last '/'.
std::string NameOf(std::string_view path);
// The text between '(' and ')' of a PASV reply; empty when absent.
std::string PassiveAddress(std::string_view reply);
// True for reply codes 100-199, 200-299, 300-399.
inline bool Is1xx(int code) { return code >= 100 && code <= 199; }
inline bool Is2xx(int code) { return code >= 200 && code <= 299; }
inline bool Is3xx(int code) { return code >= 300 && code <= 399; }

}  // namespace skiffd

namespace skiffd {
// True when the text is six decimal numbers 0-255 separated by commas, the
// only form a PORT argument may take.
bool IsPortArgument(std::string_view text);
}  // namespace skiffd
