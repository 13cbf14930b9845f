// Our own small FTP server for misbehaving peers: every control connection
// runs the test's script on a thread of the server, with helpers to read
// commands, send raw reply text and serve a passive data connection.
//   ScriptedFtpServer server([](ScriptedSession& s) {
//       s.Send("220-hello\r\n220 ready\r\n");
//       s.Expect("USER");  ...
//   });
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ftptest {

class ScriptedSession {
public:
    explicit ScriptedSession(int fd) : fd_(fd) {}
    ~ScriptedSession();
    // Sends raw bytes (the script writes the CR LF itself).
    bool Send(const std::string& bytes);
    // Reads one command line without CR LF; empty at the end (or time-out).
    std::string ReadLine(int timeoutMs = 30000);
    // Reads a line and answers reply when it begins with the word; the line.
    std::string Expect(const std::string& word, const std::string& reply);
    // Answers the usual login (USER 331, PASS 230) after a greeting.
    void Login();
    // Opens a passive listener and answers "227 ... (h1,h2,h3,h4,p1,p2)"
    // with the given address text (empty: 127,0,0,1).
    bool ReplyPassive(const std::string& addressText = "");
    // Takes the client's data connection on the passive listener.
    bool AcceptData(int timeoutMs = 30000);
    // Connects to the address of a PORT command ("h1,h2,h3,h4,p1,p2"),
    // from the local address fromAddress (network order; 0: any).
    bool ConnectActive(const std::string& portArguments, uint32_t fromAddress = 0);
    bool SendData(const std::string& bytes);
    std::string ReceiveData(int timeoutMs = 30000);  // until the client closes
    std::string ReceiveSome(int timeoutMs = 30000);  // one receive call
    void CloseData();
    // Closes the control connection at once.
    void CloseControl();
    int ControlFd() const { return fd_; }
    int DataFd() const { return data_; }

private:
    int fd_;
    int listen_ = -1;
    int data_ = -1;
};

class ScriptedFtpServer {
public:
    using Script = std::function<void(ScriptedSession&)>;
    explicit ScriptedFtpServer(Script script);
    ~ScriptedFtpServer();
    uint16_t Port() const { return port_; }
    int Sessions() const { return sessions_.load(); }

private:
    void Serve();
    Script script_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};  // set by the destructor, read by the accept thread
    std::atomic<int> sessions_{0};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

}  // namespace ftptest
