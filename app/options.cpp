#include "app/options.h"

#include <cstring>

namespace {

// A longer option text is refused rather than cut: a cut path would name another directory.
void copyOptionText(char (&target)[260], const char* text) {
    if (std::strlen(text) < sizeof target) {
        std::strcpy(target, text);
    }
}

} // namespace

void parseOptions(int argc, const char* const* argv, ProcessValues& values) {
    if (argc != 2 && argc != 3) {
        return;
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!argument || (argument[0] != '/' && argument[0] != '-')) {
            continue;
        }
        switch (argument[1]) {
        case 'I':
        case 'i':
            copyOptionText(values.IncludePath, argument + 2);
            break;
        case 'N':
        case 'n':
            values.SkipNetworkDrives = 1;
            break;
        case 'R':
        case 'r':
            copyOptionText(values.DriveRestriction, argument + 2);
            break;
        case 'T':
        case 't':
            values.KeepListingFile = 1;
            break;
        default:
            break;
        }
    }
}
