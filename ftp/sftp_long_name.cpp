/*
 * Builds an "ls -l" style line from an entry's mode, owner ids, size, time and name: typeLetter
 * and modeText turn st_mode bits into the ten-character permission text, and sftpLongName formats
 * the time in UTC and joins the pieces.
 */
#include "ftp/sftp_long_name.h"

#include <sys/stat.h>

#include <cstdio>

namespace ftp::detail {
namespace {

char typeLetter(std::uint32_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return 'd';
    case S_IFLNK:
        return 'l';
    case S_IFCHR:
        return 'c';
    case S_IFBLK:
        return 'b';
    case S_IFIFO:
        return 'p';
    case S_IFSOCK:
        return 's';
    default:
        return '-';
    }
}

std::string modeText(std::uint32_t mode) {
    std::string text(1, typeLetter(mode));
    const char letters[] = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit) {
        // 0400 >> bit walks from owner read down to other execute, so mode 0754 gives "rwxr-xr--".
        text += (mode & (0400u >> bit)) != 0 ? letters[bit] : '-';
    }
    // Each of the set-id and sticky bits takes the execute letter of its triplet (indexes 3, 6 and
    // 9), in capitals where that execute bit is off.
    if ((mode & S_ISUID) != 0) {
        text[3] = text[3] == 'x' ? 's' : 'S';
    }
    if ((mode & S_ISGID) != 0) {
        text[6] = text[6] == 'x' ? 's' : 'S';
    }
    if ((mode & S_ISVTX) != 0) {
        text[9] = text[9] == 'x' ? 't' : 'T';
    }
    return text;
}

} // namespace

std::string sftpLongName(const SftpEntryFacts& facts, std::time_t now) {
    constexpr std::int64_t halfYear = 182LL * 24 * 3600;
    const auto modified = static_cast<std::time_t>(facts.modified);
    std::tm parts{};
    ::gmtime_r(&modified, &parts);
    char date[32];
    // A time later than now counts as old and shows its year.
    const bool recent = facts.modified <= now && now - facts.modified < halfYear;
    std::strftime(date, sizeof date, recent ? "%b %e %H:%M" : "%b %e  %Y", &parts);
    char head[128];
    std::snprintf(head, sizeof head, "%s    1 %-8u %-8u %12llu %s ",
                  modeText(facts.permissions).c_str(), facts.uid, facts.gid,
                  static_cast<unsigned long long>(facts.size), date);
    return head + std::string(facts.name);
}

} // namespace ftp::detail
