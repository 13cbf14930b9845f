// skiffattach: attaches and detaches drives of the FTP file system, as the
// kernel's attach request does it, through the running daemon.
//   skiffattach X: [-o KEY[=VALUE]]... HOST[:PORT][;USER[;PASSWORD]]
//   skiffattach -d X:
// A USER without a PASSWORD takes the password from $FTPPASSWORD, so that it
// need not stand on a command line.
#include "os2/fsd/AttachCommand.h"

#include "os2/internal/FsAttach.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: skiffattach X: [-o KEY[=VALUE]]... HOST[:PORT][;USER[;PASSWORD]]\n"
    "       skiffattach -d X:\n"
    "Attaches drive X: of the running skiffd to an FTP host, or detaches it.\n"
    "Options (-o): A (ASCII), D (ASCII listings), F (back to the start directory),\n"
    "  N (no proxy caching), PA (passive), C=1|2|3 (LIST, LIST -a, NLST), DS=units,\n"
    "  L=connections, PR=proxy, S=start directory, T=time-out in seconds.\n"
    "A USER without a PASSWORD logs in with $FTPPASSWORD (which no other user can see).\n";

int Usage(FILE* to, int code) {
    std::fputs(kUsage, to);
    return code;
}

// Adds $FTPPASSWORD to a host part that names a user but no password.
void AddPasswordFromEnvironment(std::string& parameter) {
    const char* password = std::getenv("FTPPASSWORD");
    size_t host = parameter.find('\x02');
    host = host == std::string::npos ? 0 : host + 1;
    size_t user = parameter.find(';', host);
    if (password && user != std::string::npos && parameter.find(';', user + 1) == std::string::npos)
        parameter += std::string(";") + password;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string message;
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) return Usage(stdout, 0);
    if (words.empty()) return Usage(stderr, 2);
    if (words[0] == "-d" && words.size() != 2) return Usage(stderr, 2);
    if (words[0][0] == '-' && words[0] != "-d") {
        std::fprintf(stderr, "skiffattach: unknown option: %s\n", words[0].c_str());
        return Usage(stderr, 2);
    }
    if (words.size() == 2 && words[0] == "-d") {
        APIRET rc = os2::FsAttachCall(words[1], "FTP", nullptr, 0, 1, &message);
        if (rc == 252) message = "no FTP daemon runs for this user (start skiffd)";
        if (rc == 231) message = "the daemon's attach pipe stayed busy: try again";
        if (rc) {
            std::fprintf(stderr, "skiffattach: detach of %s failed (rc %u): %s\n", words[1].c_str(), unsigned(rc), message.c_str());
            return 1;
        }
        std::printf("%s detached\n", words[1].c_str());
        return 0;
    }
    size_t at = 0;
    os2::fsd::AttachCommand command;
    std::string error;
    if (!os2::fsd::ParseAttachCommand(words, at, command, error) || at != words.size()) {
        if (!error.empty()) std::fprintf(stderr, "skiffattach: %s\n", error.c_str());
        else std::fprintf(stderr, "skiffattach: unexpected word after the host: %s\n", words[at].c_str());
        return Usage(stderr, 2);
    }
    if (!words.empty()) os2::fsd::HideCommandLinePassword(argv[at]);  // the host word, copied above
    AddPasswordFromEnvironment(command.parameter);
    std::string data = command.parameter + '\0';
    APIRET rc = os2::FsAttachCall(command.device, "FTP", data.data(), ULONG(data.size()), 0, &message);
    if (rc == 252) message = "no FTP daemon runs for this user (start skiffd)";
    if (rc == 231) message = "the daemon's attach pipe stayed busy: try again";
    if (rc) {
        std::fprintf(stderr, "skiffattach: attach of %s failed (rc %u): %s\n", command.device.c_str(), unsigned(rc), message.c_str());
        return 1;
    }
    // The drive is attached; a second line warns about its server.
    size_t warning = message.find('\n');
    std::printf("%s attached at %s\n", command.device.c_str(), message.substr(0, warning).c_str());
    std::fflush(stdout);
    if (warning != std::string::npos)
        std::fprintf(stderr, "skiffattach: warning: %s\n", message.substr(warning + 1).c_str());
    return 0;
}
