/*
 * Runs a scripted FTP peer on loopback for tests. A ScriptedServer listens on a kernel-chosen port
 * and, on a thread of its own, accepts one control connection per script in turn and hands each to
 * a new ScriptedSession. The session buffers control bytes, splits them into command lines and
 * answers FEAT itself. It records every other line in the transcript that it shares with the
 * server under the server's mutex. Data connections are passive only: the session listens on a
 * second loopback port, names it in a 229 reply and accepts the client there. Accepts and reads
 * wait through poll with a timeout, so a silent client ends the script instead of hanging the
 * test.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace qorftp::test {
namespace {

int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Returns the accepted socket, or -1 when nothing arrives within timeoutMs or poll fails; accept4
// itself can also return -1.
int acceptWithin(int listener, int timeoutMs) {
    pollfd entry{listener, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMs) <= 0) {
        return -1;
    }
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, so false means the client has gone.
bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// Setting fd to -1 makes a second call close nothing, for example the destructor after an earlier
// closeData.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
    }
    fd = -1;
}

} // namespace

ScriptedSession::ScriptedSession(int controlFd, std::vector<std::string>& transcript,
                                 std::mutex& mutex)
    : m_control(controlFd), m_transcript(transcript), m_mutex(mutex) {}

// Closes in order: data, data listener, control. After takeControl, m_control is -1, so the
// handed-over socket stays open.
ScriptedSession::~ScriptedSession() {
    closeData();
    closeFd(m_dataListener);
    closeControl();
}

void ScriptedSession::reply(const std::string& text) {
    sendRaw(text + "\r\n");
}

bool ScriptedSession::sendRaw(const std::string& bytes) {
    return sendAll(m_control, bytes);
}

// Returns a line already in the buffer before touching the socket; only without an LF does it poll
// for up to 30 s and append up to 1024 bytes. A timeout, an error or the end of the stream gives
// an empty string, and so does an empty command line.
std::string ScriptedSession::command() {
    for (;;) {
        // Split at LF, as many servers do, so that a bare LF the client let
        // through shows in the transcript as a command of its own.
        const auto end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            // Removes one trailing CR, so "USER a\r\n" and "USER a\n" both give "USER a".
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // The loop goes on to the next line, so neither the script nor the transcript sees
            // FEAT, unless answerFeat set an empty answer.
            if (line == "FEAT" && !m_featAnswer.empty()) {
                reply(m_featAnswer);
                continue;
            }
            // The transcript is read by transcript() on the test thread while this runs on the
            // server thread.
            std::lock_guard lock(m_mutex);
            m_transcript.push_back(line);
            return line;
        }
        pollfd entry{m_control, POLLIN, 0};
        if (::poll(&entry, 1, 30000) <= 0) {
            return {};
        }
        char chunk[1024];
        const ssize_t count = ::recv(m_control, chunk, sizeof chunk, 0);
        if (count <= 0) {
            return {};
        }
        m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
}

// Only fills m_buffer and consumes nothing, so a following command() returns the waiting line. The
// deadline is fixed once and each poll gets only the time left, so several partial chunks still
// end within timeoutMs.
bool ScriptedSession::commandWaiting(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_buffer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        pollfd entry{m_control, POLLIN, 0};
        if (left <= 0 || ::poll(&entry, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char chunk[1024];
        const ssize_t count = ::recv(m_control, chunk, sizeof chunk, 0);
        if (count <= 0) {
            return false;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
    return true;
}

// The two lines are answered and recorded without checking that they are USER and PASS.
void ScriptedSession::logIn() {
    reply("220 scripted server");
    command();
    reply("331 password please");
    command();
    reply("230 logged in");
}

void ScriptedSession::serve(const std::string& listing,
                            const std::map<std::string, std::string>& answers,
                            const std::map<std::string, std::string>& files) {
    logIn();
    // Stops when command returns empty: the end of the stream, 30 s of silence or an empty line.
    for (std::string line = command(); !line.empty(); line = command()) {
        // The verb is the text before the first space, or the whole line, and the file name is
        // everything after that space: "RETR a b.txt" looks up "a b.txt".
        const std::size_t blank = line.find(' ');
        const std::string verb = line.substr(0, blank);
        const auto file =
            blank == std::string::npos ? files.end() : files.find(line.substr(blank + 1));
        // An exact match in answers wins over every built-in verb, QUIT included.
        if (const auto answer = answers.find(line); answer != answers.end()) {
            reply(answer->second);
        } else if (verb == "SIZE" && file != files.end()) {
            reply("213 " + std::to_string(file->second.size()));
        } else if (verb == "RETR" && file != files.end()) {
            // Sends over the data connection that an earlier EPSV accepted. The 226 follows only
            // after the data socket is closed, so the client sees the end of the data before the
            // completion reply.
            reply("150 here it comes");
            sendData(file->second);
            closeData();
            reply("226 done");
        } else if (verb == "CWD") {
            reply("250 ok");
        } else if (verb == "PWD") {
            reply("257 \"/\" is the directory");
        } else if (verb == "TYPE") {
            reply("200 ok");
        } else if (verb == "EPSV") {
            // The 229 goes out before the accept, because the client connects only after reading
            // the port; acceptData then waits up to 10 s.
            const int port = listenForData();
            reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
            acceptData();
        } else if (verb == "LIST" || verb == "MLSD") {
            reply("150 here it comes");
            sendData(listing);
            closeData();
            reply("226 done");
        } else if (verb == "QUIT") {
            reply("221 bye");
            return;
        } else {
            reply("502 not here");
        }
    }
}

// Closes any earlier data listener first, so each EPSV gets a fresh port and the old listener is
// not left open.
int ScriptedSession::listenForData() {
    closeFd(m_dataListener);
    int port = 0;
    m_dataListener = listenOnLoopback(port);
    return port;
}

// Reads one command line without checking that it is EPSV.
void ScriptedSession::passiveData() {
    command(); // EPSV
    const int port = listenForData();
    reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
    acceptData();
}

bool ScriptedSession::acceptData() {
    m_data = acceptWithin(m_dataListener, 10000);
    return m_data >= 0;
}

bool ScriptedSession::sendData(const std::string& bytes) {
    return sendAll(m_data, bytes);
}

// Reads until the end of the stream, an error or 10 s without data, and returns whatever arrived
// by then. *reset is written only when recv ends the loop: true for ECONNRESET, false for an
// orderly close. On a timeout it keeps its value.
std::string ScriptedSession::receiveData(bool* reset) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        pollfd entry{m_data, POLLIN, 0};
        if (::poll(&entry, 1, 10000) <= 0) {
            break;
        }
        const ssize_t count = ::recv(m_data, chunk, sizeof chunk, 0);
        if (count <= 0) {
            if (reset != nullptr) {
                *reset = count < 0 && errno == ECONNRESET;
            }
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
}

void ScriptedSession::closeData() {
    closeFd(m_data);
}

void ScriptedSession::closeControl() {
    closeFd(m_control);
}

// After this the session no longer owns the socket: the destructor's closeControl sees -1, so the
// connection outlives the session and the caller must close it.
int ScriptedSession::takeControl() {
    const int fd = m_control;
    m_control = -1;
    return fd;
}

ScriptedServer::ScriptedServer(Script script)
    : ScriptedServer(std::vector<Script>{std::move(script)}) {}

// The initializer of m_listener fills m_port. The thread gives each connection 30 s to arrive and
// stops at the first that does not come. Each session is destroyed, closing its sockets, before
// the next accept.
ScriptedServer::ScriptedServer(std::vector<Script> scripts) : m_listener(listenOnLoopback(m_port)) {
    m_thread = std::thread([this, scripts = std::move(scripts)] {
        for (const Script& script : scripts) {
            const int control = acceptWithin(m_listener, 30000);
            if (control < 0) {
                return;
            }
            ScriptedSession session(control, m_transcript, m_mutex);
            script(session);
        }
    });
}

// Joins first, so the thread no longer uses m_listener when it is closed.
ScriptedServer::~ScriptedServer() {
    join();
    closeFd(m_listener);
}

std::vector<std::string> ScriptedServer::transcript() const {
    std::lock_guard lock(m_mutex);
    return m_transcript;
}

void ScriptedServer::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace qorftp::test
