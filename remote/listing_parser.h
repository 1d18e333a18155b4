#pragma once
// The parser of a server's directory listing, one line at a time, and the reader
// that hands it the lines of a listing file. Each line is read in the format it
// shows: a machine listing line (MLSD: "type=file;size=12;modify=...; name"),
// a Windows server's line ("12-16-26  01:13PM       <DIR>  name"), or the Unix
// "ls -l" format.
//
// Every line is untrusted server output. A name that holds "/" or a control
// character, or that is "." or "..", never leaves the parser, and no text is cut:
// a line whose fields would not fit the program's 259-character texts is left out.
// Only the header lines of a recursive listing name a path of several parts, and
// such a path is a remote path only: it never becomes a local one.

#include "platform/container.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest text a record field holds.
inline constexpr std::size_t ListingTextLimit = 259;
// The longest line the reader passes on; a longer line is dropped whole, so
// its tail can never pose as a line of its own.
inline constexpr std::size_t ListingLineLimit = 778;

struct ListingEntry {
    // A directory's name may be a relative path ("a/b") when a header line of a
    // recursive listing gave it; a file's name is always a single name.
    enum class Kind { File, Directory };
    Kind kind = Kind::File;
    // A directory named by a header line of a recursive listing, not by a line of
    // its own: it has no date and no row in the file list.
    bool header = false;
    // A symbolic link: the listing does not tell what it leads to, so it is a
    // file (with the link's own size) until opening it shows a directory.
    bool link = false;
    // What a link line says it points to ("" when the server did not say); a
    // directory walk tells loops by it.
    std::string linkTarget;
    std::string name;
    std::uint64_t size = 0;
    platform::CDate date;
    platform::CTime time;
    // Minutes when the line shows a time of day, None when it shows a year;
    // Seconds for a machine listing's time, which is UTC and given here as
    // local time.
    platform::TimePrecision precision = platform::TimePrecision::None;
    // The permission bits (07777 at most) where the line tells them.
    bool modeKnown = false;
    std::uint32_t mode = 0;
    // A machine listing's time as the server gave it, seconds since 1970 UTC.
    bool modifiedKnown = false;
    std::int64_t modified = 0;
    // What the server calls the entry's identity (a machine listing's
    // "unique" fact): two names with one identity are one directory, however
    // they were reached. Empty when not told.
    std::string identity;
};

class ListingParser {
  public:
    // currentYear dates the lines that show a time of day instead of a year.
    explicit ListingParser(std::uint16_t currentYear) : m_currentYear(currentYear) {}

    // Hidden entries (".htaccess") count too: a whole tree is copied as it is,
    // while the file lists leave them out. "." and ".." never count.
    void keepHiddenEntries() { m_keepHidden = true; }

    // One line as read, with or without its line end. A directory or a header
    // line of a recursive listing gives a Directory entry; a file or a link line
    // a File entry; anything else nothing. An entry's name is everything after the
    // one blank that follows its time or year field (Unix), its facts (machine
    // listing), blanks included, or the blanks behind the size or "<DIR>"
    // (Windows); a link's name ends before " -> ". The listed directory itself
    // and its parent never give an entry.
    std::optional<ListingEntry> parseLine(std::string_view line);

    // Once the first header line ("name:") was met, only further header lines
    // count: the blocks of a recursive listing add no files.
    bool headerSeen() const { return m_headerSeen; }

  private:
    bool isListedName(std::string_view name) const;

    std::uint16_t m_currentYear;
    bool m_headerSeen = false;
    bool m_keepHidden = false;
};

// True when a remote name may become a record: not empty, not "." or "..", no
// "/" and no control character, and short enough for its field.
bool isAcceptableRemoteName(std::string_view name);
// True when a relative remote path may become a directory entry: parts separated
// by single "/", each an acceptable name, and short enough for a field.
bool isAcceptableRemotePath(std::string_view path);

// Cuts a listing that comes in pieces (each piece may end inside a line) into
// lines, holding no more than the one unfinished line between pieces.
class ListingLineSplitter {
  public:
    // Takes the next whole line, with its line end, off the front of text;
    // false once text is used up without one (its start is kept for the next
    // piece). Lines longer than ListingLineLimit are skipped.
    bool next(std::string_view& text, std::string& line);

    // At the end of the listing: the last line, which lacks its line end; false
    // when there is none.
    bool finish(std::string& line);

  private:
    std::string m_partial;
    bool m_tooLong = false;
};

// Reads a listing file line by line into a fixed buffer; never holds it whole.
class ListingLineReader {
  public:
    explicit ListingLineReader(std::FILE* file);

    // The next line with its line end when it has one; false at the end of the
    // file or on a read error. Lines longer than ListingLineLimit are skipped.
    bool next(std::string& line);

  private:
    bool fill();

    ListingLineSplitter m_splitter;
    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
};
