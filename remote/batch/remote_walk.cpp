#include "remote/batch/remote_walk.h"

#include "remote/directory_cache.h"
#include "remote/listing_parser.h"
#include "remote/remote_listing.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <vector>

namespace {

// A directory waiting to be walked.
struct PendingDirectory {
    std::string relativePath;
    std::string remotePath;
    int depth = 0;
    bool link = false;
    std::string linkTarget;
    std::string identity; // the listing's "unique" fact; empty when not told
};

// "/a/b/../c/." as "/a/c": a link's target as a path to compare, without asking
// the server. Steps above the root stay at the root.
std::string normalizedPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        parts.push_back(part);
    }
    std::string normalized;
    for (const std::string_view part : parts) {
        normalized += '/';
        normalized += part;
    }
    return normalized.empty() ? "/" : normalized;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The library's words for the failure of the call just made.
BatchFailure failureOf(const std::string& path) {
    return BatchFailure{path, ftpErrorCode(), ftpLastReply()};
}

int enterDirectory(const RemoteWalkSettings& settings, const std::string& path) {
    const BatchLogin& login = settings.login;
    return enterRemoteDirectory(login.host, login.userId, login.password, login.account, path,
                                settings.data);
}

// The entries of the directory the connection is in, hidden ones too. 0, or
// the library's error code (a local one when no listing file could be made).
std::uint32_t listCurrentDirectory(const BatchLogin& login, std::vector<ListingEntry>& entries) {
    const std::string file = makeListingFile();
    if (file.empty()) {
        return FTP_ERR_LOCAL_FILE;
    }
    ListingParser parser(currentYear());
    parser.keepHiddenEntries();
    ListingLineSplitter splitter;
    std::string line;
    // Only plain names: the header lines of a recursive listing name
    // paths, which a walk finds by itself.
    const auto keep = [&] {
        if (auto entry = parser.parseLine(line); entry && isAcceptableRemoteName(entry->name)) {
            entries.push_back(std::move(*entry));
        }
    };
    const int result = ftpListToFile(login.host, login.userId, login.password, login.account, file,
                                     {}, [&](std::string_view text) {
                                         while (splitter.next(text, line)) {
                                             keep();
                                         }
                                     });
    std::remove(file.c_str());
    if (result != 0) {
        return ftpErrorCode();
    }
    if (splitter.finish(line)) {
        keep();
    }
    return 0;
}

class TreeWalk {
  public:
    TreeWalk(const RemoteWalkSettings& settings, TreeVisitor& visitor)
        : m_settings(settings), m_login(settings.login), m_visitor(visitor) {}

