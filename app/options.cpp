#include "app/options.h"

#include <cstring>

namespace {

// False when the text does not fit: it is then left out whole.
bool copyOptionText(char (&target)[260], const char* text) {
    if (std::strlen(text) >= sizeof target) {
        return false;
    }
    std::strcpy(target, text);
    return true;
}

std::string tooLong(const char* argument) {
    return std::string("qorftp: the path of ") + argument[0] + argument[1] + " is longer than " +
           std::to_string(sizeof ProcessValues::IncludePath - 1) + " characters";
}

} // namespace

std::string parseOptions(int argc, const char* const* argv, ProcessValues& values) {
    if (argc != 2 && argc != 3) {
        return {};
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!argument || (argument[0] != '/' && argument[0] != '-')) {
            continue;
        }
        switch (argument[1]) {
        case 'I':
        case 'i':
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
