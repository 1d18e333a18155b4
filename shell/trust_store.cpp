#include "shell/trust_store.h"

#include "platform/atomic_file.h"
#include "platform/profile.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct TrustLine {
    std::string kind;
    std::string server;
    std::string fingerprint;
};

// A line of three words; anything else (a comment, a line a later version
// wrote) is none, and is kept as it is when the file is written again.
bool parseLine(const std::string& line, TrustLine& out) {
    std::istringstream words(line);
    std::string extra;
    return static_cast<bool>(words >> out.kind >> out.server >> out.fingerprint) &&
           !(words >> extra) && out.kind.front() != '#';
}

std::vector<std::string> readLines() {
    std::vector<std::string> lines;
    std::ifstream in(trustStorePath());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool matches(const TrustLine& entry, std::string_view kind, std::string_view server) {
    return entry.kind == kind && entry.server == server;
}

// A word of the file holds no blank or line break: the parts are split at them.
bool isWord(std::string_view text) {
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

std::string trustStorePath() {
    return platform::Profile::configDirectory() + "/trusted-servers";
}

std::string trustedFingerprint(std::string_view kind, std::string_view server) {
    for (const std::string& line : readLines()) {
        TrustLine entry;
        if (parseLine(line, entry) && matches(entry, kind, server)) {
            return entry.fingerprint;
        }
    }
    return {};
}

bool rememberTrust(std::string_view kind, std::string_view server, std::string_view fingerprint) {
    if (!isWord(kind) || !isWord(server) || !isWord(fingerprint)) {
        return false;
    }
    std::string content;
    for (const std::string& line : readLines()) {
        TrustLine entry;
        if (!(parseLine(line, entry) && matches(entry, kind, server))) {
            content += line + '\n';
        }
    }
    content +=
        std::string(kind) + ' ' + std::string(server) + ' ' + std::string(fingerprint) + '\n';
    const std::string path = trustStorePath();
    platform::makePrivateParentDirectories(path);
    return platform::writeFileAtomically(path, content);
}
