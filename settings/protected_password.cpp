/*
 * Encrypts stored passwords with libsodium's secretbox under a per-user key file, and turns them
 * back into plain text. protectPassword produces the prefix followed by base64 of the nonce, MAC
 * and ciphertext. unprotectPassword reverses this, and passes text without the prefix through
 * unchanged. loadKey reads the key file under a mutex and creates it only when asked. Each
 * failure, from decoding to a missing key, yields an empty string rather than an error.
 */
#include "settings/protected_password.h"

#include "platform/atomic_file.h"
#include "platform/profile.h"

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view Prefix = "QPW1:";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::mutex g_keyMutex;

// Loops over short reads and retries on EINTR. End of file before size bytes counts as failure, so
// a truncated key is rejected.
bool readExactly(int fd, unsigned char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The user's key; created (mode 0600) on first use when `create` is set.
std::optional<Key> loadKey(bool create) {
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    // The lock spans both reading and creating, so two threads of this process do not race to
    // generate a key.
    std::lock_guard lock(g_keyMutex);
    const std::string path = passwordKeyPath();
    Key key{};
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        const bool ok = readExactly(fd, key.data(), key.size());
        ::close(fd);
        if (ok) {
            return key;
        }
        return std::nullopt; // a damaged key is never replaced: old passwords would be lost
    }
    if (!create) {
        return std::nullopt;
    }
    platform::makePrivateParentDirectories(path);
    // O_EXCL fails if the file appeared since the read attempt; that case returns nothing rather
    // than reading it.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return std::nullopt;
    }
    crypto_secretbox_keygen(key.data());
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    // A partly written key file is removed so that a later call can create a whole one.
    if (!written) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return key;
}

} // namespace

// An environment variable, when set and non-empty, overrides the default file in the profile's
// configuration directory.
std::string passwordKeyPath() {
    if (const char* env = std::getenv("QORFTP_KEY_FILE"); env && *env) {
        return env;
    }
    return platform::Profile::configDirectory() + "/password.key";
}

bool canProtectPasswords() {
    return loadKey(true).has_value();
}

bool isProtectedPassword(std::string_view stored) {
    // substr clamps its length, so a string shorter than the prefix compares unequal instead of
    // throwing.
    return stored.substr(0, Prefix.size()) == Prefix;
}

std::string protectPassword(std::string_view plain) {
    if (plain.empty()) {
        return {};
    }
    const auto key = loadKey(true);
    if (!key) {
        // Without a key the password is not stored at all rather than in the clear.
        return {};
    }
    // The box holds the nonce, then the MAC and ciphertext as crypto_secretbox_easy writes them. A
    // 5-byte password takes 24 + 16 + 5 = 45 bytes.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   plain.size());
    unsigned char* nonce = box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key->data());
    std::string text(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts the terminating NUL; trimming to the C string drops it.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return std::string(Prefix) + text;
}

std::string unprotectPassword(std::string_view stored) {
    if (!isProtectedPassword(stored)) {
        return std::string(stored);
    }
    const std::string_view encoded = stored.substr(Prefix.size());
    // The prefix alone (a damaged file) holds nothing, and the decoder must not
    // be handed the empty buffer.
    if (encoded.empty()) {
        return {};
    }
    // Decoded data is never longer than its base64 text, so that size is enough.
    std::vector<unsigned char> box(encoded.size());
    std::size_t length = 0;
    // Anything shorter than a nonce plus a MAC cannot hold a box and is refused.
    if (sodium_init() < 0 ||
        sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return {};
    }
    // Decrypting never creates a key, because a newly made key could not open data sealed under an
    // earlier one.
    const auto key = loadKey(false);
    if (!key) {
        return {};
    }
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   box.data() + crypto_secretbox_NONCEBYTES,
                                   length - crypto_secretbox_NONCEBYTES, box.data(),
                                   key->data()) != 0) {
        // A wrong key or altered data fails authentication and yields an empty string.
        return {};
    }
    return plain;
}
