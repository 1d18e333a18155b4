#pragma once
// The user's trust in a server whose identity could not be verified: the
// question in a dialog on the window thread, the answer kept in the trust
// store (or, for this run only, in memory), and a server whose certificate
// changed since it was trusted refused with a warning. The FTP library's
// certificate and SSH host key callbacks ask here; any other protocol that
// meets an unknown server can ask the same way.

#include <cstdint>
#include <string>
#include <vector>

// What the user is asked to trust.
struct TrustQuestion {
    std::string kind;    // what is trusted, as the trust store names it ("tls", "ssh")
    std::string server;  // "host:port"
    std::string subject; // a certificate's subject; a host key's type ("ssh-ed25519")
    std::string issuer;  // certificates only, as the validity
    std::string validFrom;
    std::string validUntil;
    std::string fingerprint;
    // Strings: every reason why the identity could not be verified.
    std::vector<std::uint32_t> reasonIds;
    // Set when the asker keeps the answer itself (SSH host keys go into the
    // known_hosts file named here): the trust store is neither read nor written.
    std::string keptByAsker;
};

enum class TrustAnswer { Trusted, TrustedForSession, Refused, Changed };

// On the window thread: trusted when the store holds this fingerprint for the
// server, or the user trusted it for this run; changed (with the warning
// shown) when the store holds another; else the user's answer in the dialog,
// which a lasting trust stores.
TrustAnswer askServerTrust(const TrustQuestion& question);

// From now on the FTP library's unverified certificates, unknown SSH host
// keys and logins that would go out in the clear (shell/plain_login.h) are
// put to the user from the worker that met them, which waits for the answer.
void registerCertificateQuestions();

// The certificate dialog and its controls.
inline constexpr std::uint32_t DLG_SERVER_TRUST = 0x630;
inline constexpr std::uint32_t ID_TRUST_HEADLINE = 0x631;
inline constexpr std::uint32_t ID_TRUST_SUBJECT = 0x632;
inline constexpr std::uint32_t ID_TRUST_ISSUER = 0x633;
inline constexpr std::uint32_t ID_TRUST_VALIDITY = 0x634;
inline constexpr std::uint32_t ID_TRUST_FINGERPRINT = 0x635;
inline constexpr std::uint32_t ID_TRUST_STORED = 0x636;
inline constexpr std::uint32_t ID_TRUST_ADVICE = 0x637;
// The button of both dialogs that trusts for this run only.
inline constexpr std::uint32_t ID_TRUST_FOR_SESSION = 0x735;

// The SSH host key dialog and its controls.
inline constexpr std::uint32_t DLG_HOST_KEY = 0x730;
inline constexpr std::uint32_t ID_HOST_KEY_HEADLINE = 0x731;
inline constexpr std::uint32_t ID_HOST_KEY_TYPE = 0x732;
inline constexpr std::uint32_t ID_HOST_KEY_FINGERPRINT = 0x733;
inline constexpr std::uint32_t ID_HOST_KEY_ADVICE = 0x734;

// Strings of encrypted sessions (resources/strings/encryption.txt, connection.txt).
inline constexpr std::uint32_t STR_TRUST_QUESTION = 0x620; // "%1 ... : %2."
inline constexpr std::uint32_t STR_TRUST_CHANGED = 0x62A;  // "%1 ..."
inline constexpr std::uint32_t STR_TRUST_ADVICE = 0x62B;
inline constexpr std::uint32_t STR_TRUST_CHANGED_ADVICE = 0x62C; // "%1 ... %2"
inline constexpr std::uint32_t STR_TRUST_VALIDITY = 0x62D;       // "%1 ... %2"
inline constexpr std::uint32_t STR_HOST_KEY_QUESTION = 0x736;    // "%1 ... %2"
inline constexpr std::uint32_t STR_HOST_KEY_ADVICE = 0x737;      // "... %1 ..."
inline constexpr std::uint32_t STR_REASONS_SEPARATOR = 0x738;    // between two reasons
