#pragma once
// What the fuzz targets share: a check that stops the run where it fails, and
// a password key of the run's own, so that no target reads or makes the user's.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

inline void fuzzCheck(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Points QORFTP_KEY_FILE into a directory of this run, removed when it ends.
inline void useTemporaryPasswordKey() {
    static std::string directory = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qorftp-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    ::setenv("QORFTP_KEY_FILE", (directory + "/password.key").c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(directory); });
}
