#pragma once
// What a walk of a directory tree, remote or local, hands on: each directory
// before its files, parents before their children.

#include "remote/batch/batch_request.h"

#include <cstdint>
#include <string>

// How deep below a picked directory a walk goes.
inline constexpr int TreeDepthLimit = 64;

struct FoundFile {
    std::string relativePath; // below the directory the entries were picked in
    std::string path;         // where it is: an absolute remote path, or a local one
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch, 0 when not known
    // Size and time come from the file's own listing line, to the minute or
    // better: a download need not ask the server for them again. (A link's
    // line tells of the link, and a line with only a date is too coarse to
    // tell a replaced file from the one a partial file was taken from.)
    bool factsListed = false;
};

class TreeVisitor {
  public:
    virtual ~TreeVisitor() = default;
    // A directory entered and read, before its files: false leaves out its
    // files and its subdirectories.
    virtual bool directory(const std::string& relativePath, const std::string& path) = 0;
    virtual void file(const FoundFile& file) = 0;
    // A directory that could not be read ("a/b/"), or a name that cannot go.
    virtual void failed(const BatchFailure& failure) = 0;
    // A directory or link left out: the walk has been there, it leads out of
    // the picked directory, or it lies too deep.
    virtual void leftOut(const std::string& /*relativePath*/) {}
};

// True when path is directory or lies below it (both absolute, normalised).
inline bool isSameOrBelow(const std::string& path, const std::string& directory) {
    return path == directory || directory == "/" ||
           (path.starts_with(directory) && path[directory.size()] == '/');
}
