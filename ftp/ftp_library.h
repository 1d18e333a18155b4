#pragma once
// The FTP library: every server operation of the program goes through these calls.
//
// Each server call names its login first (host, user id, password, account) and
// then its own arguments. The library opens one control connection per login on
// first use, keeps it and its current remote directory between calls and reuses
// it until ftpLogoff(); file names without a directory are relative to that
// directory. Calls with one login take turns on its connection; calls with
// different logins run in parallel. A thread may choose another connection of
// the same login with ftpUseConnection(): each keeps its own directory, and
// calls on different connections run in parallel. A connection the server closed while idle
// (421, end of stream, reset) is opened again on the next call, which first
// returns to the directory the old connection was in.
//
// Every server call returns 0 on success and nonzero on failure; after a
// failure ftpErrorCode() of the calling thread holds one of the codes below.
//
// Host syntax: "host", "host:port", "[IPv6]:port", or an IPv4/IPv6 literal;
// every address the name resolves to is tried in turn. Data connections are
// passive (EPSV, then PASV) and always go to the address of the control
// connection's peer.
//
// A scheme in front of the host chooses the protection of the session; the
// whole text names the session, so two texts that differ only in the scheme
// never share a connection:
//   ftpes://host[:port]  explicit TLS (AUTH TLS, then PBSZ 0 and PROT P);
//                        a server without TLS is refused (code 12)
//   ftps://host[:port]   implicit TLS from the first byte, port 990 by default
//   ftp://host[:port]    plain FTP
//   host[:port]          explicit TLS when the server offers it; else plain
//                        FTP only with the plain login callback's yes (see
//                        ftpSetPlainLoginCallback() and ftpLastCallProtection())
//   sftp://host[:port]   SFTP over SSH, port 22 by default (see below)
// TLS is version 1.2 or newer, and every data connection is protected and
// offers the control connection's TLS session for reuse. The server's
// certificate must be valid for the host name (a "*" only as a whole
// leftmost label) and lead to a certificate authority of the system's store
// (OpenSSL's; SSL_CERT_FILE and SSL_CERT_DIR name others); one that does not
// is put to the certificate callback, and refused without one.
//
// An SFTP session goes behind the same calls: the library keeps its current
// directory as an absolute path, lists the server's long names ("ls -l"
// lines), and makes a unique upload an exclusive open under a free name
// beside the asked one. Raw and SITE commands have no meaning there and fail
// with code 9. The server's host key is checked against ~/.ssh/known_hosts
// ($HOME/.ssh); an unknown key is put to the host key callback, a changed
// one is refused (code 12). The login tries the ssh-agent, then the user's
// keys in ~/.ssh (an encrypted one through the passphrase callback), then the
// password. Transfers keep 64 requests of 32 KiB on their way. A download
// resumes from its partial file as below, reading from the partial file's
// size; a cancelled upload removes the file it left half written (not the
// remote file a resumed upload went on with). A call
// whose server sends nothing for the reply timeout fails with code 10, as
// over FTP; time spent waiting for the user's answer to a callback does not
// count.
//
// Timeouts, in milliseconds, are read whenever a call starts. The reply
// timeout is the caller's (ftpSetReplyTimeout()); the environment overrides
// each of them, for tests and diagnosis:
//   QORFTP_FTP_CONNECT_TIMEOUT_MS  connecting a control or data socket (default 20000)
//   QORFTP_FTP_REPLY_TIMEOUT_MS    waiting for one complete server reply (default 30000)
//   QORFTP_FTP_DATA_TIMEOUT_MS     a data connection that moves no byte (default 60000)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Transfer types.
inline constexpr int FTP_TYPE_ASCII = 1;  // TYPE A: CR LF on the wire, LF in the local file
inline constexpr int FTP_TYPE_BINARY = 3; // TYPE I: byte for byte

