// Moves a whole folder with the program's batch engine (FolderBatch): its
// walk, its job queue and its N workers, each on a connection of its own.
// Prints the files and bytes moved and the seconds, connection and login
// included.
//
//   qorftp_batch_bench HOST USER PASSWORD download REMOTE_DIR LOCAL_DIR CONNECTIONS
//   qorftp_batch_bench HOST USER PASSWORD upload   LOCAL_DIR REMOTE_DIR CONNECTIONS
//
// The folder goes into the target directory under its own name, as when the
// user drops it there; a missing remote target directory is made first. A
// relative remote path lies below the login directory. PASSWORD "-" takes
// the password from QORFTP_FTP_PASSWORD (not in the process list).

#include "ftp/ftp_library.h"
#include "remote/batch/folder_batch.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

int usage() {
    std::fprintf(stderr, "usage: qorftp_batch_bench HOST USER PASSWORD "
                         "download REMOTE_DIR LOCAL_DIR N | upload LOCAL_DIR REMOTE_DIR N\n");
    return 2;
}

// "a/b/c" → "a/b" and "c"; "c" → "" and "c".
std::pair<std::string, std::string> splitLast(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {"", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        return usage();
    }
    BatchRequest request;
    request.login = {argv[1], argv[2], argv[3], ""};
    if (request.login.password == "-") {
        const char* fromEnvironment = std::getenv("QORFTP_FTP_PASSWORD");
        request.login.password = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    const std::string direction = argv[4];
    const std::string from = argv[5];
    const std::string to = argv[6];
    request.connections = std::atoi(argv[7]);
    if ((direction != "download" && direction != "upload") || request.connections < 1 ||
        request.connections > BatchMaxConnections) {
        return usage();
    }
    const BatchLogin& login = request.login;
    const auto [fromDirectory, name] = splitLast(from);
    request.entries = {{name, true}};
    const auto start = std::chrono::steady_clock::now();
    if (direction == "download") {
        request.direction = BatchDirection::Download;
        request.remoteDirectory = fromDirectory;
        request.localDirectory = to;
    } else {
        request.direction = BatchDirection::Upload;
        request.localDirectory = fromDirectory.empty() ? "." : fromDirectory;
        request.remoteDirectory = to;
        // Made as part of the timed run, as lftp makes its target too.
        if (ftpMakeDir(login.host, login.userId, login.password, login.account, to) != 0 &&
            ftpErrorCode() != FTP_ERR_REFUSED) {
            std::fprintf(stderr, "making %s failed: %s\n", to.c_str(), ftpLastReply().c_str());
            return 1;
        }
    }
    FolderBatch batch(std::move(request));
    const BatchReport report = batch.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ftpLogoff();
    if (!report.failures.empty() || report.counts.filesDone != report.counts.filesTotal) {
        for (const BatchFailure& failure : report.failures) {
            std::fprintf(stderr, "%s failed with error code %u: %s\n", failure.path.c_str(),
                         failure.error, failure.reply.c_str());
        }
        return 1;
    }
    std::printf("files %llu bytes %llu seconds %.3f connections %d\n",
                static_cast<unsigned long long>(report.counts.filesDone),
                static_cast<unsigned long long>(report.counts.bytesDone), seconds,
                report.connectionsUsed);
    return 0;
}
