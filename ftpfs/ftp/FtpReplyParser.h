// Parsers of what an FTP server sends on its control connection.
#pragma once
#include <netinet/in.h>

namespace skiffd {

// The code of a final reply line ("ddd text": three digits and a blank),
// or -1 for any other line (continuation or text lines of a reply).
int FinalReplyCode(const char* line);

// Reads the six numbers of a PASV reply "... (h1,h2,h3,h4,p1,p2)" into an
// IPv4 address. False when they are missing or a number exceeds 255.
bool ParsePassiveReply(const char* reply, sockaddr_in& out);

}  // namespace skiffd