// Error codes left in ftpErrorCode() after a failed call, with the string
// that describes each:
//
//  code | string | meaning
//  -----+--------+---------------------------------------------------------------
//    1  | 0x450  | unexpected or malformed reply (no code, over-long, endless,
//       |        | nonsense PASV/EPSV numbers); the connection is dropped
//    2  | 0x44A  | host name not found, or the host text is not a valid host[:port]
//    3  | 0x451  | a socket could not be created or used (local socket error)
//    4  | 0x444  | cannot connect to the server (refused, unreachable)
//    5  | 0x44C  | login refused (USER/PASS/ACCT rejected, or a login text holds CR/LF)
//    6  | 0x442  | transfer aborted: the server did not confirm it (426/451/...),
//       |        | the data or control connection broke during the transfer,
//       |        | a logoff interrupted the call, or the transfer came out
//       |        | short (see ftpGet and ftpPut); ftpLastReply() says how short
//    7  | 0x44B  | local file error: the local file cannot be opened, read,
//       |        | written or renamed (also: a directory as target, an open
//       |        | mode other than "w" and "a", or a resume asked in ASCII)
//    8  | 0x445  | data connection failed: no passive port offered, or the
//       |        | data socket could not be connected
//    9  | 0x443  | command refused: the server answered 4xx/5xx (e.g. 550 no such
//       |        | file)
//   10  | 0x44F  | timeout: connecting, waiting for a reply, or a stalled data connection
//   11  | 0x44D  | connection closed by the server (421, end of stream, reset)
//   12  | 0x44E  | encryption failed: the server offers no TLS (ftpes://, or a
//       |        | bare host without the user's yes to a plain login), refuses
//       |        | to protect the data connections, the TLS handshake failed, or
//       |        | the certificate is not trusted; ftpEncryptionProblem() says which
//   14  | 0x5C1  | not sent: the library refused a text before sending it (empty
//       |        | where one is needed, or holding CR, LF or NUL, which would end
//       |        | the command line early and start a second command), or a
//       |        | transfer type other than 1 or 3
//   15  | 0x7A0  | the server takes no more connections: it answered 421 instead
//       |        | of the greeting or the login, refused the login with 530 and a
//       |        | text about too many connections, or refused (530, a closed or
//       |        | refused socket) a connection of a login while another
//       |        | connection of that login is open (see ftpUseConnection())
inline constexpr std::uint32_t FTP_ERR_REPLY = 1;
inline constexpr std::uint32_t FTP_ERR_HOST_NOT_FOUND = 2;
inline constexpr std::uint32_t FTP_ERR_SOCKET = 3;
inline constexpr std::uint32_t FTP_ERR_CONNECT = 4;
inline constexpr std::uint32_t FTP_ERR_LOGIN = 5;
inline constexpr std::uint32_t FTP_ERR_ABORTED = 6;
inline constexpr std::uint32_t FTP_ERR_LOCAL_FILE = 7;
inline constexpr std::uint32_t FTP_ERR_DATA_CONNECTION = 8;
inline constexpr std::uint32_t FTP_ERR_REFUSED = 9;
inline constexpr std::uint32_t FTP_ERR_TIMEOUT = 10;
inline constexpr std::uint32_t FTP_ERR_CLOSED = 11;
inline constexpr std::uint32_t FTP_ERR_ENCRYPTION = 12;
inline constexpr std::uint32_t FTP_ERR_NOT_SENT = 14;
inline constexpr std::uint32_t FTP_ERR_TOO_MANY_CONNECTIONS = 15;

// The error code of the calling thread's last failed call (0 before any failure).
std::uint32_t ftpErrorCode();

// The server's refusal that came with the calling thread's last failed call, as
// one line ("550 a.txt: No such file"); empty when the failure came without one
// (no connection, a time-out, a local error). A password of the login that the
// server repeats shows as "****".
std::string ftpLastReply();

