#include "remote/directory_cache.h"

#include "ftp/ftp_library.h"
#include "platform/toolkit.h"

#include <sodium.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One lock per login: the change of directory and the cache update happen as
// one step, so two workers moving the same connection cannot leave the cache
// naming the directory the other one left. Other logins are not held up.
std::shared_ptr<std::mutex> loginLock(const std::string& key) {
    static std::mutex mapMutex;
    static std::map<std::string, std::shared_ptr<std::mutex>> locks;
    std::lock_guard guard(mapMutex);
    auto& lock = locks[key];
    if (!lock) {
        lock = std::make_shared<std::mutex>();
    }
    return lock;
}

void appendPart(crypto_generichash_state& state, std::string_view text) {
    // The length first: ("ab", "c") and ("a", "bc") must not hash alike.
    const std::uint64_t length = text.size();
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&length),
                              sizeof length);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()),
                              text.size());
}

} // namespace

std::string directoryCacheKey(std::string_view host, std::string_view userId,
                              std::string_view password, std::string_view account) {
    static const int initialised = sodium_init();
    (void)initialised;
    unsigned char digest[32];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof digest);
    appendPart(state, host);
    appendPart(state, userId);
    appendPart(state, password);
    appendPart(state, account);
    crypto_generichash_final(&state, digest, sizeof digest);
    char hex[2 * sizeof digest + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

int enterRemoteDirectory(std::string_view host, std::string_view userId, std::string_view password,
                         std::string_view account, std::string_view directory,
                         MainWindowData* data) {
    const std::string key = directoryCacheKey(host, userId, password, account);
    const auto lock = loginLock(key);
    std::lock_guard guard(*lock);

    // An empty or relative directory names a place below where the login starts;
    // as an absolute path it stays right whatever the connection did since.
    std::string absolute;
    if (directory.empty() || directory.front() != '/') {
        std::string loginDirectory;
        if (ftpLoginDirectory(host, userId, password, account, loginDirectory) == 0) {
            absolute = loginDirectory;
            if (!directory.empty()) {
                absolute += absolute.back() == '/' ? "" : "/";
                absolute += directory;
            }
            directory = absolute;
        }
    }

    platform::ToolkitList* cache = data ? data->DirectoryCache : nullptr;
    DirectoryCacheEntry entry;
    std::memcpy(entry.Key, key.c_str(), key.size() + 1);
    const bool known =
        cache && platform::ListGet(cache, platform::ListSelector::byKey(entry.Key), &entry);
    if (known && directory == entry.Directory) {
        return 0;
    }
    if (!known && directory.empty()) {
        // An empty directory cannot be changed to; it means where the login starts.
        if (cache) {
            platform::ListAdd(cache, &entry);
        }
        return 0;
    }
    const int result = ftpChangeDir(host, userId, password, account, directory);
    if (result != 0 || !cache) {
        return result;
    }
    // A directory too long for the entry is not remembered: the next call changes
    // directory again rather than trusting a cut name.
    if (directory.size() >= sizeof entry.Directory) {
        platform::ListDelete(cache, platform::ListSelector::byKey(entry.Key));
        return result;
    }
    std::memcpy(entry.Directory, directory.data(), directory.size());
    entry.Directory[directory.size()] = '\0';
    if (known) {
        platform::ListReplace(cache, platform::ListSelector::byKey(entry.Key), &entry);
    } else {
        platform::ListAdd(cache, &entry);
    }
    return result;
}

void forgetRemoteDirectory(std::string_view host, std::string_view userId,
                           std::string_view password, std::string_view account,
                           MainWindowData* data) {
    if (!data || !data->DirectoryCache) {
        return;
    }
    const std::string key = directoryCacheKey(host, userId, password, account);
    const auto lock = loginLock(key);
    std::lock_guard guard(*lock);
    platform::ListDelete(data->DirectoryCache, platform::ListSelector::byKey(key.c_str()));
}
