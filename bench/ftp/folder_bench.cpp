// Moves a whole folder with the FTP library over several connections of one
// login, the way a batch does: the walk first, then N threads that each take
// the next file over a connection of their own, with absolute paths (no
// change of directory per file). Prints the files and bytes moved and the
// seconds, connection and login included.
//
//   qorftp_folder_bench HOST USER PASSWORD download REMOTE_DIR LOCAL_DIR CONNECTIONS
//   qorftp_folder_bench HOST USER PASSWORD upload   LOCAL_DIR REMOTE_DIR CONNECTIONS
//
// The folder goes into the target directory under its own name, as with
// qorftp_batch_bench; a missing remote target directory is made first. A
// relative remote directory lies below the login directory. PASSWORD
// "-" takes the password from QORFTP_FTP_PASSWORD (not in the process list).
// The listing is read as the bench's own tree needs: names without blanks.

#include "ftp/ftp_library.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Login {
    std::string host, user, password;
};

struct Job {
    std::string from, to;
    std::uint64_t size = 0;
    FtpRemoteFacts facts; // a download's: what the listing told
};

int usage() {
    std::fprintf(stderr, "usage: qorftp_folder_bench HOST USER PASSWORD "
                         "download REMOTE_DIR LOCAL_DIR N | upload LOCAL_DIR REMOTE_DIR N\n");
    return 2;
}

// The modification time of a Unix listing line ("Dec 17 03:49" within the
// last half year, "Dec 17 2025" before), to the minute, in UTC as the server
// writes it; false for another form.
bool listedTime(const std::string& month, const std::string& day, const std::string& timeOrYear,
                std::int64_t& seconds) {
    static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::size_t at = month.size() == 3 ? months.find(month) : std::string::npos;
    if (at == std::string::npos || at % 3 != 0) {
        return false;
    }
    std::tm parts{};
    parts.tm_mon = static_cast<int>(at / 3);
    parts.tm_mday = std::atoi(day.c_str());
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    ::gmtime_r(&now, &today);
    if (timeOrYear.find(':') != std::string::npos) {
        parts.tm_year = today.tm_year;
        parts.tm_hour = std::atoi(timeOrYear.c_str());
        parts.tm_min = std::atoi(timeOrYear.c_str() + timeOrYear.find(':') + 1);
    } else {
        parts.tm_year = std::atoi(timeOrYear.c_str()) - 1900;
    }
    seconds = ::timegm(&parts);
    if (timeOrYear.find(':') != std::string::npos && seconds > now + 86400) {
        --parts.tm_year; // a time without a year lies in the last twelve months
        seconds = ::timegm(&parts);
    }
    return true;
}

bool fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "%s %s failed with error code %u: %s\n", what, name.c_str(),
                 ftpErrorCode(), ftpLastReply().c_str());
    return false;
}

// Lists the remote tree below directory into jobs, making the local directories.
bool walkRemote(const Login& login, const std::string& directory, const fs::path& into,
                const fs::path& scratch, std::vector<Job>& jobs) {
    fs::create_directories(into);
    if (ftpChangeDir(login.host, login.user, login.password, "", directory) != 0 ||
        ftpListToFile(login.host, login.user, login.password, "", scratch.string(), "") != 0) {
        return fail("listing", directory);
    }
    std::ifstream listing(scratch);
    std::vector<std::string> subdirectories;
    for (std::string line; std::getline(listing, line);) {
        std::istringstream fields(line);
        std::string mode, links, owner, group, size, month, day, time, name;
        if (!(fields >> mode >> links >> owner >> group >> size >> month >> day >> time >> name)) {
            continue;
        }
        if (mode.front() == 'd' && name != "." && name != "..") {
            subdirectories.push_back(name);
        } else if (mode.front() == '-') {
            Job job{directory + "/" + name, (into / name).string(), std::stoull(size), {}};
            job.facts.exists = true;
            job.facts.sizeKnown = true;
            job.facts.size = job.size;
            job.facts.modifiedKnown = listedTime(month, day, time, job.facts.modified);
            jobs.push_back(std::move(job));
        }
    }
    for (const std::string& name : subdirectories) {
        if (!walkRemote(login, directory + "/" + name, into / name, scratch, jobs)) {
            return false;
        }
    }
    return true;
}

bool walkLocal(const Login& login, const fs::path& from, const std::string& into,
               std::vector<Job>& jobs) {
    if (ftpQuote(login.host, login.user, login.password, "", "MKD " + into) != 0) {
        return fail("making", into);
    }
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string target = into + "/" + entry.path().filename().string();
        if (entry.is_directory()) {
            if (!walkLocal(login, entry.path(), target, jobs)) {
                return false;
            }
        } else if (entry.is_regular_file()) {
            jobs.push_back({entry.path().string(), target, entry.file_size(), {}});
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        return usage();
    }
    Login login{argv[1], argv[2], argv[3]};
    if (login.password == "-") {
        const char* fromEnvironment = std::getenv("QORFTP_FTP_PASSWORD");
        login.password = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    const std::string direction = argv[4];
    std::string from = argv[5];
    std::string to = argv[6];
    const int connections = std::atoi(argv[7]);
    if ((direction != "download" && direction != "upload") || connections < 1 ||
        connections > FTP_MAX_CONNECTIONS) {
        return usage();
    }
    const bool download = direction == "download";

    const auto start = std::chrono::steady_clock::now();
    // A relative remote directory lies below the one the login starts in.
    std::string& remote = download ? from : to;
    if (remote.front() != '/') {
        std::string home;
        if (ftpLoginDirectory(login.host, login.user, login.password, "", home) != 0) {
            fail("asking for", "the login directory");
            return 1;
        }
        remote = (home == "/" ? "" : home) + "/" + remote;
    }
    if (!download) {
        // Refused when it is there; any other failure shows at the folder's own MKD.
        ftpQuote(login.host, login.user, login.password, "", "MKD " + to);
    }
    const std::string name = fs::path(from).filename().string();
    to += "/" + name;
    std::vector<Job> jobs;
    const fs::path scratch =
        fs::temp_directory_path() / ("qorftp-folder-bench-listing-" + std::to_string(::getpid()));
    const bool walked =
        download ? walkRemote(login, from, to, scratch, jobs) : walkLocal(login, from, to, jobs);
    fs::remove(scratch);
    if (!walked) {
        return 1;
    }
    std::mutex queueMutex;
    std::size_t next = 0;
    std::uint64_t bytes = 0;
    bool failed = false;
    std::vector<std::thread> workers;
    for (int number = 0; number < connections; ++number) {
        workers.emplace_back([&, number] {
            ftpUseConnection(number);
            for (;;) {
                Job job;
                {
                    std::lock_guard lock(queueMutex);
                    if (next == jobs.size() || failed) {
                        break;
                    }
                    job = jobs[next++];
                }
                // A download takes the size and time its listing told.
                const int result =
                    download ? ftpGetKnown(login.host, login.user, login.password, "", job.to,
                                           job.from, "w", FTP_TYPE_BINARY, job.facts)
                             : ftpPut(login.host, login.user, login.password, "", job.from, job.to,
                                      FTP_TYPE_BINARY);
                std::lock_guard lock(queueMutex);
                if (result != 0) {
                    failed = !fail(download ? "download" : "upload", job.from);
                } else {
                    bytes += job.size;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ftpLogoff();
    if (failed) {
        return 1;
    }
    std::printf("files %zu bytes %llu seconds %.3f\n", jobs.size(),
                static_cast<unsigned long long>(bytes), seconds);
    return 0;
}