// Why the calling thread's last call failed with FTP_ERR_ENCRYPTION (0 after
// any other outcome).
inline constexpr int FTP_TLS_NOT_OFFERED = 1;       // AUTH TLS refused (ftpes://)
inline constexpr int FTP_TLS_DATA_UNPROTECTED = 2;  // PBSZ 0 or PROT P refused
inline constexpr int FTP_TLS_HANDSHAKE = 3;         // no TLS 1.2+ handshake came about
inline constexpr int FTP_TLS_UNTRUSTED = 4;         // no trusted authority signed the certificate
inline constexpr int FTP_TLS_EXPIRED = 5;           // the certificate expired or is not valid yet
inline constexpr int FTP_TLS_NAME_MISMATCH = 6;     // the certificate names another host
inline constexpr int FTP_TLS_CHANGED = 7;           // differs from the one trusted for this host
inline constexpr int FTP_TLS_DATA_PEER = 8;         // a data connection showed another certificate
inline constexpr int FTP_SSH_HOST_KEY_UNKNOWN = 9;  // an unknown SSH host key was not trusted
inline constexpr int FTP_SSH_HOST_KEY_CHANGED = 10; // the SSH host key differs from the known one
inline constexpr int FTP_SSH_FAILED = 11;           // the SSH or SFTP session could not be set up
inline constexpr int FTP_TLS_PLAIN_REFUSED = 12;    // a bare host's server offers no TLS, and
                                                    // logging in without it was not allowed
inline constexpr int FTP_TLS_DOWNGRADED = 13;       // a server that spoke TLS before refuses it now
int ftpEncryptionProblem();

// How the connection of the calling thread's last server call was protected
// (0 when the call reached no server).
inline constexpr int FTP_PROTECTION_TLS = 1;
inline constexpr int FTP_PROTECTION_PLAIN = 2;       // ftp:// asked for plain FTP
inline constexpr int FTP_PROTECTION_TLS_REFUSED = 3; // a bare host whose server refused
                                                     // AUTH TLS: nothing is encrypted
inline constexpr int FTP_PROTECTION_SSH = 4;         // sftp://: an SSH session
int ftpLastCallProtection();

// The name the server gave the calling thread's last successful ftpPutUnique()
// (empty when the server did not say it).
std::string ftpLastUniqueName();

// Changes the connection's current remote directory (CWD).
int ftpChangeDir(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view directory);

// The absolute path of the directory the server puts this login in, learnt
// with PWD before the connection moves (opening a fresh connection if needed).
// Fails with FTP_ERR_REPLY when the server does not name it.
int ftpLoginDirectory(std::string_view host, std::string_view userId, std::string_view password,
                      std::string_view account, std::string& directory);

// Deletes a remote file (DELE).
int ftpDeleteFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view fileName);

// Writes the long listing of the current remote directory ("LIST pattern", or
// plain "LIST" for an empty pattern) into localFile, line ends as LF.
int ftpListToFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view localFile, std::string_view pattern);

// The same, handing each piece of the listing to onText as soon as it is in the
// file (line ends already LF; a piece may end in the middle of a line), so that
// the caller reads the entries while the rest is still on its way.
using ListingTextSink = std::function<void(std::string_view)>;
int ftpListToFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view localFile, std::string_view pattern,
                  const ListingTextSink& onText);

// Downloads remoteName into localPath. openMode "w" (or "wb") replaces the local
// file; other modes than "a" (below) are refused with code 7. The data goes
// into a temporary file beside localPath, which replaces localPath only after
// the server confirmed the transfer; a failure (a cancel too) leaves an
// existing localPath as it was.
//
// A binary download asks for the remote file's SIZE and MDTM first. When the
// server tells both, the temporary file is a partial file kept after a
// failure, with a record of the two (both private to the user, 0600, as is
// every temporary file; the finished file takes the mode of the file it
// replaces, or 0666 less the umask); the next download of the same remote
// file into the same place goes on from it with REST, as long as the size and
// the modification time are still the same, and starts again otherwise (also
// when the server refuses REST). ASCII downloads never resume.
//
// A download is whole only when the local file ends up exactly as long as
// the size SIZE told; where no size was told (ASCII, listings), an encrypted
// data connection must end with TLS close_notify. Anything else fails with
// code 6 even after the server's 226: localPath stays as it was and the
// partial file keeps what arrived.
//
// openMode "a" (binary only; ASCII is refused with code 7) goes on with the
// existing localPath itself, the user's choice to resume a shorter file: the
// download asks from its size on (REST) and appends to it. A server that
// refuses REST fails the call (code 9) and the file stays as it was; so does
// a local file longer than the remote one (code 9, nothing transferred), and
// one as long is complete already (success, nothing transferred). A
// localPath that does not exist is downloaded whole, as with "w".
int ftpGet(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           std::string_view openMode, int transferType);

