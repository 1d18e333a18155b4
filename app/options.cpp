/*
 * Reads the command line into the process values and answers help and version requests.
 * parseOptions looks only at arguments starting with '/' or '-', and only when there are one or
 * two of them. It copies the text after /I or /R into the fixed 260-byte fields and stops at the
 * first path that does not fit, returning the complaint for it. answerInformationRequest needs
 * nothing but the arguments.
 */
#include "app/options.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// False when the text does not fit: it is then left out whole.
bool copyOptionText(char (&target)[260], const char* text) {
    // The text needs one more byte for its terminator, so a 259-character path fits and a
    // 260-character one is refused, leaving the target as it was.
    if (std::strlen(text) >= sizeof target) {
        return false;
    }
    std::strcpy(target, text);
    return true;
}

std::string tooLong(const char* argument) {
    // Names the option as typed, prefix and letter, such as "-i" or "/R".
    return std::string("qorftp: the path of ") + argument[0] + argument[1] + " is longer than " +
           std::to_string(sizeof ProcessValues::IncludePath - 1) + " characters";
}

} // namespace

std::string parseOptions(int argc, const char* const* argv, ProcessValues& values) {
    // Any other count leaves the values untouched and returns no complaint.
    if (argc != 2 && argc != 3) {
        return {};
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "/" or "-" gets this far, and its terminator at argument[1] falls to the default
        // case.
        if (!argument || (argument[0] != '/' && argument[0] != '-')) {
            continue;
        }
        switch (argument[1]) {
        case 'I':
        case 'i':
            // The path follows the letter with no blank: "/I/home/x" stores "/home/x", and a bare
            // "/I" stores an empty path.
            if (!copyOptionText(values.IncludePath, argument + 2)) {
                return tooLong(argument);
            }
            break;
        case 'N':
        case 'n':
            values.SkipNetworkDrives = 1;
            break;
        case 'R':
        case 'r':
            if (!copyOptionText(values.DriveRestriction, argument + 2)) {
                return tooLong(argument);
            }
            break;
        case 'T':
        case 't':
            values.KeepListingFile = 1;
            break;
        default:
            break;
        }
    }
    return {};
}

namespace {

constexpr const char* HelpText =
    "Usage: qorftp [OPTION]...\n"
    "A four-pane FTP client: the host directory and the local drives on the left,\n"
    "the remote and the local files on the right. FTP, FTP over TLS and SFTP.\n"
    "\n"
    "Options are taken when one or two are given, with \"/\" or \"-\", the letter in\n"
    "either case:\n"
    "  /Ipath         the local tree shows only the volume holding path, and the\n"
    "                 directories on it and below it\n"
    "  /Rmount-point  the local tree shows only that volume\n"
    "  /N             network volumes (NFS, CIFS, SSHFS ...) are left out\n"
    "  /T             the temporary file of each remote listing is kept\n"
    "  -h, --help     print this help and end\n"
    "  --version      print the version and end\n"
    "\n"
    "Files, in the current directory:\n"
    "  QORFTPG.ASC    the groups of the host directory\n"
    "  QORFTPP.ASC    the hosts (passwords in a protected form)\n"
    "  QORFTPM.ASC    the transfer list\n"
    "Settings and keys, in $XDG_CONFIG_HOME/QORFtp (~/.config/QORFtp):\n"
    "  QORFtp.ini     the settings, window and quick connect history\n"
    "  password.key   the key that protects stored passwords\n"
    "  trusted-servers  certificates you chose to trust\n"
    "\n"
    "See qorftp(1) for the environment it reads.\n";

} // namespace

bool answerInformationRequest(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // A null argument reads as empty, which matches no option.
        const std::string_view argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h") {
            std::fputs(HelpText, stdout);
        } else if (argument == "--version") {
            std::printf("qorftp %s\n", QORFTP_VERSION);
        } else {
            continue;
        }
        // Flushed here because the caller ends the program right after a true result.
        std::fflush(stdout);
        return true;
    }
    return false;
}
