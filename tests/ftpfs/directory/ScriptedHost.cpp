/*
 * Plays the FTP server for the directory tests. A connection records each command with the host,
 * asks the script for the code and keeps a matching reply text. SendOnly records its command at
 * once, but the script is asked only when an empty ControlCommand reads the reply.
 */
#include "tests/ftpfs/directory/ScriptedHost.h"

class ScriptedConnection : public skiffd::DirectoryConnection {
public:
    ScriptedConnection(ScriptedHost& host, int number) : host_(host), number_(number) {}
    int SendCommand(const std::string& command) override { return Answer(command); }
    int ControlCommand(const std::string& command) override {
        // This read is not recorded, so an empty line in the log stands for a final reply and not
        // for the answer to SendOnly.
        if (command.empty() && !pending_.empty()) {
            std::string sent = std::move(pending_);
            pending_.clear();
            int code = host_.script_(number_, sent);
            reply_ = std::to_string(code) + " ok";
            return code;
        }
        return Answer(command);
    }
    int SendOnly(const std::string& command) override {
        host_.Record(number_, command);
        pending_ = command;
        return 0;
    }
    std::string Reply() const override { return reply_; }
    bool EnsureLoggedIn() override { return true; }
    void SetChangedDirectory() override { changed = true; }
    bool changed = false;

private:
    int Answer(const std::string& command) {
        host_.Record(number_, command);
        int code = host_.script_(number_, command);
        // The address is given even when the script refuses PASV, so a caller has to go by the
        // code. 4,1 means port 4 * 256 + 1 = 1025.
        reply_ = std::to_string(code) + (command == "PASV" ? " Entering Passive Mode (127,0,0,1,4,1)" : " ok");
        return code;
    }
    ScriptedHost& host_;
    int number_;
    std::string reply_;
    std::string pending_;  // sent without its reply
};

ScriptedHost::ScriptedHost(Script script) : script_(std::move(script)) {}

ScriptedHost::~ScriptedHost() = default;

skiffd::DirectoryConnection* ScriptedHost::TakeConnection() {
    // The limit counts connections that are out at the same time, not all that were ever taken.
    if (taken - returned >= maxConnections) return nullptr;
    ++taken;
    return new ScriptedConnection(*this, ++next_);
}

void ScriptedHost::PutConnection(skiffd::DirectoryConnection* connection) {
    ++returned;
    delete connection;
}

void ScriptedHost::InvalidateDirCache(const std::string& directory) { invalidated.push_back(directory); }

void ScriptedHost::Record(int number, const std::string& command) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(std::to_string(number) + ": " + command);
}

std::vector<std::string> ScriptedHost::Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}
