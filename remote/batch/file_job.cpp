#include "remote/batch/file_job.h"

#include "remote/batch/batch_connection.h"
#include "remote/download.h"
#include "remote/listing_parser.h"
#include "remote/transfer_selection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Where the file goes once its existing target had its answer.
struct Target {
    std::string path;         // the local path of a download, the remote one of an upload
    bool placeholder = false; // an empty file made to hold a free name
    bool skip = false;
    bool resume = false; // goes on from the end of the shorter target
};

ExistingDecision ask(BatchState& state, const FileJob& job, const TargetFacts& facts) {
    std::lock_guard lock(state.questionLock());
    return state.observer().existingTarget(job, facts);
}

// The target after the user's answer (or the default); nothing when the
// answer names no usable file.
std::optional<Target> answered(BatchState& state, const FileJob& job, const TargetFacts& facts,
                               const std::string& path) {
    const ExistingDecision decision = ask(state, job, facts);
    switch (decision.action) {
    case ExistingAction::Stop:
        state.cancel();
        return Target{path, false, true};
    case ExistingAction::Skip:
        return Target{path, false, true};
    case ExistingAction::Rename:
        if (!isAcceptableRemoteName(decision.newName)) {
            return std::nullopt;
        }
        return Target{directoryOf(path) + "/" + decision.newName, false, false};
    case ExistingAction::Resume:
        // Only bytes can go on where they ended; text is sent whole again.
        return Target{path, false, false, state.request().transferType == FTP_TYPE_BINARY};
    case ExistingAction::Overwrite:
        break;
    }
    return Target{path, false, false};
}

std::optional<Target> downloadTarget(BatchState& state, const FileJob& job) {
    struct stat info {};
    if (::lstat(job.localPath.c_str(), &info) != 0) {
        return Target{job.localPath};
    }
    if (S_ISDIR(info.st_mode)) {
        return std::nullopt; // a directory of that name is no file to replace
    }
    if (state.request().uniqueNames) {
        const auto unique = createUniqueFile(directoryOf(job.localPath), nameOf(job.localPath));
        if (!unique) {
            return std::nullopt;
        }
        return Target{*unique, true, false};
    }
    const TargetFacts facts{static_cast<std::uint64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec)};
    return answered(state, job, facts, job.localPath);
}

std::optional<Target> uploadTarget(BatchState& state, const FileJob& job) {
    // With unique names every upload takes a name the server makes unique.
    if (!job.existingTarget || state.request().uniqueNames) {
        return Target{job.remotePath};
    }
    return answered(state, job, *job.existingTarget, job.remotePath);
}

// The transfer: 0, or the library's error code.
std::uint32_t transfer(const BatchRequest& request, const FileJob& job, const Target& target) {
    const BatchLogin& login = request.login;
    int result = 0;
    const char* openMode = target.resume ? "a" : "w";
    if (request.direction == BatchDirection::Download && job.factsListed) {
        // The listing told size and time: no SIZE and MDTM round trips per file.
        FtpRemoteFacts facts;
        facts.exists = facts.sizeKnown = facts.modifiedKnown = true;
        facts.size = job.size;
        facts.modified = job.modified;
        result = ftpGetKnown(login.host, login.userId, login.password, login.account, target.path,
                             job.remotePath, openMode, request.transferType, facts);
    } else if (request.direction == BatchDirection::Download) {
        result = ftpGet(login.host, login.userId, login.password, login.account, target.path,
                        job.remotePath, openMode, request.transferType);
    } else if (target.resume) {
        result = ftpPutResume(login.host, login.userId, login.password, login.account,
                              job.localPath, target.path, request.transferType);
    } else if (request.uniqueNames) {
        result = ftpPutUnique(login.host, login.userId, login.password, login.account,
                              job.localPath, target.path, request.transferType);
    } else {
        result = ftpPut(login.host, login.userId, login.password, login.account, job.localPath,
                        target.path, request.transferType);
    }
    return result == 0 ? 0 : ftpErrorCode();
}

} // namespace

JobOutcome runFileJob(BatchState& state, const FileJob& job, bool extraConnection) {
    const bool download = state.request().direction == BatchDirection::Download;
    const std::optional<Target> target =
        download ? downloadTarget(state, job) : uploadTarget(state, job);
    if (!target) {
        state.fail({job.relativePath, FTP_ERR_LOCAL_FILE, {}}, true);
        return JobOutcome::Finished;
    }
    if (target->skip) {
        state.fileSkipped(job);
        return JobOutcome::Finished;
    }
    FileJob moved = job;
    (download ? moved.localPath : moved.remotePath) = target->path;
    state.observer().fileStarted(moved);
    const std::uint32_t error = transfer(state.request(), moved, *target);
    const std::string reply = error != 0 ? ftpLastReply() : std::string();
    const std::uint64_t kept =
        error != 0 && download ? keptForResuming(target->path, target->placeholder, target->resume)
                               : 0;
    if (error != 0 && target->placeholder) {
        ::unlink(target->path.c_str());      // the empty file only held the name
        ftpDiscardPartialFile(target->path); // and a made-up name is never asked for again
    }
    if (error != 0 && extraConnection && refusedAnotherConnection(error)) {
        state.observer().fileReturned(moved);
        return JobOutcome::ConnectionRefused;
    }
    state.observer().fileFinished(moved, error, kept);
    // A file the user stopped is neither done nor failed: what arrived waits
    // for the next run.
    if (error == 0) {
        state.fileDone(job);
    } else {
        state.fail({job.relativePath, error, reply}, true);
    }
    return JobOutcome::Finished;
}
