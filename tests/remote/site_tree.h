#pragma once
// A small web site as the folder tests move it, and a tree as they compare it.

#include "fixtures/ftp_test_server.h"
#include "ftp/ftp_test_support.h"

#include <filesystem>
#include <map>
#include <string>

namespace qorftp::test {

// A tree as the tests compare it: "dir/" for each directory, each regular
// file with its bytes; links are not followed.
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = fs::relative(it->path(), root).string();
        if (it->is_symlink()) {
            continue;
        }
        if (it->is_directory()) {
            tree[relative + "/"] = "";
        } else if (it->is_regular_file()) {
            tree[relative] = readFile(it->path());
        }
    }
    return tree;
}

// root/site with nested and empty directories, blanks and UTF-8 in names, a
// hidden file, a 0-byte file and one larger than any buffer on the way (7
// files in 6 folders below site), and root/notes.txt (18 bytes).
inline void makeSite(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "site" / "empty");
    std::filesystem::create_directories(root / "site" / "deep" / "1" / "2" / "3");
    std::filesystem::create_directories(root / "site" / "names with blanks");
    writeFile(root / "site" / "index.html", "<html>home</html>\n");
    writeFile(root / "site" / ".htaccess", "Options -Indexes\n");
    writeFile(root / "site" / "zero.bin", "");
    writeFile(root / "site" / "big.bin", randomBytes(3 * 1024 * 1024 + 7, 24));
    writeFile(root / "site" / "deep" / "1" / "2" / "3" / "leaf.txt", "leaf\n");
    writeFile(root / "site" / "names with blanks" / " a  b .txt", "blanks\n");
    writeFile(root / "site" / "names with blanks" / "Grüße, 日本.txt", "utf-8\n");
    writeFile(root / "notes.txt", "picked on its own\n");
}

} // namespace qorftp::test