// Sets how long every call that starts afterwards waits for one complete
// reply of the server (and an SFTP call for any answer), in milliseconds;
// values below 1000 are taken as 1000. Always returns 0.
int ftpSetReplyTimeout(int milliseconds);
// The reply timeout a call that starts now uses.
int ftpReplyTimeout();

// Closes every connection (QUIT with a short timeout) and aborts running
// transfers. Connections are opened again on the next call and go back to the
// directory they were in. Always returns 0.
int ftpLogoff();

// Uploads localPath as remoteName (STOR), replacing a remote file of that name.
// After a binary upload (this one, the resumed and the unique ones) the
// server's SIZE of the file must equal the local file's size, else the call
// fails with code 6; a server that answers no SIZE is taken at its 226.
int ftpPut(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           int transferType);

// Uploads the part of localPath beyond the end of the shorter remote file
// remoteName, the user's choice to resume an upload: binary only (ASCII is
// refused with code 7). The remote size comes from SIZE; the rest goes with
// APPE, or with REST and STOR where the server does not know APPE. A remote
// file longer than localPath is refused (code 9, nothing sent), one as long
// is complete already (success), and a remote file that does not exist is
// uploaded whole. A server that tells no size refuses the call (code 9).
// Over SFTP the remote file is opened for writing at its size.
int ftpPutResume(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType);

// What the library learns of a remote file before a transfer.
struct FtpRemoteFacts {
    bool exists = false;    // false: the server says there is no such file
    bool sizeKnown = false; // size holds the file's size in bytes
    std::uint64_t size = 0;
    bool modifiedKnown = false; // modified holds its last modification
    std::int64_t modified = 0;  // seconds since 1970-01-01 00:00 UTC
};

// Tells whether fileName exists in the connection's current directory, and
// its size and modification time as far as the server says them (SIZE in
// binary and MDTM; over SFTP the file's attributes). "No such file" (550, or
// the SFTP status) is success with facts.exists false; a server that answers
// neither SIZE nor MDTM fails the call with code 9, as nothing can be told.
int ftpRemoteFileFacts(std::string_view host, std::string_view userId, std::string_view password,
                       std::string_view account, std::string_view fileName, FtpRemoteFacts& facts);

// Uploads localPath under a name the server makes unique (STOU, remoteName as
// the suggested base); ftpLastUniqueName() then holds the name the server chose.
int ftpPutUnique(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType);

// Sends commandText as it is; succeeds on a 1xx/2xx/3xx reply.
int ftpQuote(std::string_view host, std::string_view userId, std::string_view password,
             std::string_view account, std::string_view commandText);

// Removes a remote directory (RMD).
int ftpRemoveDir(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view directory);

// Sends "SITE commandText"; succeeds on a 2xx reply.
int ftpSite(std::string_view host, std::string_view userId, std::string_view password,
            std::string_view account, std::string_view commandText);

// Called on the transferring thread while data moves, with the bytes of the
// local file so far: once when the transfer starts (a resumed download starts
// with the bytes it kept), at most about ten times a second while it runs, and
// once more with the final count. bytesTotal is the size the local file will
// reach when the library knows it (binary downloads: SIZE; uploads: the
// file's size), else 0. It must not block; nullptr: no reports.
using FtpProgressCallback = void (*)(std::uint64_t bytesSoFar, std::uint64_t bytesTotal);

// Sets the progress callback of every transfer that starts afterwards.
// Always returns 0.
int ftpSetProgressCallback(FtpProgressCallback callback);

