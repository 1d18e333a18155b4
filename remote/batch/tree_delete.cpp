/*
 * Walks the picked entries once with a visitor that only records paths, then deletes from that
 * record. readRemoteTree fills a RemoteTree, and deleteRemoteTree is handed that same RemoteTree
 * later, so what the user is asked about and what goes are the same paths. Nothing is deleted
 * while the walk runs.
 */
#include "remote/batch/tree_delete.h"

namespace {

class TreeCollector : public TreeVisitor {
  public:
    explicit TreeCollector(RemoteTree& tree) : m_tree(tree) {}

    bool directory(const std::string&, const std::string& path) override {
        // Paths arrive in walk order, parents before children; deleteRemoteTree relies on that
        // order.
        m_tree.directories.push_back(path);
        return true;
    }
    void file(const FoundFile& file) override { m_tree.files.push_back(file.path); }
    void failed(const BatchFailure& failure) override { m_tree.unread.push_back(failure); }

  private:
    RemoteTree& m_tree;
};

} // namespace

RemoteTree readRemoteTree(const RemoteWalkSettings& settings, const std::string& root,
                          const std::vector<BatchEntry>& entries) {
    RemoteTree tree;
    TreeCollector collector(tree);
    RemoteWalkSettings walk = settings;
    // With links handed on as files, a link is removed as itself and the walk never enters what it
    // points at, whatever the caller asked.
    walk.followLinks = false;
    walkRemoteTrees(walk, root, entries, collector);
    return tree;
}

std::optional<BatchFailure>
deleteRemoteTree(const RemoteWalkSettings& settings, const RemoteTree& tree,
                 const std::function<void(const std::string&)>& onStep) {
    const BatchLogin& login = settings.login;
    for (const std::string& file : tree.files) {
        // Checked before each path, so a cancel names the first path left standing; those before
        // it are already gone.
        if (settings.cancelled && settings.cancelled()) {
            return BatchFailure{file, FTP_ERR_ABORTED, {}};
        }
        onStep(file);
        if (ftpDeleteFile(login.host, login.userId, login.password, login.account, file) != 0) {
            return BatchFailure{file, ftpErrorCode(), ftpLastReply()};
        }
    }
    // Walking the parents-first list backwards removes each child before its parent: [/a, /a/b]
    // goes as /a/b, then /a.
    for (auto directory = tree.directories.rbegin(); directory != tree.directories.rend();
         ++directory) {
        if (settings.cancelled && settings.cancelled()) {
            return BatchFailure{*directory, FTP_ERR_ABORTED, {}};
        }
        onStep(*directory);
        if (ftpRemoveDir(login.host, login.userId, login.password, login.account, *directory) !=
            0) {
            return BatchFailure{*directory, ftpErrorCode(), ftpLastReply()};
        }
    }
    return std::nullopt;
}
