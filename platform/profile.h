#pragma once
// The profile: settings of the program under an application name, kept in an INI
// file under $XDG_CONFIG_HOME/QORFtp/ that is created with mode 0600.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Profile {
  public:
    // Opens (reads) the profile file; a missing or unreadable file gives an empty profile.
    static std::unique_ptr<Profile> open(const std::string& path);
    // $XDG_CONFIG_HOME/QORFtp/QORFtp.ini, or ~/.config/QORFtp/QORFtp.ini.
    static std::string defaultPath();
    static std::string configDirectory();

    const std::string& path() const { return m_path; }

    // Binary data (flags are 4 bytes): copies at most `size` bytes into `buffer`,
    // returns the count copied, 0 when the key is missing.
    std::size_t queryData(const std::string& app, const std::string& key, void* buffer,
                          std::size_t size) const;
    std::optional<std::string> queryString(const std::string& app, const std::string& key) const;
    void writeData(const std::string& app, const std::string& key, const void* data,
                   std::size_t size);
    void writeString(const std::string& app, const std::string& key, const std::string& value);

    // Writes the file (atomically, mode 0600) when anything was written; false on failure.
    bool flush();
    bool close() { return flush(); }
    bool isDirty() const;

  private:
    Profile() = default;
    std::string m_path;
    mutable std::mutex m_mutex;
    std::map<std::string, std::map<std::string, std::string>> m_values; // stored encoded
    bool m_dirty = false;
};

} // namespace platform
