#include "ftp/remote_facts.h"

#include <charconv>
#include <ctime>

namespace ftp::detail {
namespace {

// Asking after a file that is not there is how a transfer learns it is new:
// the answer is no failure.
constexpr int noSuchFile = 550;

// The argument of a one-line answer, without the blanks around it.
std::string replyArgument(const Reply& reply) {
    const std::string_view text = reply.text;
    const auto start = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(" \r\n");
    return start == std::string_view::npos ? std::string()
                                           : std::string(text.substr(start, end - start + 1));
}

bool parseNumber(std::string_view text, std::uint64_t& value) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

bool RemoteFileAnswers::missing() const {
    return !facts.exists && (sizeCode == noSuchFile || modifiedCode == noSuchFile);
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
    facts.exists = facts.sizeKnown || facts.modifiedKnown;
    return 0;
}

bool parseMdtmTime(std::string_view text, std::int64_t& seconds) {
    if (text.size() > 14 && text[14] == '.') {
        text = text.substr(0, 14); // the fraction of a second is of no use here
    }
    if (text.size() != 14) {
        return false;
    }
    std::tm parts{};
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 4, 2);
    const int day = digitsAt(text, 6, 2);
    const int hour = digitsAt(text, 8, 2);
    const int minute = digitsAt(text, 10, 2);
    const int second = digitsAt(text, 12, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60) {
        return false;
    }
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    seconds = static_cast<std::int64_t>(::timegm(&parts));
    return true;
}

std::string mdtmTimeText(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = {};
    if (::gmtime_r(&time, &parts) == nullptr ||
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts) != 14) {
        return {};
    }
    return text;
}

RemoteFileAnswers answersFromListing(const FtpRemoteFacts& facts) {
    RemoteFileAnswers answers;
    answers.facts = facts;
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
