// Real FTP servers for the tests, each started on 127.0.0.1 with an
// ephemeral port, a temporary root and a test login, and stopped (with its
// root removed) by the destructor:
//   pyftpdlib  always (Debian python3-pyftpdlib under /usr/bin/python3);
//              user "test", password "secret", remote base "/"; also
//              user "u@x/#", password "p@ss:/#?" (texts that a URL must
//              percent-encode).
//   vsftpd     when /usr/sbin/vsftpd exists and the tests run as root;
//              anonymous login (user "anonymous", any password; every other
//              user is refused), remote base "/pub".
//   pure-ftpd  when a pure-ftpd binary (PURE_FTPD, <build>/peers/pure-ftpd,
//              /usr/sbin or /usr/local/sbin) and pure-pw beside it are found
//              and the tests run as root; virtual user "test", password
//              "secret", remote base "/". (Debian's pure-ftpd conflicts with
//              vsftpd: ./tw test unpacks its package into the build tree.)
// Typical use:
//   auto server = FtpTestServer::Start(ServerKind::PyFtpd);
//   if (!server) TW_SKIP_WITHOUT_PEER() << FtpTestServer::LastError();
//   server->WriteFile("a.txt", "hello");          // lands at RemotePath("a.txt")
#pragma once
#include "tests/support/MissingPeer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ftptest {

enum class ServerKind { PyFtpd, Vsftpd, PureFtpd };
const char* ServerName(ServerKind kind);

class FtpTestServer {
public:
    // The running server, or nullptr when it cannot run here (see LastError).
    static std::unique_ptr<FtpTestServer> Start(ServerKind kind);
    static std::string LastError();
    ~FtpTestServer();

    ServerKind Kind() const { return kind_; }
    uint16_t Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // Remote path of a name in the writable base directory.
    std::string RemotePath(const std::string& name) const;
    // Local path of the same file.
    std::string LocalPath(const std::string& name) const;
    // Creates a file (and its directories) that the server may read and overwrite.
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Kills the server at once (SIGKILL), as a crash would: its
    // connections drop without a reply.
    void Kill();

private:
    FtpTestServer() = default;
    bool Launch(const std::vector<std::string>& argv, bool portFromStdout);
    void GiveToServer(const std::string& path) const;

    ServerKind kind_{};
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string dir_;      // temporary directory of this server (config, root)
    std::string base_;     // local directory behind the remote base
    std::string remoteBase_;
    std::string user_, password_;
    uid_t ownerUid_ = 0;   // owner for files the server must write (vsftpd: ftp)
    gid_t ownerGid_ = 0;
};

// A free TCP port on 127.0.0.1 at the time of asking.
uint16_t FreeLoopbackPort();
// Waits until a server on 127.0.0.1:port sends its "220" greeting.
bool WaitForGreeting(uint16_t port, int timeoutMs);
// Whether the socket listening on 127.0.0.1:port is the process's own. A
// server told to take a port that was free when asked may find it taken by
// another test's server by then, and the greeting on that port is not its own.
bool ListensOn(pid_t pid, uint16_t port);

}  // namespace ftptest
