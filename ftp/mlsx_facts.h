#pragma once
// The facts of one entry of a machine listing (MLSD lines, and the entry line
// of an MLST answer): "type=file;size=4294967296;modify=20261216131300; name".
// Fact names are read in any case; facts the program has no use for are
// passed over. The line is untrusted server output: nothing here makes a path
// of it, and the caller decides whether the name may become a record.

#include <cstdint>
#include <string_view>

struct MlsxEntry {
    enum class Type {
        File,
        Directory,
        CurrentDirectory, // "cdir": the listed directory itself
        ParentDirectory,  // "pdir"
        Link,             // OS.unix=slink / symlink: what it leads to is not told
        Other,            // a device, a socket, or a type this program does not know
    };
    // A line without a type fact names a file: the facts a server sends are its
    // choice, and "file" is what a plain entry is.
    Type type = Type::File;
    bool sizeKnown = false;
    std::uint64_t size = 0;
    bool modifiedKnown = false;
    std::int64_t modified = 0; // seconds since 1970-01-01 00:00 UTC
    bool modeKnown = false;
    std::uint32_t mode = 0;      // unix.mode: permission bits (07777 at most)
    std::string_view linkTarget; // "slink:" names it; empty otherwise
    std::string_view unique;     // the server's identity of the entry; empty when not told
    std::string_view name;       // everything after the one blank behind the facts
};

// True when line (its CR LF or LF ending may stay on) has the shape of a
// machine listing line: one or more "fact=value;" and one blank, then a name
// that is not empty. entry's views point into line.
bool parseMlsxLine(std::string_view line, MlsxEntry& entry);

// The entry line of an MLST answer's text (the lines after the code, joined
// with LF): the line that begins with a blank. False when there is none.
bool parseMlstReply(std::string_view replyText, MlsxEntry& entry);
