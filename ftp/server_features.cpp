/*
 * Reads a FEAT reply into ServerFeatures and builds the OPTS MLST argument from them.
 * parseFeatures takes each indented line as one feature; for MLST, takeMlstFacts reads the fact
 * list after the name, noting which facts the server sends unasked and whether unix.mode is
 * offered.
 */
#include "ftp/server_features.h"

namespace ftp::detail {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

void takeMlstFacts(std::string_view facts, ServerFeatures& features) {
    while (!facts.empty()) {
        const std::size_t semicolon = facts.find(';');
        std::string fact = lowered(facts.substr(0, semicolon));
        // A trailing '*' marks a fact sent unasked: "Type*;Size*;UNIX.mode;" gives sentFacts
        // "type;size;" and unix.mode offered but not sent.
        const bool sent = fact.ends_with('*');
        if (sent) {
            fact.pop_back();
        }
        if (fact == "unix.mode") {
            features.unixModeOffered = true;
            features.unixModeSent = sent;
        }
        // An empty name, such as a lone "*", is left out.
        if (sent && !fact.empty()) {
            features.sentFacts += fact + ';';
        }
        if (semicolon == std::string_view::npos) {
            break;
        }
        facts.remove_prefix(semicolon + 1);
    }
}

} // namespace

ServerFeatures parseFeatures(std::string_view featText) {
    ServerFeatures features;
    // The first line is the server's heading ("Features:"), the last its
    // closing words; each feature stands on a line of its own, one blank in front.
    while (!featText.empty()) {
        const std::size_t newline = featText.find('\n');
        std::string_view line = featText.substr(0, newline);
        featText.remove_prefix(newline == std::string_view::npos ? featText.size() : newline + 1);
        // Lines without the leading blank, the heading and the closing words, are skipped.
        if (!line.starts_with(' ')) {
            continue;
        }
        line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        const std::size_t blank = line.find(' ');
        // Names compare in lower case; whatever follows the first blank is the feature's argument.
        const std::string name = lowered(line.substr(0, blank));
        if (name == "mlst") {
            features.machineListings = true;
            if (blank != std::string_view::npos) {
                takeMlstFacts(line.substr(blank + 1), features);
            }
        } else if (name == "utf8") {
            features.utf8 = true;
        }
    }
    return features;
}

std::string wantedMlstFacts(const ServerFeatures& features) {
    // Example: the list above gives "type;size;unix.mode;", keeping the facts sent already and
    // adding the permission bits.
    if (!features.machineListings || !features.unixModeOffered || features.unixModeSent) {
        return {};
    }
    return features.sentFacts + "unix.mode;";
}

} // namespace ftp::detail
