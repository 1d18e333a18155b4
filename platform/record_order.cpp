/*
 * Compares record names in natural order and compares table cell values by their kind.
 * compareNames walks both strings together, comparing runs of digits by numeric value and other
 * bytes without regard to ASCII case, and breaks any remaining tie by plain byte order.
 * compareCells orders values of different kinds by their variant index and values of the same kind
 * field by field.
 */
#include "platform/record_order.h"

#include <cctype>
#include <tuple>

namespace platform {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A run of digits as a number: fewer digits (leading zeros aside) is smaller.
int compareNumbers(std::string_view a, std::string_view b) {
    const auto trim = [](std::string_view digits) {
        // An all-zero run such as "000" trims to empty and so equals "0"; "007" and "7" both trim
        // to "7" and tie.
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view x = trim(a);
    const std::string_view y = trim(b);
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    // With equal lengths, comparing the digit characters gives the numeric order without
    // converting, so runs of any length cannot overflow.
    const int digits = x.compare(y);
    return digits < 0 ? -1 : digits > 0 ? 1 : 0;
}

template <typename T> int threeWay(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

} // namespace

int compareNames(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // "file2" against "file10": at index 4 the runs "2" and "10" are compared, the shorter
        // trimmed run is smaller and the result is -1.
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            if (const int numbers = compareNumbers(a.substr(i, endA - i), b.substr(j, endB - j))) {
                return numbers;
            }
            // i and j advance separately because runs equal in value can differ in length, as
            // "007" and "7" do.
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] == b[j]) {
            // The same byte is the same letter in any case: no look-up needed
            // (names of one listing share long beginnings).
            ++i;
            ++j;
            continue;
        }
        // The byte is widened to unsigned char before tolower, which requires a value in that
        // range.
        const auto x = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(a[i])));
        const auto y = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(b[j])));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // Whichever name has more left after the common part sorts later, so "ab" comes before "abc";
    // names that still tie, such as "File" and "file", fall to byte order with 'F' before 'f'.
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j ? -1 : 1;
    }
    // Names equal but for case or leading zeros still have one order.
    return threeWay(a, b);
}

int compareCells(const CellValue& a, const CellValue& b) {
    // Values of different kinds never compare by content: their order follows the variant's
    // alternative index.
    if (a.index() != b.index()) {
        return threeWay(a.index(), b.index());
    }
    if (const auto* text = std::get_if<std::string_view>(&a)) {
        return compareNames(*text, std::get<std::string_view>(b));
    }
    if (const auto* date = std::get_if<CDate>(&a)) {
        const CDate& other = std::get<CDate>(b);
        // Tuple comparison orders by year, then month, then day.
        return threeWay(std::tie(date->year, date->month, date->day),
                        std::tie(other.year, other.month, other.day));
    }
    if (const auto* time = std::get_if<CTime>(&a)) {
        const CTime& other = std::get<CTime>(b);
        return threeWay(std::tie(time->hours, time->minutes, time->seconds),
                        std::tie(other.hours, other.minutes, other.seconds));
    }
    if (const auto* size = std::get_if<std::uint64_t>(&a)) {
        return threeWay(*size, std::get<std::uint64_t>(b));
    }
    if (const auto* icon = std::get_if<IconId>(&a)) {
        return threeWay(icon->id, std::get<IconId>(b).id);
    }
    if (const auto* moment = std::get_if<Moment>(&a)) {
        const Moment& other = std::get<Moment>(b);
        return threeWay(std::tie(moment->date.year, moment->date.month, moment->date.day,
                                 moment->time.hours, moment->time.minutes, moment->time.seconds),
                        std::tie(other.date.year, other.date.month, other.date.day,
                                 other.time.hours, other.time.minutes, other.time.seconds));
    }
    // Any other alternative counts as equal.
    return 0;
}

} // namespace platform
