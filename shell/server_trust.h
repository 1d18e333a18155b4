#pragma once
// The user's trust in a server whose identity could not be verified: the
// question in a dialog on the window thread, the answer kept in the trust
// store, and a server whose certificate changed since it was trusted refused
// with a warning. The FTP library's certificate and SSH host key callbacks ask
// here; any other protocol that meets an unknown server can ask the same way.

#include <cstdint>
#include <string>

// What the user is asked to trust.
struct TrustQuestion {
    std::string kind;   // what is trusted, as the trust store names it ("tls")
    std::string server; // "host:port"
    std::string subject;
    std::string issuer;
    std::string validFrom;
    std::string validUntil;
    std::string fingerprint;
    std::uint32_t reasonId = 0; // string: why the identity could not be verified
    // True when the asker keeps the answer itself (SSH host keys go into
    // ~/.ssh/known_hosts): the trust store is neither read nor written.
    bool keptByAsker = false;
};

enum class TrustAnswer { Trusted, Refused, Changed };

// On the window thread: trusted when the store holds this fingerprint for the
// server; changed (with the warning shown) when it holds another; else the
// user's answer in the dialog, which a trust stores.
TrustAnswer askServerTrust(const TrustQuestion& question);

// From now on the FTP library's unverified certificates and unknown SSH host
// keys are put to the user from the worker that met them, which waits for the
// answer.
void registerCertificateQuestions();

// The dialog and its controls.
inline constexpr std::uint32_t DLG_SERVER_TRUST = 0x630;
inline constexpr std::uint32_t ID_TRUST_HEADLINE = 0x631;
inline constexpr std::uint32_t ID_TRUST_SUBJECT = 0x632;
inline constexpr std::uint32_t ID_TRUST_ISSUER = 0x633;
inline constexpr std::uint32_t ID_TRUST_VALIDITY = 0x634;
inline constexpr std::uint32_t ID_TRUST_FINGERPRINT = 0x635;
inline constexpr std::uint32_t ID_TRUST_STORED = 0x636;
inline constexpr std::uint32_t ID_TRUST_ADVICE = 0x637;

// Strings of encrypted sessions (resources/strings/encryption.txt).
inline constexpr std::uint32_t STR_TRUST_QUESTION = 0x620; // "%1 ... : %2."
inline constexpr std::uint32_t STR_TRUST_CHANGED = 0x62A;  // "%1 ..."
inline constexpr std::uint32_t STR_TRUST_ADVICE = 0x62B;
inline constexpr std::uint32_t STR_TRUST_CHANGED_ADVICE = 0x62C; // "%1 ... %2"
inline constexpr std::uint32_t STR_TRUST_VALIDITY = 0x62D;       // "%1 ... %2"
inline constexpr std::uint32_t STR_TRUST_SSH_ADVICE = 0x62E;
inline constexpr std::uint32_t STR_TRUST_SSH_KEY = 0x62F; // "%1 ..."
