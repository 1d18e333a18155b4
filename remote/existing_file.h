#pragma once
// What a transfer does with a target that exists already: the user's word,
// asked once per target or given for the rest of the transfer, else the
// default of Options › When a file exists. Nothing is replaced without it.
//
// One ExistingFilePolicy serves one transfer (a selection of files, a folder
// batch) and remembers "do the same for the rest" for it. Its decide() runs on
// the transferring thread; the question goes to the window thread, which the
// worker waits for. Several threads of one transfer may call decide() at once:
// they ask one at a time, and an answer for the rest settles those waiting.

#include "remote/ftp_login.h"
#include "shell/existing_file_choice.h"
#include "shell/transfer_activity.h"
#include "shell/worker.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What is known of a file. A time is in seconds since the epoch (UTC).
struct FileFacts {
    bool exists = false;
    std::optional<std::uint64_t> size;
    std::optional<std::int64_t> modified;
    bool directory = false; // a directory holds the name: no file can replace it
};

// The facts of a local file (a link is followed for its size and time; a
// dangling link exists with neither).
FileFacts localFileFacts(const std::string& path);

// The facts of a file in the login's current remote directory; nothing when
// the server can tell nothing of it (it answers neither SIZE nor MDTM) or the
// call failed otherwise, which error then holds (the library's code).
std::optional<FileFacts> remoteFileFacts(const FtpLogin& login, std::string_view name,
                                         std::uint32_t& error);

struct ExistingTarget {
    TransferDirection direction = TransferDirection::Download; // download: the target is local
    std::string directory; // where the target is, as the user knows it
    std::string name;      // the target's name
    FileFacts source;
    FileFacts target;
    bool binary = true;
};

// Whether the target can be the beginning of the source: a binary transfer
// whose target is shorter.
bool canResume(const ExistingTarget& target);

// What the transfer does with the file.
struct TargetAction {
    enum class Kind {
        Write,  // transfer into `name` (the asked one: it is replaced; else a free one)
        Resume, // add the missing bytes to the target `name`
        Skip,   // leave the target as it is, transfer nothing
        Stop,   // the user stopped the transfer: this file and the rest stay
    };
    Kind kind = Kind::Skip;
    std::string name;
};

// How one file of a transfer ended, beside the library's error.
struct TransferOutcome {
    std::uint32_t error = 0; // the FTP library's code, 0 when nothing failed
    bool skipped = false;    // the target stays as it was, nothing was transferred
    bool stopped = false;    // the user stopped the transfer at the question
};

// False, with the outcome telling why, when the action leaves the file where
// it is (skipped, or the user stopped the transfer); true for a write or a resume.
bool transfersFile(const TargetAction& action, TransferOutcome& outcome);

// Ends a worker's status text for one file: done, skipped or stopped, or the
// failure with its reason (WorkerScope::failFtp). False when the transfer goes
// no further: a failure, or the user stopped it.
bool reportOutcome(WorkerScope& scope, const TransferOutcome& outcome);

// The user's answer to one question.
struct ExistingFileAnswer {
    ExistingFileChoice choice = ExistingFileChoice::Skip;
    std::string name; // Rename: the new name
    bool forTheRest = false;
    bool stop = false;
};

// Asks the user about one target (the dialog of remote/existing_file_dialog.h
// unless a test gives another). Window thread.
using ExistingFileQuestion =
    std::function<ExistingFileAnswer(const ExistingTarget& target, const std::string& freeName)>;

// Tells what exists under another name in the target's directory.
using FactsOfName = std::function<FileFacts(std::string_view name)>;

class ExistingFilePolicy {
  public:
    // defaultChoice: the Options setting. mayAsk false (a transfer list run,
    // which nobody may be watching): where the user would be asked, the file
    // goes beside the target under a free name instead.
    ExistingFilePolicy(ExistingFileChoice defaultChoice, bool mayAsk,
                       ExistingFileQuestion question = {});

    // For a target that exists. Any thread.
    TargetAction decide(const ExistingTarget& target, const FactsOfName& factsOf);

  private:
    TargetAction apply(ExistingFileChoice choice, const ExistingTarget& target,
                       const FactsOfName& factsOf, bool& undecided);
    ExistingFileAnswer ask(const ExistingTarget& target, const std::string& freeName);

    std::mutex m_mutex;
    ExistingFileChoice m_default;
    bool m_mayAsk;
    ExistingFileQuestion m_question;
    std::optional<ExistingFileChoice> m_forTheRest;
    bool m_stopped = false;
};

// A free name beside `name` ("a.txt" gives "a (1).txt", then "a (2).txt" ...),
// or nothing when a thousand are taken.
std::optional<std::string> freeNameBeside(std::string_view name, const FactsOfName& factsOf);

// A file name's stem and extension ("a.tar.gz": "a.tar" and ".gz"); a name
// that only begins with a dot has no extension.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name);

// A name a target may take: a plain file name, no directory, nothing that
// would end a command line.
bool isAcceptableTargetName(std::string_view name);
