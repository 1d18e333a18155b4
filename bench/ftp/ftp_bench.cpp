// Runs one operation of the FTP library against a server and prints the bytes
// moved and the seconds it took, connection and login included.
//
//   qorftp_ftp_bench HOST[:PORT] USER PASSWORD get  REMOTE LOCAL [ascii|binary]
//   qorftp_ftp_bench HOST[:PORT] USER PASSWORD put  LOCAL REMOTE [ascii|binary]
//   qorftp_ftp_bench HOST[:PORT] USER PASSWORD list REMOTE_DIR LOCAL_FILE
//
// PASSWORD "-" takes the password from QORFTP_FTP_PASSWORD, which keeps it
// out of the process list.

#include "ftp/ftp_library.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qorftp_ftp_bench HOST[:PORT] USER PASSWORD "
                         "get REMOTE LOCAL [ascii|binary] | put LOCAL REMOTE [ascii|binary] | "
                         "list REMOTE_DIR LOCAL_FILE\n");
    return 2;
}

long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        return usage();
    }
    const std::string host = argv[1];
    const std::string user = argv[2];
    std::string password = argv[3];
    if (password == "-") {
        const char* fromEnvironment = std::getenv("QORFTP_FTP_PASSWORD");
        password = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    const std::string operation = argv[4];
    const std::string first = argv[5];
    const std::string second = argv[6];
    const int type = argc > 7 && std::string(argv[7]) == "ascii" ? FTP_TYPE_ASCII : FTP_TYPE_BINARY;

    const auto start = std::chrono::steady_clock::now();
    int result = 0;
    long long bytes = 0;
    if (operation == "get") {
        result = ftpGet(host, user, password, "", second, first, "w", type);
        bytes = fileSize(second);
    } else if (operation == "put") {
        result = ftpPut(host, user, password, "", first, second, type);
        bytes = fileSize(first);
    } else if (operation == "list") {
        result = ftpChangeDir(host, user, password, "", first);
        if (result == 0) {
            result = ftpListToFile(host, user, password, "", second, "");
        }
        bytes = fileSize(second);
    } else {
        return usage();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ftpLogoff();
    if (result != 0) {
        std::fprintf(stderr, "%s failed with error code %u\n", operation.c_str(), ftpErrorCode());
        return 1;
    }
    std::printf("bytes %lld seconds %.3f\n", bytes, seconds);
    return 0;
}
