#pragma once
// Small helpers shared by the FTP library tests.

#include "fixtures/ftp_test_server.h"
#include "ftp/ftp_library.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace qorftp::test {

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Bytes of every value, with CR, LF and CR LF in many places.
inline std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

// The size of a file; 0 while it does not exist.
inline std::uintmax_t sizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The hidden files the library keeps beside the targets in directory (partial
// downloads and their records), sorted.
inline std::vector<std::filesystem::path> hiddenFiles(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with(".")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The bytes of those hidden files together: what a download has kept so far.
inline std::uintmax_t hiddenBytes(const std::filesystem::path& directory) {
    std::uintmax_t bytes = 0;
    for (const std::filesystem::path& file : hiddenFiles(directory)) {
        bytes += sizeOf(file);
    }
    return bytes;
}

// Runs action once a file on either side holds enough bytes (looking for
// 30 s at most).
class WhenBytesArrive {
  public:
    WhenBytesArrive(std::function<std::uintmax_t()> bytes, std::uintmax_t enough,
                    std::function<void()> action)
        : m_thread([this, bytes = std::move(bytes), enough, action = std::move(action)] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (!m_stop && std::chrono::steady_clock::now() < end) {
                  if (bytes() >= enough) {
                      action();
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}
    ~WhenBytesArrive() {
        m_stop = true;
        m_thread.join();
    }
    WhenBytesArrive(const WhenBytesArrive&) = delete;
    WhenBytesArrive& operator=(const WhenBytesArrive&) = delete;

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A listening socket on 127.0.0.1 at a free port (written to port), with the
// backlog given; the caller closes it.
inline int listenOnLoopback(int backlog, int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd, backlog);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Cancels the running transfers once a file on either side holds enough bytes.
class CancelWhenBytesArrive : public WhenBytesArrive {
  public:
    explicit CancelWhenBytesArrive(std::function<std::uintmax_t()> bytes, std::uintmax_t enough = 1)
        : WhenBytesArrive(std::move(bytes), enough, [] { ftpCancelTransfers(); }) {}
};

// One login's calls, so that tests read like the worker code that uses them.
struct FtpLogin {
    std::string host;
    std::string user;
    std::string password;
    std::string account;

    // The test server's login, plain FTP as asked (ftp://): tests of
    // encryption name their own scheme.
    static FtpLogin of(const FtpTestServer& server) {
        return {"ftp://" + server.host(), server.user(), server.password(), ""};
    }
    int changeDir(const std::string& dir) const {
        return ftpChangeDir(host, user, password, account, dir);
    }
    int deleteFile(const std::string& name) const {
        return ftpDeleteFile(host, user, password, account, name);
    }
    int list(const std::string& localFile, const std::string& pattern = "") const {
        return ftpListToFile(host, user, password, account, localFile, pattern);
    }
    int get(const std::string& localPath, const std::string& remote,
            int type = FTP_TYPE_BINARY) const {
        return ftpGet(host, user, password, account, localPath, remote, "w", type);
    }
    // Goes on with the existing local file (open mode "a").
    int resumeGet(const std::string& localPath, const std::string& remote,
                  int type = FTP_TYPE_BINARY) const {
        return ftpGet(host, user, password, account, localPath, remote, "a", type);
    }
    int resumePut(const std::string& localPath, const std::string& remote,
                  int type = FTP_TYPE_BINARY) const {
        return ftpPutResume(host, user, password, account, localPath, remote, type);
    }
    int facts(const std::string& remote, FtpRemoteFacts& facts) const {
        return ftpRemoteFileFacts(host, user, password, account, remote, facts);
    }
    int put(const std::string& localPath, const std::string& remote,
            int type = FTP_TYPE_BINARY) const {
        return ftpPut(host, user, password, account, localPath, remote, type);
    }
    int putUnique(const std::string& localPath, const std::string& remote,
                  int type = FTP_TYPE_BINARY) const {
        return ftpPutUnique(host, user, password, account, localPath, remote, type);
    }
    int quote(const std::string& text) const {
        return ftpQuote(host, user, password, account, text);
    }
    int removeDir(const std::string& dir) const {
        return ftpRemoveDir(host, user, password, account, dir);
    }
    int site(const std::string& text) const { return ftpSite(host, user, password, account, text); }
};

} // namespace qorftp::test
