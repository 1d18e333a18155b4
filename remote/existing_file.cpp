#include "remote/existing_file.h"

#include "ftp/ftp_library.h"
#include "platform/window_system.h"
#include "remote/existing_file_dialog.h"
#include "remote/listing_parser.h"
#include "shell/process_values.h"

#include <climits>
#include <sys/stat.h>

namespace {

constexpr std::uint32_t STR_SKIPPED = 0x78A;
constexpr std::uint32_t STR_STOPPED = 0x78B;

// Questions about one file before it is given up: the dialog offers only what
// applies, so an answer settles it at the first go; this bounds a misbehaving one.
constexpr int MaxRounds = 20;
constexpr int MaxFreeNames = 1000;

bool complete(const ExistingTarget& target) {
    return target.binary && target.source.size && target.target.size &&
           *target.target.size == *target.source.size;
}

} // namespace

bool canResume(const ExistingTarget& target) {
    return target.binary && target.source.size && target.target.size &&
           *target.target.size < *target.source.size;
}

FileFacts localFileFacts(const std::string& path) {
    FileFacts facts;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        facts.exists = true;
        facts.size = static_cast<std::uint64_t>(info.st_size);
        facts.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
        facts.directory = S_ISDIR(info.st_mode);
    } else if (::lstat(path.c_str(), &info) == 0) {
        facts.exists = true; // a link to nothing still holds the name
    }
    return facts;
}

std::optional<FileFacts> remoteFileFacts(const FtpLogin& login, std::string_view name,
                                         std::uint32_t& error) {
    error = 0;
    FtpRemoteFacts remote;
    if (ftpRemoteFileFacts(login.host, login.userId, login.password, login.account, name, remote) !=
        0) {
        const std::uint32_t code = ftpErrorCode();
        // Refused: the server answers neither SIZE nor MDTM, and nothing can be told.
        error = code == FTP_ERR_REFUSED ? 0 : code;
        return std::nullopt;
    }
    FileFacts facts;
    facts.exists = remote.exists;
    if (remote.sizeKnown) {
        facts.size = remote.size;
    }
    if (remote.modifiedKnown) {
        facts.modified = remote.modified;
    }
    return facts;
}

bool transfersFile(const TargetAction& action, TransferOutcome& outcome) {
    outcome.skipped = action.kind == TargetAction::Kind::Skip;
    outcome.stopped = action.kind == TargetAction::Kind::Stop;
    return !outcome.skipped && !outcome.stopped;
}

bool reportOutcome(WorkerScope& scope, const TransferOutcome& outcome) {
    if (outcome.error != 0) {
        scope.failFtp(outcome.error);
        return false;
    }
    if (outcome.stopped) {
        scope.show(scope.text() + loadString(STR_STOPPED));
        return false;
    }
    if (outcome.skipped) {
        scope.show(scope.text() + loadString(STR_SKIPPED));
    } else {
        scope.succeed();
    }
    return true;
}

bool isAcceptableTargetName(std::string_view name) {
    // A longer name is no file name on the local file system (nor on most servers).
    return name.size() <= NAME_MAX && isAcceptableRemoteName(name);
}

std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {name, {}};
    }
    return {name.substr(0, dot), name.substr(dot)};
}

std::optional<std::string> freeNameBeside(std::string_view name, const FactsOfName& factsOf) {
    // The extension stays, so that the desktop still knows the kind.
    const auto [stem, extension] = splitExtension(name);
    for (int number = 1; number <= MaxFreeNames; ++number) {
        std::string candidate(stem);
        candidate += " (" + std::to_string(number) + ')';
        candidate += extension;
        if (!isAcceptableTargetName(candidate)) {
            return std::nullopt;
        }
        if (!factsOf(candidate).exists) {
            return candidate;
        }
    }
    return std::nullopt;
}

ExistingFilePolicy::ExistingFilePolicy(ExistingFileChoice defaultChoice, bool mayAsk,
                                       ExistingFileQuestion question)
    : m_default(defaultChoice), m_mayAsk(mayAsk), m_question(std::move(question)) {
    if (!m_question) {
        m_question = askExistingFile;
    }
}

TargetAction ExistingFilePolicy::decide(const ExistingTarget& target, const FactsOfName& factsOf) {
    std::lock_guard lock(m_mutex);
    if (m_stopped) {
        return {TargetAction::Kind::Stop, target.name};
    }
    ExistingTarget current = target;
    ExistingFileChoice choice = m_forTheRest.value_or(m_default);
    for (int round = 0; round < MaxRounds; ++round) {
        if (choice == ExistingFileChoice::Ask) {
            const std::optional<std::string> freeName = freeNameBeside(current.name, factsOf);
            if (!m_mayAsk) {
                // Nobody to ask: both files stay.
                return freeName ? TargetAction{TargetAction::Kind::Write, *freeName}
                                : TargetAction{TargetAction::Kind::Skip, current.name};
            }
            const ExistingFileAnswer answer = ask(current, freeName.value_or(std::string()));
            if (answer.stop) {
                m_stopped = true;
                return {TargetAction::Kind::Stop, current.name};
            }
            if (answer.forTheRest) {
                m_forTheRest = answer.choice;
            }
            if (answer.choice == ExistingFileChoice::Rename) {
                // The user's own name is taken when it is free; a name that is
                // taken too is a target of its own, asked about in turn.
                const FileFacts facts = factsOf(answer.name);
                if (!facts.exists) {
                    return {TargetAction::Kind::Write, answer.name};
                }
                current.name = answer.name;
                current.target = facts;
                continue;
            }
            choice = answer.choice;
        }
        bool undecided = false;
        TargetAction action = apply(choice, current, factsOf, undecided);
        if (!undecided) {
            return action;
        }
        choice = ExistingFileChoice::Ask;
    }
    return {TargetAction::Kind::Skip, current.name};
}

TargetAction ExistingFilePolicy::apply(ExistingFileChoice choice, const ExistingTarget& target,
                                       const FactsOfName& factsOf, bool& undecided) {
    using Kind = TargetAction::Kind;
    switch (choice) {
    case ExistingFileChoice::Overwrite:
        return {Kind::Write, target.name};
    case ExistingFileChoice::OverwriteIfNewer:
        if (target.source.modified && target.target.modified) {
            return {*target.source.modified > *target.target.modified ? Kind::Write : Kind::Skip,
                    target.name};
        }
        break; // which one is newer cannot be told
    case ExistingFileChoice::Resume:
        if (canResume(target)) {
            return {Kind::Resume, target.name};
        }
        if (complete(target)) {
            return {Kind::Skip, target.name}; // nothing is missing
        }
        break; // a longer target, or one of another type, is no beginning of the source
    case ExistingFileChoice::Rename:
        if (const auto freeName = freeNameBeside(target.name, factsOf)) {
            return {Kind::Write, *freeName};
        }
        return {Kind::Skip, target.name};
    case ExistingFileChoice::Skip:
        return {Kind::Skip, target.name};
    case ExistingFileChoice::Ask:
        break;
    }
    undecided = true;
    return {Kind::Skip, target.name};
}

ExistingFileAnswer ExistingFilePolicy::ask(const ExistingTarget& target,
                                           const std::string& freeName) {
    // Once the message loop has ended nobody answers: the transfer stops.
    ExistingFileAnswer answer;
    answer.stop = true;
    platform::onWindowThread([&] { answer = m_question(target, freeName); });
    return answer;
}
