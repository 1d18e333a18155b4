#include "hostdir/quick_connect.h"
#include "shell/command_ids.h"

#include "hostdir/host_dialogs.h"
#include "hostdir/host_lookup.h"
#include "hostdir/quick_connect_target.h"
#include "hostdir/site_list.h"
#include "platform/profile.h"
#include "settings/password_notice.h"
#include "settings/protected_password.h"
#include "settings/settings.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr SettingItems KEEP_QUICK_PASSWORDS_ITEMS{CMD_KEEP_QUICK_PASSWORDS_ON,
                                                  CMD_KEEP_QUICK_PASSWORDS_OFF};
constexpr const char* KeyKeepPasswords = "QuickConnectPasswords";
constexpr const char* KeyHost = "QuickConnectHost";
constexpr const char* KeyUser = "QuickConnectUser";
constexpr const char* KeyPassword = "QuickConnectPassword";

struct RecentSession {
    QuickConnectTarget target;
    bool passwordKept = false;
};

// Window thread only, like the bar it feeds.
struct QuickConnectState {
    std::vector<RecentSession> recent; // newest first
    bool keepPasswords = false;
};

QuickConnectState& state() {
    static QuickConnectState instance;
    return instance;
}

platform::Frame* frame() {
    return processValues().FrameWindow;
}

std::string key(const char* name, std::size_t slot) {
    return name + std::to_string(slot + 1);
}

void showRecentInBar() {
    if (!frame()) {
        return;
    }
    platform::QuickConnectBar bar = frame()->quickConnectBar();
    bar.history.clear();
    for (const RecentSession& session : state().recent) {
        platform::QuickConnectFields fields = quickConnectFieldsOf(session.target);
        if (session.passwordKept) {
            fields.password = session.target.password;
        }
        bar.history.push_back({quickConnectLabel(session.target), fields});
    }
    frame()->setQuickConnectBar(bar);
}

// The profile keeps each session's fields; a password only in the protected form.
void saveRecent(MainWindowData* data) {
    if (!data->Profile) {
        return;
    }
    const std::vector<RecentSession>& recent = state().recent;
    for (std::size_t slot = 0; slot < QuickConnectHistorySize; ++slot) {
        platform::QuickConnectFields fields;
        std::string stored;
        if (slot < recent.size()) {
            fields = quickConnectFieldsOf(recent[slot].target);
            if (recent[slot].passwordKept) {
                stored = protectPassword(recent[slot].target.password);
            }
        }
        data->Profile->writeString(data->AppName, key(KeyHost, slot), fields.host);
        data->Profile->writeString(data->AppName, key(KeyUser, slot), fields.user);
        data->Profile->writeString(data->AppName, key(KeyPassword, slot), stored);
    }
}

void loadRecent(MainWindowData* data) {
    state().recent.clear();
    if (!data->Profile) {
        return;
    }
    for (std::size_t slot = 0; slot < QuickConnectHistorySize; ++slot) {
        platform::QuickConnectFields fields;
        fields.host = data->Profile->queryString(data->AppName, key(KeyHost, slot)).value_or("");
        fields.user = data->Profile->queryString(data->AppName, key(KeyUser, slot)).value_or("");
        RecentSession session;
        if (fields.host.empty() ||
            parseQuickConnect(fields, session.target) != QuickConnectProblem::None) {
            continue;
        }
        const std::string stored =
            data->Profile->queryString(data->AppName, key(KeyPassword, slot)).value_or("");
        // Only the protected form is taken: a password never lies here in clear.
        if (state().keepPasswords && isProtectedPassword(stored)) {
            session.target.password = unprotectPassword(stored);
            session.passwordKept = !session.target.password.empty();
        }
        state().recent.push_back(std::move(session));
    }
}

void remember(MainWindowData* data, const QuickConnectTarget& target) {
    std::vector<RecentSession>& recent = state().recent;
    const std::string label = quickConnectLabel(target);
    std::erase_if(recent, [&](const RecentSession& session) {
        return quickConnectLabel(session.target) == label;
    });
    RecentSession session{target, false};
    session.passwordKept =
        state().keepPasswords && !target.password.empty() && canProtectPasswords();
    if (!session.passwordKept) {
        session.target.password.clear();
    }
    recent.insert(recent.begin(), std::move(session));
    if (recent.size() > QuickConnectHistorySize) {
        recent.resize(QuickConnectHistorySize);
    }
    saveRecent(data);
    showRecentInBar();
}

// The session in the tree: the first entry, in pre-order, that quick connect
// opened (the directories found below it follow it).
HostRecord* findSession(platform::Container* tree, platform::ContainerRecord* parent = nullptr) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        HostRecord* entry = asHostRecord(child);
        if (entry && entry->quickSession != 0) {
            return entry;
        }
        if (HostRecord* inside = findSession(tree, child)) {
            return inside;
        }
    }
    return nullptr;
}