// Stops every transfer running now (downloads, uploads, listings): within
// about a second the data connection is closed with a reset, ABOR is sent and
// the call fails with FTP_ERR_ABORTED. The control connection is kept when
// the server answers in time, else the next call opens it again. Calls that
// start afterwards are not touched. Safe on any thread; never blocks.
// Always returns 0.
int ftpCancelTransfers();

// What a log line carries: a command sent (PASS masked), a reply line of the
// server, a reply line that reports a failure (4xx, 5xx; not the "no such
// file" answer to SIZE or MDTM, which only tells that a file is new), or a
// note of the library on the session (how it is encrypted, or that it is not).
enum class FtpLogKind { Command, Reply, FailureReply, Note };

struct FtpLogLine {
    FtpLogKind kind;
    std::string_view host; // the host text of the login
    std::string_view text; // one line, without CR LF
};

// Called on the thread of the call for every line that goes over a control
// connection. The views live until the sink returns. It must not block; it
// may drop lines. nullptr: no lines (and no cost).
using FtpLogSink = void (*)(const FtpLogLine& line);

// Sets the log sink of every connection. Always returns 0.
int ftpSetLogSink(FtpLogSink sink);

// Removes the partial files of downloads in the directory (see ftpGet) whose
// last write is more than olderThanSeconds ago. Returns the number removed.
int ftpRemoveStalePartialFiles(std::string_view directory, std::int64_t olderThanSeconds);

// Removes the partial file a failed download into localPath kept, when no
// download uses it (a download under a made-up name will not be resumed).
// Always returns 0.
int ftpDiscardPartialFile(std::string_view localPath);

// The bytes the partial file of a failed download into localPath keeps for
// the next download to go on from (0 when there is none). Whether that
// download takes them still depends on the remote file being the same.
std::uint64_t ftpPartialFileBytes(std::string_view localPath);

// A server certificate that failed verification, put to the certificate
// callback. The texts stay valid during the call only.
struct FtpCertificate {
    std::string_view server;     // "host:port" ("[v6]:port"), the scheme left out
    std::string_view subject;    // one line, "CN = ..., O = ..."
    std::string_view issuer;     // one line
    std::string_view validFrom;  // "2026-01-31 12:00 UTC"
    std::string_view validUntil; // "2027-01-31 12:00 UTC"
    std::string_view sha256;     // fingerprint, "AB:CD:..." (32 bytes in hexadecimal)
    // The first problem found: FTP_TLS_UNTRUSTED, else FTP_TLS_EXPIRED, else
    // FTP_TLS_NAME_MISMATCH; and every one found, as ftpProblemBit()s.
    int problem = 0;
    unsigned problems = 0;
};

// The bit of an encryption problem in FtpCertificate::problems.
constexpr unsigned ftpProblemBit(int problem) {
    return 1u << problem;
}

// What the certificate callback answers.
inline constexpr int FTP_CERTIFICATE_REFUSED = 0;
inline constexpr int FTP_CERTIFICATE_TRUSTED = 1;
// Refused because another certificate was trusted for this server before.
inline constexpr int FTP_CERTIFICATE_CHANGED = 2;
// Trusted while the caller runs: for a certificate as FTP_CERTIFICATE_TRUSTED
// (the library keeps no certificate), for an SSH host key not written to
// known_hosts (the next session asks again).
inline constexpr int FTP_CERTIFICATE_TRUSTED_FOR_SESSION = 3;

// Called on the calling thread of the server call whose connection met the
// certificate, after the handshake and before the login is sent; it may block
// (the connection waits for the answer). nullptr: such certificates are refused.
using FtpCertificateCallback = int (*)(const FtpCertificate& certificate);

// Sets the callback for every connection opened afterwards. Always returns 0.
int ftpSetCertificateCallback(FtpCertificateCallback callback);

