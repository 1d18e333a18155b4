#pragma once
// Paths of directories, local and remote alike ("/" separates).

#include <string>
#include <string_view>

// "/a" for "/a/b" (and for "/a/b/"), "/" for "/a", "a" for "a/b"; empty when the
// path names no directory above it: "/", "", and a single relative name, whose
// parent depends on where the session started.
std::string parentDirectory(std::string_view path);

// The path of a name inside a directory: the directory, "/" and the name (an
// empty directory gives the name alone, one that ends with "/" no second one).
std::string childPath(std::string_view directory, std::string_view name);
