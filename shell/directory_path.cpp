/*
 * Joins names onto directories and finds parents, with "/" as the only separator.
 */
#include "shell/directory_path.h"

std::string childPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

std::string parentDirectory(std::string_view path) {
    // Strips trailing slashes but keeps a lone "/": "/a/b/" becomes "/a/b", whose parent is "/a".
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    if (path == "/" || slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}