// The SSH host key of an SFTP server that ~/.ssh/known_hosts does not know,
// put to the host key callback. The texts stay valid during the call only.
struct FtpHostKey {
    std::string_view server;     // "host:port" ("[v6]:port"), the scheme left out
    std::string_view keyType;    // "ssh-ed25519", "ecdsa-sha2-nistp256", ...
    std::string_view sha256;     // "SHA256:" and the base64 of the key's hash, as OpenSSH shows it
    std::string_view knownHosts; // the file that does not know it (.../.ssh/known_hosts)
};

// What the host key callback answers: FTP_CERTIFICATE_TRUSTED writes the key
// to ~/.ssh/known_hosts and goes on, FTP_CERTIFICATE_TRUSTED_FOR_SESSION goes
// on without writing it, FTP_CERTIFICATE_REFUSED ends the call (code 12).
// Called on the calling thread before the login is sent; it may block.
// nullptr: unknown host keys are refused.
using FtpHostKeyCallback = int (*)(const FtpHostKey& hostKey);

// Sets the callback for every SSH session opened afterwards. Always returns 0.
int ftpSetHostKeyCallback(FtpHostKeyCallback callback);

// The server of a bare host text ("host", no scheme) refused AUTH TLS: the
// login would go out in the clear. Put to the plain login callback before
// anything of the login is sent. The text stays valid during the call only.
struct FtpPlainLogin {
    std::string_view server; // "host:port" ("[v6]:port")
    // The login sends a password; without one, nothing secret would be read.
    bool passwordGoesOut = true;
};

// What the plain login callback answers.
inline constexpr int FTP_PLAIN_LOGIN_REFUSED = 0; // the call fails (FTP_TLS_PLAIN_REFUSED)
inline constexpr int FTP_PLAIN_LOGIN_ALLOWED = 1; // the login goes on in the clear
// Refused because the server is known to speak TLS (FTP_TLS_DOWNGRADED).
inline constexpr int FTP_PLAIN_LOGIN_DOWNGRADED = 2;

// Called on the calling thread; it may block. A server that spoke TLS to this
// process before is refused (FTP_TLS_DOWNGRADED) without a call: its refusal
// may be forged by anyone on the path. nullptr: a login with a password is
// refused (FTP_TLS_PLAIN_REFUSED), one without goes on in the clear.
using FtpPlainLoginCallback = int (*)(const FtpPlainLogin& login);

// Sets the callback for every connection opened afterwards. Always returns 0.
int ftpSetPlainLoginCallback(FtpPlainLoginCallback callback);

// Called on the calling thread each time a control connection's TLS came
// about and its certificate was verified or trusted, with "host:port": a
// caller that remembers it beyond this process can answer a later plain
// login question for that server with FTP_PLAIN_LOGIN_DOWNGRADED. It must not
// block for long; nullptr: not called.
using FtpTlsServerCallback = void (*)(std::string_view server);

// Sets the callback. Always returns 0.
int ftpSetTlsServerCallback(FtpTlsServerCallback callback);

// An encrypted private key in ~/.ssh that an SFTP login would use, put to the
// passphrase callback. The texts stay valid during the call only.
struct FtpKeyPassphraseQuestion {
    std::string_view server;  // "host:port" ("[v6]:port"), the scheme left out
    std::string_view keyFile; // the key's path, ".../.ssh/id_ed25519"
    int attempt = 1;          // 2 and on: the passphrase given before was wrong
};

// What the passphrase callback answers.
inline constexpr int FTP_PASSPHRASE_SKIPPED = 0; // go on without this key
inline constexpr int FTP_PASSPHRASE_GIVEN = 1;   // passphrase holds it, ended by NUL

// Called on the calling thread of the server call whose login meets the key,
// when the server takes the key (or the key has no .pub file beside it to
// ask with); it may block. It writes the passphrase into passphrase
// (capacity bytes, the NUL included), which the library wipes after use.
// The library asks at most once per key while the process runs: the key
// unlocked with the right passphrase stays in the library's memory (never
// on disk, never the passphrase itself) until the process ends. A wrong
// passphrase is asked again, three questions in all; then, or after
// FTP_PASSPHRASE_SKIPPED, the key is left out of every login until
// ftpLogoff(). nullptr: encrypted keys are left out.
using FtpPassphraseCallback = int (*)(const FtpKeyPassphraseQuestion& key, char* passphrase,
                                      std::size_t capacity);

