#pragma once
// A scripted FTP peer on 127.0.0.1 for the server misbehaviour a real server
// does not show: replies without a code, endless replies, nonsense PASV
// numbers, a close in the middle of a transfer. The test's script runs on a
// thread of its own, answers the client's commands as written, and every
// command line the client sent is recorded (a transcript).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorftp::test {

class ScriptedSession {
  public:
    ScriptedSession(int controlFd, std::vector<std::string>& transcript, std::mutex& mutex);
    ~ScriptedSession();

    // Sends text followed by CR LF.
    void reply(const std::string& text);
    // Sends bytes as they are; false once the client has gone.
    bool sendRaw(const std::string& bytes);
    // The next command line without its LF or CR LF, recorded; empty at end of stream.
    std::string command();
    // True when the next command line is here already or arrives within
    // timeoutMs: the client sent it without waiting for an answer.
    bool commandWaiting(int timeoutMs);
    // Greeting, USER -> 331, PASS -> 230.
    void logIn();
    // The login, then answers as a plain server would until QUIT or the end:
    // CWD (250), PWD (257 "/"), TYPE (200), EPSV, LIST and MLSD with listing
    // as their data, SIZE and RETR of the files (name to content); a command
    // line found in answers gets that reply instead (CR LF between the lines
    // of a multi-line one), anything else 502.
    void serve(const std::string& listing, const std::map<std::string, std::string>& answers = {},
               const std::map<std::string, std::string>& files = {});
    // How FEAT is answered, before the script sees it and without a line in
    // the transcript: "502 ..." (a server without FEAT) unless a script gives
    // the whole answer here ("211-Features:\r\n MLST ...\r\n211 End"); an
    // empty answer leaves FEAT to the script.
    void answerFeat(std::string answer) { m_featAnswer = std::move(answer); }
    // Listens for a data connection; returns the port.
    int listenForData();
    // Takes the client's EPSV, answers it with a port of its own and accepts
    // the data connection there.
    void passiveData();
    // Accepts the data connection (waits at most 10 s).
    bool acceptData();
    bool sendData(const std::string& bytes);
    // Everything the client sends on the data connection, until it closes it;
    // reset (when given) tells whether it ended with a reset.
    std::string receiveData(bool* reset = nullptr);
    void closeData();
    // Closes the control connection.
    void closeControl();
    // Hands the control connection over to the caller, who closes it: the
    // next script runs while this connection stays open.
    int takeControl();

  private:
    int m_control;
    int m_dataListener = -1;
    int m_data = -1;
    std::string m_buffer;
    std::string m_featAnswer = "502 FEAT not implemented";
    std::vector<std::string>& m_transcript;
    std::mutex& m_mutex;
};

class ScriptedServer {
  public:
    using Script = std::function<void(ScriptedSession&)>;

    // Listens at once; the script runs for the first client that connects.
    explicit ScriptedServer(Script script);
    // One script per connection, in the order the client opens them.
    explicit ScriptedServer(std::vector<Script> scripts);
    ~ScriptedServer(); // waits for the script to end

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The command lines received so far.
    std::vector<std::string> transcript() const;
    // Waits until the script has ended.
    void join();

  private:
    int m_port = 0; // before m_listener, which sets it
    int m_listener = -1;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_transcript;
    std::thread m_thread;
};

} // namespace qorftp::test
