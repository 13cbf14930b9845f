/*
 * Plays FTP servers that a client must cope with: one that stays silent, one whose greeting does
 * not end, and one that keeps files in memory and can be switched to misbehave. Each hands a
 * function to its scripted server, which runs it with a session. In the memory server, Serve
 * answers one command at a time and passes transfers to List, Retrieve and Store. Its files and
 * the log of commands are shared with the test's thread under mutex_, while a restart offset or a
 * pending rename belongs to one session.
 */
#include "tests/ftpfs/support/HostileFtpServers.h"

#include <chrono>
#include <thread>

namespace ftptest {

namespace {

// The name of a command's argument: "/a" and "a" both name "a".
std::string NameOf(const std::string& line) {
    // Everything after the first space counts, so names may contain spaces: "RETR //a b" gives "a
    // b". A command without an argument gives an empty name.
    size_t space = line.find(' ');
    std::string name = space == std::string::npos ? "" : line.substr(space + 1);
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    return name;
}

// Compares just the start of the line and minds upper and lower case.
bool Is(const std::string& line, const char* verb) { return line.rfind(verb, 0) == 0; }

}  // namespace

SilentFtpServer::SilentFtpServer()
    : server_([](ScriptedSession& s) {
          // Reads whatever comes and answers nothing, until the client leaves.
          while (!s.ReadLine(600000).empty()) {
          }
      }) {}

DripFtpServer::DripFtpServer(int intervalMs)
    : intervalMs_(intervalMs), server_([this](ScriptedSession& s) {
          // The dash after 220 marks a reply that goes on, so the client keeps receiving lines but
          // no complete greeting. A time-out that restarts with each received line does not end
          // this if it is longer than the interval; a limit on the whole wait does. The loop ends
          // when a send fails.
          for (;;) {
              if (!s.Send("220-still getting ready\r\n")) return;
              ++lines_;
              std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs_));
          }
      }) {}

MemoryFtpServer::MemoryFtpServer() : server_([this](ScriptedSession& s) { Serve(s); }) {}

std::string MemoryFtpServer::HostPart() const { return "127.0.0.1:" + std::to_string(Port()) + ";user;secret"; }

void MemoryFtpServer::Put(const std::string& name, const std::string& content) {
    std::lock_guard lock(mutex_);
    files_[name] = content;
}

// Returns a copy, so the caller can use it while sessions go on. A missing name gives the same
// empty string as an empty file, and Has tells which it was.
std::string MemoryFtpServer::Get(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(name);
    return it == files_.end() ? std::string() : it->second;
}

bool MemoryFtpServer::Has(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return files_.count(name) != 0;
}

std::vector<std::string> MemoryFtpServer::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (auto& [name, content] : files_) names.push_back(name);
    return names;
}

std::vector<std::string> MemoryFtpServer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void MemoryFtpServer::Serve(ScriptedSession& s) {
    s.Send("220 memory server\r\n");
    size_t rest = 0;
    std::string renameFrom;
    for (;;) {
        std::string line = s.ReadLine(60000);
        if (line.empty()) return;
        {
            // The lock covers just this entry. Several branches below, and the methods they call,
            // take the same mutex again and would block if it were still held.
            std::lock_guard lock(mutex_);
            commands_.push_back(line);
        }
        if (Is(line, "USER")) {
            s.Send("331 password please\r\n");
        } else if (Is(line, "PASS")) {
            s.Send("230 logged in\r\n");
        } else if (Is(line, "TYPE") || Is(line, "NOOP")) {
            s.Send("200 ok\r\n");
        } else if (Is(line, "PWD")) {
            s.Send("257 \"/\"\r\n");
        } else if (Is(line, "CWD")) {
            std::string name = NameOf(line);
            // There are no directories but the root, so a name that is left after the slashes are
            // removed is refused.
            s.Send(name.empty() ? "250 ok\r\n" : "550 not a directory\r\n");
        } else if (line == "PASV") {
            s.ReplyPassive();
        } else if (Is(line, "REST")) {
            // The number starts after "REST ", five characters in: "REST 500" gives 500.
            rest = size_t(std::atol(line.c_str() + 5));
            s.Send("350 restarting\r\n");
        } else if (Is(line, "LIST") || Is(line, "NLST")) {
            List(s);
        } else if (Is(line, "RETR")) {
            Retrieve(s, NameOf(line), rest);
            // An offset holds for one download; the next RETR without a REST starts at the
            // beginning again.
            rest = 0;
        } else if (Is(line, "STOR") || Is(line, "APPE")) {
            Store(s, NameOf(line), Is(line, "APPE"));
        } else if (Is(line, "DELE")) {
            std::lock_guard lock(mutex_);
            s.Send(files_.erase(NameOf(line)) ? "250 deleted\r\n" : "550 no such file\r\n");
        } else if (Is(line, "RNFR")) {
            renameFrom = NameOf(line);
            if (noRename) s.Send("502 command not implemented\r\n");
            else s.Send(Has(renameFrom) ? "350 ready for RNTO\r\n" : "550 no such file\r\n");
        } else if (Is(line, "RNTO")) {
            std::string to = NameOf(line);
            // Held from the search to the end of the move, so the test's thread does not see a
            // moment in which the file has neither name.
            std::lock_guard lock(mutex_);
            auto from = files_.find(renameFrom);
            if (from == files_.end()) {
                s.Send("503 RNFR first\r\n");
            } else if (renameOverRefused && files_.count(to)) {
                s.Send("553 the name is taken\r\n");
            } else {
                // The content is taken out first, because the erase makes from invalid. Erasing
                // before the insertion also lets a file be renamed to its own name without being
                // lost.
                std::string content = std::move(from->second);
                files_.erase(from);
                files_[to] = std::move(content);
                s.Send("250 renamed\r\n");
            }
            // Cleared after a refusal too, so each RNTO needs its own RNFR.
            renameFrom.clear();
        } else if (Is(line, "QUIT")) {
            s.Send("221 bye\r\n");
            return;
        } else {
            s.Send("502 command not implemented\r\n");
        }
    }
}

