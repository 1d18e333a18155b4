#include "ftp/sftp_keys.h"

#include "ftp/ftp_library.h"
#include "ftp/sftp_silence_watch.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace ftp::detail {
namespace {

// As many questions as OpenSSH puts for one key before it gives up.
constexpr int maxPassphraseQuestions = 3;

std::atomic<FtpPassphraseCallback> g_passphraseCallback{nullptr};

struct KeyHolder {
    ssh_key key = nullptr;
    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder() { ssh_key_free(key); }
};

// The keys unlocked with a passphrase, by path, and those the user left out.
// Freeing a key clears its secret half (OpenSSL wipes private numbers).
struct UserKeys {
    std::mutex mutex;
    std::map<std::string, ssh_key> unlocked;
    std::set<std::string> skipped;
    ~UserKeys() {
        for (auto& [path, key] : unlocked) {
            ssh_key_free(key);
        }
    }
};

UserKeys& userKeys() {
    static UserKeys keys;
    return keys;
}

// One question at a time: two logins that meet the same key at once ask once.
std::mutex g_questionMutex;

ssh_key unlockedKey(const std::string& path) {
    UserKeys& keys = userKeys();
    std::lock_guard lock(keys.mutex);
    const auto found = keys.unlocked.find(path);
    return found != keys.unlocked.end() ? found->second : nullptr;
}

bool isSkipped(const std::string& path) {
    UserKeys& keys = userKeys();
    std::lock_guard lock(keys.mutex);
    return keys.skipped.count(path) != 0;
}

// What one key's unlocking went through, for the libssh question hook.
struct Unlocking {
    std::string_view server;
    const std::string& path;
    int questions = 0;
    bool skipped = false;
};

// libssh asks here while it reads an encrypted key; the buffer is its own and
// it wipes it.
int askPassphrase(const char* /*prompt*/, char* buffer, std::size_t length, int /*echo*/,
                  int /*verify*/, void* userdata) {
    auto& unlocking = *static_cast<Unlocking*>(userdata);
    const FtpPassphraseCallback callback = g_passphraseCallback.load();
    if (callback == nullptr || length == 0) {
        return -1;
    }
    ++unlocking.questions;
    const FtpKeyPassphraseQuestion question{unlocking.server, unlocking.path, unlocking.questions};
    buffer[0] = '\0';
    int answer = FTP_PASSPHRASE_SKIPPED;
    {
        const SilenceWatch::Pause userAsked;
        answer = callback(question, buffer, length);
    }
    if (answer != FTP_PASSPHRASE_GIVEN) {
        unlocking.skipped = true;
        return -1;
    }
    buffer[length - 1] = '\0';
    return 0;
}

// The private key at path, unlocked: from memory, read as it is when it is not
// encrypted, or through the passphrase questions. nullptr when it cannot be
// read or the user left it out. owned tells whether the caller frees it.
ssh_key privateKey(const std::string& path, std::string_view server, bool& owned) {
    owned = false;
    std::lock_guard question(g_questionMutex);
    // Another login may have unlocked or left it out while this one waited.
    if (ssh_key key = unlockedKey(path)) {
        return key;
    }
    if (isSkipped(path)) {
        return nullptr;
    }
    Unlocking unlocking{server, path};
    ssh_key key = nullptr;
    while (ssh_pki_import_privkey_file(path.c_str(), nullptr, askPassphrase, &unlocking, &key) !=
           SSH_OK) {
        key = nullptr;
        if (unlocking.questions == 0) {
            return nullptr; // unreadable, or encrypted with nobody to ask
        }
        if (unlocking.skipped || unlocking.questions >= maxPassphraseQuestions) {
            UserKeys& keys = userKeys();
            std::lock_guard lock(keys.mutex);
            keys.skipped.insert(path);
            return nullptr;
        }
    }
    if (unlocking.questions == 0) {
        owned = true; // not encrypted: read again from the file next time
        return key;
    }
    UserKeys& keys = userKeys();
    std::lock_guard lock(keys.mutex);
    keys.unlocked[path] = key;
    return key;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool logInWithUserKeys(ssh_session ssh, const std::string& sshDirectory, std::string_view server) {
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const std::string path = sshDirectory + "/" + name;
        if (!isFile(path)) {
            continue;
        }
        // The public half, where it lies beside the key, asks the server
        // whether it takes the key before the user is asked for anything.
        const ssh_key known = unlockedKey(path);
        if (known == nullptr) {
            if (isSkipped(path)) {
                continue;
            }
            KeyHolder publicKey;
            if (ssh_pki_import_pubkey_file((path + ".pub").c_str(), &publicKey.key) == SSH_OK &&
                ssh_userauth_try_publickey(ssh, nullptr, publicKey.key) != SSH_AUTH_SUCCESS) {
                continue;
            }
        }
        bool owned = false;
        const ssh_key key = known != nullptr ? known : privateKey(path, server, owned);
        if (key == nullptr) {
            continue;
        }
        const int result = ssh_userauth_publickey(ssh, nullptr, key);
        if (owned) {
            ssh_key_free(key);
        }
        if (result == SSH_AUTH_SUCCESS) {
            return true;
        }
        if (result == SSH_AUTH_ERROR) {
            return false; // the session broke: no other key can help
        }
    }
    return false;
}

void forgetSkippedKeys() {
    UserKeys& keys = userKeys();
    std::lock_guard lock(keys.mutex);
    keys.skipped.clear();
}

} // namespace ftp::detail

int ftpSetPassphraseCallback(FtpPassphraseCallback callback) {
    ftp::detail::g_passphraseCallback.store(callback);
    return 0;
}
