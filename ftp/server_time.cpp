/*
 * Converts between MDTM time text and seconds since 1970, both UTC: parseMdtmTime checks each
 * field and converts through timegm, mdtmTimeText formats through gmtime_r.
 */
#include "ftp/server_time.h"

#include <ctime>

namespace ftp::detail {
namespace {

// Returns -1 at the first non-digit, which each field's range check in parseMdtmTime rejects.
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
    // A second of 60 admits a leap second; years before 1970 are refused.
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
    // Any length but 14, such as a year past 9999, or a failed conversion gives an empty string; 0
    // gives "19700101000000".
    if (::gmtime_r(&time, &parts) == nullptr ||
        std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts) != 14) {
        return {};
    }
    return text;
}

} // namespace ftp::detail