void MemoryFtpServer::List(ScriptedSession& s) {
    s.Send("150 listing\r\n");
    if (!s.AcceptData(10000)) return;
    if (endlessList) {
        const std::string block = [] {
            std::string b;
            for (int i = 0; i < 100; ++i)
                b += "-rw-r--r-- 1 u g 1234 Jan 01 12:00 endless-listing-entry-" + std::to_string(i) + "\r\n";
            return b;
        }();
        // Goes on until the client closes the data connection, and no 226 follows.
        while (s.SendData(block)) {
        }
        s.CloseData();
        return;
    }
    // A text set by the test replaces the generated lines. Otherwise they are built under the
    // lock, which is released before the sending starts, so a slow client does not hold up the
    // test's thread.
    std::string listing = rawListing;
    if (listing.empty()) {
        std::lock_guard lock(mutex_);
        for (auto& [name, content] : files_)
            listing += "-rw-r--r-- 1 u g " + std::to_string(content.size()) + " Jan 01 12:00 " + name + "\r\n";
    }
    s.SendData(listing);
    s.CloseData();
    s.Send("226 listed\r\n");
}

void MemoryFtpServer::Retrieve(ScriptedSession& s, const std::string& name, size_t from) {
    // An endless download needs no stored file, so any name will do.
    if (!endlessRetr && !Has(name)) {
        s.Send("550 no such file\r\n");
        return;
    }
    s.Send("150 here it comes\r\n");
    if (!s.AcceptData(10000)) return;
    if (endlessRetr) {
        const std::string block(65536, 'e');
        while (s.SendData(block)) {
        }
        s.CloseData();
        return;
    }
    std::string content = Get(name);
    // substr throws when the start lies beyond the end. With the limit, an offset of 20 in a file
    // of 10 bytes sends nothing and still ends with 226.
    s.SendData(content.substr(std::min(from, content.size())));
    s.CloseData();
    s.Send("226 sent\r\n");
}

void MemoryFtpServer::Store(ScriptedSession& s, const std::string& name, bool append) {
    s.Send("150 send it\r\n");
    if (!s.AcceptData(10000)) return;
    // Read once, so that a test changing the code during an upload cannot mix a failed and a
    // successful ending.
    const int failCode = storeFailCode.load();
    const bool unanswered = failCode != 0 && storeFailUnanswered;
    std::string received;
    if (unanswered) {
        // Stops reading once the limit is reached and closes the data connection, perhaps while
        // the client is still sending. The other branch takes the whole upload before it answers.
        while (received.size() < storeFailAfter) {
            std::string piece = s.ReceiveSome(30000);
            if (piece.empty()) break;
            received += piece;
        }
    } else {
        received = s.ReceiveData(30000);
    }
    s.CloseData();
    // Keeps what fitted before the failure: of 10000 bytes with a limit of 4096, the first 4096
    // stay as a partial file. The unanswered branch needs the cut too, as its last piece can go
    // past the limit.
    if (failCode != 0) received.resize(std::min(received.size(), storeFailAfter.load()));
    {
        std::lock_guard lock(mutex_);
        // A name that is not there yet is created empty, so APPE to a new file works like STOR.
        std::string& file = files_[name];
        file = append ? file + received : received;
    }
    // With a code of 452 the client gets "452 disk full". In the unanswered case it gets nothing
    // and is left waiting on the control connection.
    if (!unanswered) s.Send(failCode != 0 ? std::to_string(failCode) + " disk full\r\n" : "226 stored\r\n");
}

}  // namespace ftptest
