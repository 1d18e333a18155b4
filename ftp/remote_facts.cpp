/*
 * Learns whether a remote file exists, its size and its modification time, keeping each reply's
 * code and text beside the parsed facts. askRemoteFacts sends SIZE, then MDTM, and asks MLST only
 * for a fact those two left unknown; answersFromListing builds the same answers from a listing
 * without any command. A broken exchange returns its error at once.
 */
#include "ftp/remote_facts.h"

#include "ftp/mlsx_facts.h"

#include <charconv>

namespace ftp::detail {
namespace {

// Asking after a file that is not there is how a transfer learns it is new:
// the answer is no failure.
constexpr int noSuchFile = 550;

// The argument of a one-line answer, without the blanks around it.
std::string replyArgument(const Reply& reply) {
    // Leading blanks and trailing blanks, CR and LF are cut: " 213 1024\r" gives "1024", and text
    // that is only blanks gives an empty string.
    const std::string_view text = reply.text;
    const auto start = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(" \r\n");
    return start == std::string_view::npos ? std::string()
                                           : std::string(text.substr(start, end - start + 1));
}

// Accepts only a non-empty run of decimal digits that fills the whole text and fits in 64 bits;
// "12 " and "-1" both fail.
bool parseNumber(std::string_view text, std::uint64_t& value) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

// MLST where SIZE or MDTM told nothing (a server without them, or one that
// refuses SIZE in ASCII): its size is in bytes whatever the type, its time UTC.
std::uint32_t askMachineEntry(ControlConnection& connection, std::string_view name,
                              RemoteFileAnswers& answers) {
    // Not asked when the server offers no MLST, or when a 550 already marks the file as missing.
    if (!connection.features().machineListings || answers.missing()) {
        return 0;
    }
    Reply reply;
    if (const std::uint32_t error = connection.ask("MLST", name, reply, noSuchFile)) {
        return error;
    }
    answers.entryCode = reply.code;
    MlsxEntry entry;
    // Only a 250 whose entry parses and names a plain file counts; a directory of that name leaves
    // the facts as they were.
    if (reply.code != 250 || !parseMlstReply(reply.text, entry) ||
        entry.type != MlsxEntry::Type::File) {
        return 0;
    }
    FtpRemoteFacts& facts = answers.facts;
    // Only facts that SIZE and MDTM left unknown are filled, each with 213 and the text those
    // commands would have sent, so callers read MLST's answer as theirs.
    if (!facts.sizeKnown && entry.sizeKnown) {
        facts.sizeKnown = true;
        facts.size = entry.size;
        answers.sizeCode = 213;
        answers.sizeText = std::to_string(entry.size);
    }
    if (!facts.modifiedKnown && entry.modifiedKnown) {
        facts.modifiedKnown = true;
        facts.modified = entry.modified;
        answers.modifiedCode = 213;
        answers.modifiedText = mdtmTimeText(entry.modified);
    }
    facts.exists = true;
    return 0;
}

} // namespace

// A 550 from any of the three commands means missing only while no other answer showed the file:
// SIZE 550 with MDTM 213 is not missing.
bool RemoteFileAnswers::missing() const {
    return !facts.exists &&
           (sizeCode == noSuchFile || modifiedCode == noSuchFile || entryCode == noSuchFile);
}

bool RemoteFileAnswers::silent() const {
    return !facts.exists && !missing();
}

std::uint32_t askRemoteSize(ControlConnection& connection, std::string_view name,
                            RemoteFileAnswers& answers) {
    answers = {};
    Reply reply;
    if (const std::uint32_t error = connection.ask("SIZE", name, reply, noSuchFile)) {
        return error;
    }
    answers.sizeCode = reply.code;
    if (reply.code == 213) {
        answers.sizeText = replyArgument(reply);
        answers.facts.sizeKnown = parseNumber(answers.sizeText, answers.facts.size);
    }
    answers.facts.exists = answers.facts.sizeKnown;
    return 0;
}

std::uint32_t askRemoteFacts(ControlConnection& connection, std::string_view name,
                             RemoteFileAnswers& answers) {
    if (const std::uint32_t error = askRemoteSize(connection, name, answers)) {
        return error;
    }
    Reply reply;
    if (const std::uint32_t error = connection.ask("MDTM", name, reply, noSuchFile)) {
        return error;
    }
    answers.modifiedCode = reply.code;
    FtpRemoteFacts& facts = answers.facts;
    if (reply.code == 213) {
        answers.modifiedText = replyArgument(reply);
        facts.modifiedKnown = parseMdtmTime(answers.modifiedText, facts.modified);
    }
    // Example: SIZE 213 "1024" with MDTM 502 gives exists true and the time unknown, so MLST is
    // asked for it.
    facts.exists = facts.sizeKnown || facts.modifiedKnown;
    if (facts.sizeKnown && facts.modifiedKnown) {
        return 0;
    }
    return askMachineEntry(connection, name, answers);
}

RemoteFileAnswers answersFromListing(const FtpRemoteFacts& facts) {
    RemoteFileAnswers answers;
    answers.facts = facts;
    // A listing entry means the file is there; each known fact gets a 213 code and its text, and
    // unknown ones keep code 0.
    answers.facts.exists = true;
    if (facts.sizeKnown) {
        answers.sizeCode = 213;
        answers.sizeText = std::to_string(facts.size);
    }
    if (facts.modifiedKnown) {
        answers.modifiedCode = 213;
        answers.modifiedText = mdtmTimeText(facts.modified);
    }
    return answers;
}

} // namespace ftp::detail