// Sets the callback for every SSH login afterwards. Always returns 0.
int ftpSetPassphraseCallback(FtpPassphraseCallback callback);

// Several connections to one login. The calls of a thread use the connection
// it chose here, for every login: 0 (the default) is the connection the calls
// of every other thread that chose 0 share, 1 to FTP_MAX_CONNECTIONS - 1 are
// further connections of the same login, opened on first use, for the
// threads of a batch that moves many files at once (one connection per
// thread; two threads that choose one number take turns on it). Each
// connection keeps its own current directory; a new one starts where the
// server puts the login. A server that will not take one more connection of
// a login fails the call that opens it with FTP_ERR_TOO_MANY_CONNECTIONS; a
// batch goes on with the connections it has. ftpLogoff() and
// ftpCancelTransfers() reach every connection. SFTP logins get one SSH
// session per connection. A number out of range is refused with
// FTP_ERR_NOT_SENT (the choice stays). Returns 0 or 1.
inline constexpr int FTP_MAX_CONNECTIONS = 16;
int ftpUseConnection(int connection);

// The connection the calling thread's calls use (0 unless it chose another).
int ftpConnectionInUse();

// Downloads remoteName as ftpGet() does, with the size and modification time
// a listing told of it (facts.sizeKnown and facts.modifiedKnown): a binary
// download then asks the server neither, and its partial file keeps them as
// its record, so that a later ftpGetKnown() with the same facts (or an
// ftpGet() whose MDTM gives the same second) goes on from it. With either
// fact unknown, the download asks as ftpGet() does. SFTP reads the facts
// from the open file as ftpGet() does.
//
// A batch that names every file by its absolute path ("/pub/site/a.html")
// moves it without a change of directory per file; TYPE is sent only when
// the type changes, and once a connection's passive command has worked the
// transfer command goes out with it: a small file then takes one round trip
// and the data connection.
int ftpGetKnown(std::string_view host, std::string_view userId, std::string_view password,
                std::string_view account, std::string_view localPath, std::string_view remoteName,
                std::string_view openMode, int transferType, const FtpRemoteFacts& facts);

// Closes the calling thread's connection to the login (QUIT with a short
// timeout), e.g. when a batch is done with it; the next call on it opens it
// again and returns to the directory it was in. Always returns 0.
int ftpCloseConnection(std::string_view host, std::string_view userId, std::string_view password,
                       std::string_view account);

// Makes a remote directory (MKD; SFTP: mkdir, mode 0755 less the server's
// umask). A name without a leading "/" is taken below the connection's
// current directory. Fails with FTP_ERR_REFUSED when the server refuses,
// also when the directory exists already.
int ftpMakeDir(std::string_view host, std::string_view userId, std::string_view password,
               std::string_view account, std::string_view directory);

// The absolute path of the directory the login's connection stands in: the
// one the last change of directory learnt (PWD right after CWD; no round trip
// then), else what PWD says now; over SFTP the canonical path, links resolved.
// Fails with FTP_ERR_REPLY when the server does not name it.
int ftpCurrentDirectory(std::string_view host, std::string_view userId, std::string_view password,
                        std::string_view account, std::string& directory);

// Renames (or moves) a remote file or directory: RNFR, then RNTO; over SFTP
// the rename call, which refuses to replace an existing target. Names without
// a leading "/" are taken below the connection's current directory. Fails
// with FTP_ERR_REFUSED when the server refuses either step.
int ftpRename(std::string_view host, std::string_view userId, std::string_view password,
              std::string_view account, std::string_view from, std::string_view to);

// Sets the permission bits (mode & 07777) of a remote file or directory:
// "SITE CHMOD 644 name", or the SFTP attribute call. Fails with
// FTP_ERR_REFUSED when the server does not know or refuses it.
int ftpChangeMode(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view name, std::uint32_t mode);
