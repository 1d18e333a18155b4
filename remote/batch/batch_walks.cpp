#include "remote/batch/batch_walks.h"

#include "remote/batch/local_walk.h"
#include "remote/batch/remote_walk.h"
#include "remote/remote_listing.h"
#include "remote/transfer_selection.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>

namespace {

RemoteWalkSettings walkSettings(BatchState& state) {
    return {state.request().login, state.request().data, [&state] { return state.cancelled(); }};
}

// Where the walk hands its findings: failures and left-out parts to the
// batch, directories and files to the direction's own steps.
class BatchVisitor : public TreeVisitor {
  public:
    explicit BatchVisitor(BatchState& state) : m_state(state) {}

    void failed(const BatchFailure& failure) override {
        m_state.fail(failure, !failure.path.ends_with('/'));
    }
    void leftOut(const std::string& relativePath) override { m_state.leftOut(relativePath); }

  protected:
    BatchState& m_state;
};

class DownloadVisitor : public BatchVisitor {
  public:
    DownloadVisitor(BatchState& state) : BatchVisitor(state) {}

    // The local directory is made, or taken when it is one already; never a
    // link, which could lead the files out of the chosen directory.
    bool directory(const std::string& relativePath, const std::string&) override {
        const std::string path = localFilePath(m_state.request().localDirectory, relativePath);
        struct stat info {};
        if ((::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) ||
            ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            m_state.fail({relativePath + "/", FTP_ERR_LOCAL_FILE, {}}, false);
            return false;
        }
        return !m_state.cancelled();
    }

    void file(const FoundFile& file) override {
        FileJob job;
        job.relativePath = file.relativePath;
        job.remotePath = file.path;
        job.localPath = localFilePath(m_state.request().localDirectory, file.relativePath);
        job.size = file.size;
        job.modified = file.modified;
        job.factsListed = file.factsListed;
        m_state.found(std::move(job));
    }
};

// The name after the last "/".
std::string lastPart(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

class UploadVisitor : public BatchVisitor {
  public:
    UploadVisitor(BatchState& state, std::string root)
        : BatchVisitor(state), m_root(std::move(root)) {}

    // What the target directory holds already, for the files picked in it.
    std::uint32_t readRoot() { return readExisting(m_root); }

    // The remote directory is made; one that exists already is read, so that
    // its files are known before any of them is replaced.
    bool directory(const std::string& relativePath, const std::string&) override {
        const BatchLogin& login = m_state.request().login;
        const std::string path = remoteSubdirectoryPath(m_root, relativePath);
        m_existing.clear();
        if (ftpMakeDir(login.host, login.userId, login.password, login.account, path) == 0) {
            return !m_state.cancelled();
        }
        BatchFailure failure{relativePath + "/", ftpErrorCode(), ftpLastReply()};
        if (failure.error == FTP_ERR_REFUSED && readExisting(path) == 0) {
            return !m_state.cancelled();
        }
        m_state.fail(std::move(failure), false);
        return false;
    }

    void file(const FoundFile& file) override {
        FileJob job;
        job.relativePath = file.relativePath;
        job.remotePath = remoteSubdirectoryPath(m_root, file.relativePath);
        job.localPath = file.path;
        job.size = file.size;
        job.modified = file.modified;
        if (const auto existing = m_existing.find(lastPart(file.relativePath));
            existing != m_existing.end()) {
            job.existingTarget = existing->second;
        }
        m_state.found(std::move(job));
    }

  private:
    std::uint32_t readExisting(const std::string& path) {
        std::vector<ListingEntry> entries;
        const std::uint32_t error = readRemoteDirectory(walkSettings(m_state), path, entries);
        for (const ListingEntry& entry : entries) {
            m_existing[entry.name] = TargetFacts{entry.size, listingSeconds(entry)};
        }
        return error;
    }

    std::string m_root;
    // The entries of the directory whose files come now, by name.
    std::map<std::string, TargetFacts> m_existing;
};

bool picksFiles(const std::vector<BatchEntry>& entries) {
    for (const BatchEntry& entry : entries) {
        if (!entry.directory) {
            return true;
        }
    }
    return false;
}

// The remote directory of the request as an absolute path; a failure to
// reach it is the batch's failure.
bool findRemoteRoot(BatchState& state, const RemoteWalkSettings& settings, std::string& root) {
    if (const std::uint32_t error =
            absoluteRemoteDirectory(settings, state.request().remoteDirectory, root)) {
        state.fail({{}, error, ftpLastReply()}, false);
        return false;
    }
    return true;
}

} // namespace

void walkForDownload(BatchState& state) {
    const RemoteWalkSettings settings = walkSettings(state);
    std::string root;
    if (!findRemoteRoot(state, settings, root)) {
        return;
    }
    DownloadVisitor visitor(state);
    walkRemoteTrees(settings, root, state.request().entries, visitor);
}

void walkForUpload(BatchState& state) {
    const RemoteWalkSettings settings = walkSettings(state);
    std::string root;
    if (!findRemoteRoot(state, settings, root)) {
        return;
    }
    UploadVisitor visitor(state, root);
    if (picksFiles(state.request().entries)) {
        if (const std::uint32_t error = visitor.readRoot()) {
            state.fail({{}, error, ftpLastReply()}, false);
            return;
        }
    }
    walkLocalTrees(state.request().localDirectory, state.request().entries, visitor,
                   [&state] { return state.cancelled(); });
}