    void run(const std::string& root, const std::vector<BatchEntry>& entries) {
        m_root = root;
        m_seen.insert(root);
        // The picked entries keep their order: the pending stack takes them last first.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (!isAcceptableRemoteName(entry->name)) {
                m_visitor.failed({entry->name, FTP_ERR_NOT_SENT, {}});
                continue;
            }
            const std::string path = remoteSubdirectoryPath(root, entry->name);
            if (entry->directory && (m_settings.followLinks || !entry->link)) {
                m_pending.push_back({entry->name, path, 1, entry->link, {}, {}});
            } else {
                m_pickedFiles.push_back({entry->name, path, entry->size, 0});
            }
        }
        for (auto file = m_pickedFiles.rbegin(); file != m_pickedFiles.rend(); ++file) {
            if (cancelled()) {
                return;
            }
            m_visitor.file(*file);
        }
        while (!m_pending.empty() && !cancelled()) {
            PendingDirectory directory = std::move(m_pending.back());
            m_pending.pop_back();
            walkDirectory(directory);
        }
    }

  private:
    bool cancelled() const { return m_settings.cancelled && m_settings.cancelled(); }

    // A link that points at a directory the walk has been in, or above the
    // link itself, leads into a loop.
    bool leadsBack(const PendingDirectory& directory, std::string& target) const {
        if (!directory.link || directory.linkTarget.empty()) {
            return false;
        }
        target = normalizedPath(directory.linkTarget.front() == '/'
                                    ? directory.linkTarget
                                    : parentOf(directory.remotePath) + "/" + directory.linkTarget);
        return m_seen.contains(target) || isSameOrBelow(directory.remotePath, target);
    }

    // Servers that follow links in their machine listings (and answer PWD
    // with the path walked, not the real one) name each directory's identity:
    // a directory met twice is a loop, by whatever path. False for the second
    // visit.
    bool firstVisit(const PendingDirectory& directory) {
        const std::string& identity = directory.identity.empty()
                                          ? m_pickedIdentities[directory.remotePath]
                                          : directory.identity;
        return identity.empty() || m_seenIdentities.insert(identity).second;
    }

    // The first listing that tells identities shows that the picked
    // directories have them too: one listing of the directory they stand in
    // (and one of its parent, for its own) tells them, before a link below
    // can lead back to one of them.
    void learnPickedIdentities(const std::vector<ListingEntry>& entries) {
        const bool told =
            std::any_of(entries.begin(), entries.end(),
                        [](const ListingEntry& entry) { return !entry.identity.empty(); });
        if (!told || m_identitiesAsked) {
            return;
        }
        m_identitiesAsked = true;
        std::vector<ListingEntry> picked;
        if (readRemoteDirectory(m_settings, m_root, picked) != 0) {
            return;
        }
        for (const ListingEntry& entry : picked) {
            if (entry.kind != ListingEntry::Kind::Directory || entry.identity.empty()) {
                continue;
            }
            const std::string path = remoteSubdirectoryPath(m_root, entry.name);
            m_pickedIdentities[path] = entry.identity;
            if (m_walked.contains(path)) {
                m_seenIdentities.insert(entry.identity);
            }
        }
        // The directory they stand in, for a link that leads back to it.
        const std::size_t slash = m_root.rfind('/');
        if (slash == std::string::npos || m_root.size() == 1) {
            return;
        }
        const std::string name = m_root.substr(slash + 1);
        std::vector<ListingEntry> around;
        if (readRemoteDirectory(m_settings, parentOf(m_root), around) != 0) {
            return;
        }
        for (const ListingEntry& entry : around) {
            if (entry.name == name && !entry.identity.empty()) {
                m_seenIdentities.insert(entry.identity);
            }
        }
    }

    void walkDirectory(const PendingDirectory& directory) {
        const std::string shownPath = directory.relativePath + "/";
        std::string target;
        if (directory.depth > TreeDepthLimit || leadsBack(directory, target)) {
            m_visitor.leftOut(shownPath);
            return;
        }
        if (enterDirectory(m_settings, directory.remotePath) != 0) {
            if (directory.link && ftpErrorCode() == FTP_ERR_REFUSED) {
                // A link the server will not enter points at a file (or at
                // nothing, which its download then says).
                m_visitor.file({directory.relativePath, directory.remotePath, 0, 0});
            } else {
                m_visitor.failed(failureOf(shownPath));
            }
            return;
        }
        std::string canonical;
        if (ftpCurrentDirectory(m_login.host, m_login.userId, m_login.password, m_login.account,
                                canonical) != 0) {
            canonical = directory.remotePath;
        }
        if (m_seen.contains(canonical) || !firstVisit(directory)) {
            m_visitor.leftOut(shownPath);
            return;
        }
        m_seen.insert(canonical);
        m_seen.insert(directory.remotePath);
        m_walked.insert(directory.remotePath);
        if (!target.empty()) {
            m_seen.insert(target);
        }
        std::vector<ListingEntry> entries;
        if (const std::uint32_t error = listCurrentDirectory(m_login, entries)) {
            m_visitor.failed({shownPath, error, ftpLastReply()});
            return;
        }
        learnPickedIdentities(entries);
        if (!m_visitor.directory(directory.relativePath, directory.remotePath)) {
            return;
        }
        std::vector<PendingDirectory> children;
        for (ListingEntry& entry : entries) {
            const std::string relative = directory.relativePath + "/" + entry.name;
            const std::string remote = remoteSubdirectoryPath(directory.remotePath, entry.name);
            // A link may lead to a directory: entering it tells.
            const bool walkInto = entry.kind == ListingEntry::Kind::Directory ||
                                  (entry.link && m_settings.followLinks);
            if (!walkInto) {
                const bool factsListed =
                    !entry.link && entry.precision != platform::TimePrecision::None;
                m_visitor.file({relative, remote, entry.size, listingSeconds(entry), factsListed});
            } else {
                children.push_back({relative, remote, directory.depth + 1, entry.link,
                                    std::move(entry.linkTarget), std::move(entry.identity)});
            }
        }
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            m_pending.push_back(std::move(*child));
        }
    }

    const RemoteWalkSettings& m_settings;
    const BatchLogin& m_login;
    TreeVisitor& m_visitor;
    std::vector<PendingDirectory> m_pending;
    std::vector<FoundFile> m_pickedFiles;
    // Paths of the directories walked: as the server named them, as walked,
    // and the targets of the links followed.
    std::set<std::string> m_seen;
    std::set<std::string> m_walked;
    std::string m_root;
    // The identities of the directories walked, and of the picked ones once
    // the server has shown that it tells them.
    std::set<std::string> m_seenIdentities;
    std::map<std::string, std::string> m_pickedIdentities;
    bool m_identitiesAsked = false;
};

} // namespace

std::int64_t listingSeconds(const ListingEntry& entry) {
    if (entry.modifiedKnown) {
        return entry.modified; // a machine listing's UTC time, not the local time shown
    }
    if (entry.date.month == 0 || entry.date.day == 0 || entry.date.year == 0) {
        return 0;
    }
    std::tm moment{};
    moment.tm_year = entry.date.year - 1900;
    moment.tm_mon = entry.date.month - 1;
    moment.tm_mday = entry.date.day;
    moment.tm_hour = entry.time.hours;
    moment.tm_min = entry.time.minutes;
    moment.tm_sec = entry.time.seconds;
    return static_cast<std::int64_t>(::timegm(&moment));
}

std::uint32_t readRemoteDirectory(const RemoteWalkSettings& settings, const std::string& path,
                                  std::vector<ListingEntry>& entries) {
    if (enterDirectory(settings, path) != 0) {
        return ftpErrorCode();
    }
    return listCurrentDirectory(settings.login, entries);
}

std::uint32_t absoluteRemoteDirectory(const RemoteWalkSettings& settings,
                                      const std::string& directory, std::string& absolute) {
    const BatchLogin& login = settings.login;
    if (enterRemoteDirectory(login.host, login.userId, login.password, login.account, directory,
                             settings.data) != 0 ||
        ftpCurrentDirectory(login.host, login.userId, login.password, login.account, absolute) !=
            0) {
        return ftpErrorCode();
    }
    return 0;
}

void walkRemoteTrees(const RemoteWalkSettings& settings, const std::string& root,
                     const std::vector<BatchEntry>& entries, TreeVisitor& visitor) {
    TreeWalk(settings, visitor).run(root, entries);
}
