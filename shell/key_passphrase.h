#pragma once
// The passphrase of an encrypted SSH key in ~/.ssh, asked in a dialog on the
// window thread when an SFTP login of the FTP library meets the key. The
// passphrase goes straight into the library's buffer: it is never kept,
// logged, shown or written here. The library keeps the unlocked key, so the
// user is asked once per key while the program runs.

#include <cstddef>
#include <cstdint>
#include <string>

struct KeyPassphraseQuestion {
    std::string server;  // "host:port"
    std::string keyFile; // the key's path
    int attempt = 1;     // 2 and on: the passphrase given before was wrong
};

// On the window thread: the dialog. True when the user gave a passphrase,
// which is then in passphrase (capacity bytes, the NUL included); false for
// Cancel, which leaves the key out.
bool askKeyPassphrase(const KeyPassphraseQuestion& question, char* passphrase,
                      std::size_t capacity);

// From now on the FTP library's encrypted keys are put to the user from the
// worker that met them, which waits for the answer.
void registerKeyPassphraseQuestions();

// The dialog and its controls.
inline constexpr std::uint32_t DLG_KEY_PASSPHRASE = 0x638;
inline constexpr std::uint32_t ID_PASSPHRASE_HEADLINE = 0x639;
inline constexpr std::uint32_t ID_PASSPHRASE_ENTRY = 0x63A;
inline constexpr std::uint32_t ID_PASSPHRASE_ADVICE = 0x63B;

// Strings (resources/strings/encryption.txt).
inline constexpr std::uint32_t STR_PASSPHRASE_QUESTION = 0x621; // "%1 ... %2"
inline constexpr std::uint32_t STR_PASSPHRASE_WRONG = 0x622;    // "%1 ... %2"
inline constexpr std::uint32_t STR_PASSPHRASE_ADVICE = 0x623;
inline constexpr std::uint32_t STR_PASSPHRASE_LIMIT = 0x739; // "... %1 ..."
