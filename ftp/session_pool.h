#pragma once
// The connections of the library: one session per login and connection
// number (the calling thread's choice, see ftpUseConnection()). A session
// outlives its connection: after a logoff or a dropped connection it still
// knows the directory to return to when the next call opens a new connection.

#include "ftp/connection_count.h"
#include "ftp/control_connection.h"
#include "ftp/socket.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ftp::detail {

struct Session {
    Session(Login sessionLogin, int connectionNumber, OpenConnectionCount openOfLogin)
        : login(std::move(sessionLogin)), number(connectionNumber),
          openConnectionsOfLogin(std::move(openOfLogin)) {}

    const Login login;
    // Which of the login's connections this is (0: the shared default).
    const int number;
    // The open connections of every session of this login.
    const OpenConnectionCount openConnectionsOfLogin;
    // Held for a whole call: two calls with one login take turns.
    std::mutex useMutex;
    // Lets a logoff shut down the sockets of a running call.
    AbortRegistry registry;
    // Guarded by useMutex; null while no connection is open.
    std::unique_ptr<ControlConnection> connection;
    // The CWD arguments that lead from the login directory to the current
    // one; usually one absolute path learnt from PWD. Guarded by useMutex.
    std::vector<std::string> directoryTrail;
    // Where the server puts the login (PWD right after a login); empty until a
    // caller asked for it, or when the server does not say it. Guarded by useMutex.
    std::string loginDirectory;
    // Set once a caller asked for the login directory: from then on every new
    // connection learns it before it moves. Guarded by useMutex.
    bool wantsLoginDirectory = false;
    // Set when a command sent behind another got no answer: the server gets
    // one command at a time from then on. Guarded by useMutex.
    bool oneCommandAtATime = false;
};

// The connection number the calling thread chose (ftpUseConnection()).
int chosenConnection();

// The open connections of a login, one count shared by all its sessions (FTP
// and SFTP keep their sessions apart, a login names only one of them).
OpenConnectionCount openConnectionsOf(const Login& login);

// The session of a login on the calling thread's connection, created on first use.
std::shared_ptr<Session> sessionFor(const Login& login);
// Every session, for the logoff.
std::vector<std::shared_ptr<Session>> allSessions();

} // namespace ftp::detail