bool isWithin(const HostRecord* entry, const HostRecord* ancestor) {
    for (const platform::ContainerRecord* up = entry; up; up = up->parentRecord()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

// The group the user means: the selected entry's, unless the selection is in the
// session, which then keeps its own.
HostRecord* chosenGroup(platform::Container* tree, HostRecord* session) {
    HostRecord* selected = selectedHostRecord(tree);
    if (session && selected && isWithin(selected, session)) {
        return enclosingGroup(session);
    }
    return enclosingGroup(selected);
}

std::uint32_t problemText(QuickConnectProblem problem) {
    switch (problem) {
    case QuickConnectProblem::UnknownScheme:
        return STR_QUICK_UNKNOWN_SCHEME;
    case QuickConnectProblem::BadHost:
        return STR_QUICK_BAD_HOST;
    case QuickConnectProblem::BadPort:
        return STR_QUICK_BAD_PORT;
    case QuickConnectProblem::ControlCharacter:
        return STR_QUICK_LINE_BREAK;
    default:
        return STR_QUICK_NO_HOST;
    }
}

// Puts the entry into the tree as the last child of group (the top level when
// none), selected and with its group open.
HostRecord* insertSelected(platform::Container* tree, std::unique_ptr<HostRecord> entry,
                           HostRecord* group) {
    auto* inserted = static_cast<HostRecord*>(tree->insertRecord(std::move(entry), group, true));
    if (inserted) {
        if (group) {
            tree->setExpanded(group, true);
        }
        tree->setSelected(inserted, true);
    }
    return inserted;
}

} // namespace

void initQuickConnect(MainWindowData* data) {
    std::uint32_t keep = 0;
    if (data->Profile) {
        data->Profile->queryData(data->AppName, KeyKeepPasswords, &keep, sizeof keep);
    }
    state().keepPasswords = keep != 0;
    setCheckMarks(data->Menu, KEEP_QUICK_PASSWORDS_ITEMS, state().keepPasswords);
    loadRecent(data);
    if (!frame()) {
        return;
    }
    platform::QuickConnectBar bar;
    bar.connectCommand = CMD_QUICK_CONNECT;
    bar.saveCommand = CMD_SAVE_QUICK_SESSION;
    bar.hostLabel = loadString(STR_QUICK_HOST_LABEL);
    bar.userLabel = loadString(STR_QUICK_USER_LABEL);
    bar.passwordLabel = loadString(STR_QUICK_PASSWORD_LABEL);
    bar.portLabel = loadString(STR_QUICK_PORT_LABEL);
    bar.connectText = loadString(STR_QUICK_CONNECT);
    bar.saveText = loadString(STR_QUICK_SAVE);
    bar.historyText = loadString(STR_QUICK_RECENT);
    bar.hostHint = loadString(STR_QUICK_HOST_HINT);
    bar.hostPlaceholder = loadString(STR_QUICK_HOST_PLACEHOLDER);
    frame()->setQuickConnectBar(bar);
    showRecentInBar();
}

void quickConnect(MainWindowData* data) {
    if (!frame() || !data->HostTree) {
        return;
    }
    QuickConnectTarget target;
    const QuickConnectProblem problem =
        parseQuickConnect(frame()->quickConnectBar().fields, target);
    if (problem != QuickConnectProblem::None) {
        setStatusText(STATUS_FTP, loadString(problemText(problem)));
        return;
    }
    // A remembered session's kept password serves when none was typed.
    if (target.password.empty()) {
        const std::string label = quickConnectLabel(target);
        for (const RecentSession& session : state().recent) {
            if (session.passwordKept && quickConnectLabel(session.target) == label) {
                target.password = session.target.password;
            }
        }
    }
    if (state().keepPasswords) {
        checkPasswordCanBeStored(data, target.password);
    }

    platform::Container* tree = data->HostTree;
    HostRecord* old = findSession(tree);
    HostRecord* group = chosenGroup(tree, old);
    if (old) {
        tree->removeRecord(old);
    }
    auto entry = std::make_unique<HostRecord>();
    entry->kind = HOST_ENTRY;
    entry->quickSession = 1;
    entry->transferMode = 1;
    entry->name = limitHostText(quickConnectLabel(target));
    entry->hostName = limitHostText(target.hostText);
    entry->userId = limitHostText(target.userId);
    entry->password = limitHostText(target.password);
    // A path that does not fit is not cut into another one: the session starts
    // in the login directory instead.
    entry->remoteDir = target.remoteDir.size() <= HostTextLimit ? target.remoteDir : std::string();
    if (insertSelected(tree, std::move(entry), group)) {
        postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
    }
    remember(data, target);
}

void saveQuickSession(MainWindowData* data) {
    platform::Container* tree = data->HostTree;
    HostRecord* session = tree ? findSession(tree) : nullptr;
    if (!session) {
        setStatusText(STATUS_FTP, loadString(STR_QUICK_NOTHING_TO_SAVE));
        return;
    }
    HostFields fields = session->fields();
    fields.quickSession = 0;
    const std::optional<SiteAddress> address = siteAddressOf(fields.hostName);
    fields.name = address ? address->host : fields.hostName;
    if (!editHostFieldsInDialog(data, fields, STR_QUICK_SAVE_TITLE)) {
        return;
    }
    // The dialog may have run a while: the session is looked up again.
    session = findSession(tree);
    HostRecord* group = chosenGroup(tree, session);
    if (!group) {
        group = enclosingGroup(session);
    }
    if (session) {
        tree->removeRecord(session);
    }
    auto entry = std::make_unique<HostRecord>();
    static_cast<HostFields&>(*entry) = fields;
    entry->kind = HOST_ENTRY;
    insertSelected(tree, std::move(entry), group);
}

void keepQuickConnectPasswordsOn(MainWindowData* data) {
    state().keepPasswords = true;
    setCheckMarks(data->Menu, KEEP_QUICK_PASSWORDS_ITEMS, true);
    if (data->Profile) {
        const std::uint32_t on = 1;
        data->Profile->writeData(data->AppName, KeyKeepPasswords, &on, sizeof on);
    }
}

void keepQuickConnectPasswordsOff(MainWindowData* data) {
    state().keepPasswords = false;
    setCheckMarks(data->Menu, KEEP_QUICK_PASSWORDS_ITEMS, false);
    for (RecentSession& session : state().recent) {
        session.target.password.clear();
        session.passwordKept = false;
    }
    if (data->Profile) {
        const std::uint32_t off = 0;
        data->Profile->writeData(data->AppName, KeyKeepPasswords, &off, sizeof off);
    }
    saveRecent(data);
    showRecentInBar();
}
