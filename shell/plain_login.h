#pragma once
// A login that would go out in the clear: the server of a host named without
// a scheme refuses TLS. The user is asked first, in a dialog on the window
// thread; a yes holds until the program ends, and "remember for this host"
// keeps it in the trust store, beside the certificate decisions. A server once
// seen speaking TLS is refused without a question, with the reason: its
// refusal may be forged.

#include <cstdint>
#include <string>

// What the trust store keeps of a server's protection ("encryption" lines).
inline constexpr char ProtectionKind[] = "encryption";
inline constexpr char SpokeTls[] = "tls";
inline constexpr char PlainAllowed[] = "plain";

enum class PlainLoginAnswer { Allowed, Refused, Downgraded };

// On the window thread: the answer for server ("host:port").
// passwordGoesOut false (no password): allowed unless the server spoke TLS.
PlainLoginAnswer askPlainLogin(const std::string& server, bool passwordGoesOut);

// On the window thread: server spoke TLS, so a later plain offer is refused.
void rememberTlsServer(const std::string& server);

// From now on the FTP library's plain logins are put to the user from the
// worker that met them, and the servers that speak TLS are remembered.
void registerPlainLoginQuestions();

// The dialog and its controls.
inline constexpr std::uint32_t DLG_PLAIN_LOGIN = 0x728;
inline constexpr std::uint32_t ID_PLAIN_HEADLINE = 0x729;
inline constexpr std::uint32_t ID_PLAIN_REMEMBER = 0x72A;
inline constexpr std::uint32_t ID_PLAIN_ADVICE = 0x72B;

// Strings (resources/strings/connection.txt).
inline constexpr std::uint32_t STR_PLAIN_QUESTION = 0x726; // "... %1 ..."
inline constexpr std::uint32_t STR_PLAIN_ADVICE = 0x727;
