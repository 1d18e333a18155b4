/*
 * Connects the Hosts menu's import and export commands to the host tree. Import picks a file,
 * reads it whole and parses it with readSiteList. Only when that reports no error and at least one
 * entry does it insert the folders and sites under a new group, log every note and show a summary.
 * Export turns the group of the selected entry into one folder node with siteListFolder, asks
 * about passwords only when some site has one, and hands writeSiteList's text to an atomic file
 * write. Every message box goes through box, and every text comes from loadString and fillIn.
 */
#include "hostdir/site_list_commands.h"

#include "hostdir/host_lookup.h"
#include "hostdir/site_list_export.h"
#include "hostdir/site_list_import.h"
#include "platform/atomic_file.h"
#include "platform/toolkit.h"
#include "settings/password_notice.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The summary box lists this many notes; the log keeps them all.
constexpr std::size_t NotesInSummary = 12;

// Falls back to the root directory when HOME is unset or empty, so the file chooser and the
// default export path never start from an empty string.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// The result is what the toolkit returns for the box; exportSiteList compares it with MBID_YES,
// and the other callers ignore it.
std::uint32_t box(const std::string& text, std::uint32_t style) {
    return platform::ToolkitMessageBoxText(processValues().FrameWindow,
                                           processValues().ResourceModule, STR_TITLE, text, style);
}

// The whole file, or nothing with the reason in `reason`.
std::optional<std::string> readWholeFile(const std::string& path, std::string& reason) {
    // When the open fails, reason gets QFile's own error text, which importSiteList shows next to
    // the path.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString().toStdString();
        return std::nullopt;
    }
    return file.readAll().toStdString();
}

// DocumentType and NotASiteList name only the path; every other kind adds the parser's message and
// the line and column where the reader stopped.
std::string errorText(const SiteListError& error, const std::string& path) {
    switch (error.kind) {
    case SiteListError::Kind::DocumentType:
        return fillIn(loadString(STR_SITE_LIST_DOCUMENT_TYPE), {path});
    case SiteListError::Kind::NotASiteList:
        return fillIn(loadString(STR_SITE_LIST_NO_SERVERS), {path});
    default:
        return fillIn(
            loadString(STR_SITE_LIST_NOT_XML),
            {path, error.detail, std::to_string(error.line), std::to_string(error.column)});
    }
}

// Maps the element name that a FieldLeftEmpty note carries to a loaded label, the string at
// STR_SITE_FIELD_FIRST plus the element's position: "Account" is at position 3, so it shows the
// string at STR_SITE_FIELD_FIRST + 3. A name outside the six is shown as it stands.
std::string fieldName(std::string_view element) {
    constexpr std::array<std::string_view, 6> Elements = {"Host",    "User",     "Pass",
                                                          "Account", "LocalDir", "RemoteDir"};
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        if (Elements[i] == element) {
            return loadString(STR_SITE_FIELD_FIRST + static_cast<std::uint32_t>(i));
        }
    }
    return std::string(element);
}

// The site text already carries the names of its folders in front. Only FieldLeftEmpty passes its
// detail through fieldName. The return after the switch is reached only for a kind value outside
// the cases, and then shows just the site.
std::string noteText(const SiteListNote& note) {
    using Kind = SiteListNote::Kind;
    switch (note.kind) {
    case Kind::UnknownProtocol:
        return fillIn(loadString(STR_NOTE_UNKNOWN_PROTOCOL), {note.site, note.detail});
    case Kind::KeyFile:
        return fillIn(loadString(STR_NOTE_KEY_FILE), {note.site, note.detail});
    case Kind::PasswordAsked:
        return fillIn(loadString(STR_NOTE_PASSWORD_ASKED), {note.site});
    case Kind::PasswordUnreadable:
        return fillIn(loadString(STR_NOTE_PASSWORD_UNREADABLE), {note.site});
    case Kind::UnknownLogonType:
        return fillIn(loadString(STR_NOTE_UNKNOWN_LOGON_TYPE), {note.site, note.detail});
    case Kind::InvalidHost:
        return fillIn(loadString(STR_NOTE_INVALID_HOST), {note.site, note.detail});
    case Kind::FieldLeftEmpty:
        return fillIn(loadString(STR_NOTE_FIELD_LEFT_EMPTY), {note.site, fieldName(note.detail)});
    case Kind::RemoteDirUnreadable:
        return fillIn(loadString(STR_NOTE_REMOTE_DIR_UNREADABLE), {note.site, note.detail});
    }
    return note.site;
}

// The group the imported entries go into, or the one to export.
HostRecord* targetGroup(platform::Container* tree) {
    // The group around the selected entry comes first; failing that, the first top-level group in
    // record order; with neither, nullptr, which makes importSiteList create a top-level group.
    if (HostRecord* group = enclosingGroup(selectedHostRecord(tree))) {
        return group;
    }
    for (platform::ContainerRecord* record = tree->firstRecord(); record;
         record = tree->nextRecord(record)) {
        if (HostRecord* entry = asHostRecord(record); entry && entry->kind == HOST_TOP_GROUP) {
            return entry;
        }
    }
    return nullptr;
}

// Returns the first password met, for the notice that passwords cannot be kept.
void insertNodes(platform::Container* tree, HostRecord* parent,
                 const std::vector<SiteListNode>& nodes, std::string& somePassword) {
    // Each node's fields are copied through the HostFields base, and the recursion uses the
    // inserted record as parent, so folders keep their nesting and file order. somePassword takes
    // the first non-empty password in depth-first order and keeps it after that.
    for (const SiteListNode& node : nodes) {
        auto record = std::make_unique<HostRecord>();
        static_cast<HostFields&>(*record) = node.fields;
        if (somePassword.empty()) {
            somePassword = node.fields.password;
        }
        auto* inserted =
            static_cast<HostRecord*>(tree->insertRecord(std::move(record), parent, false));
        insertNodes(tree, inserted, node.children, somePassword);
    }
}

std::string summaryText(const ImportedSiteList& list, const std::string& groupName) {
    // The first NotesInSummary notes become bullets, and any rest is only counted: with 15 notes,
    // 12 are listed and a last line counts the other 3.
    std::string text =
        fillIn(loadString(STR_IMPORT_SUMMARY),
               {std::to_string(list.sites), std::to_string(list.folders), groupName});
    if (list.notes.empty()) {
        return text;
    }
    text += "\n\n" + loadString(STR_IMPORT_NOTES);
    for (std::size_t i = 0; i < list.notes.size() && i < NotesInSummary; ++i) {
        text += "\n\u2022 " + noteText(list.notes[i]);
    }
    if (list.notes.size() > NotesInSummary) {
        text += "\n" + fillIn(loadString(STR_IMPORT_MORE_NOTES),
                              {std::to_string(list.notes.size() - NotesInSummary)});
    }
    return text;
}

} // namespace

std::string fileZillaSiteListPath() {
    // XDG_CONFIG_HOME counts only when set and not empty; otherwise the path is built on
    // homeDirectory, so with HOME unset it starts at "/.config".
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/filezilla/sitemanager.xml";
    }
    return homeDirectory() + "/.config/filezilla/sitemanager.xml";
}

// Every early return happens before the tree is touched: a cancelled chooser, an unreadable file,
// a parse error or a list without entries.
void importSiteList(MainWindowData* data) {
    const ProcessValues& values = processValues();
    std::error_code error;
    const std::string offered = fileZillaSiteListPath();
    // The chooser offers the default list only when it is an existing regular file; the error_code
    // overload makes a path that cannot be checked count as absent instead of throwing.
    const std::optional<std::string> path = platform::ToolkitChooseFile(
        values.FrameWindow, values.ResourceModule, STR_IMPORT_SITE_LIST_TITLE,
        std::filesystem::is_regular_file(offered, error) ? offered : homeDirectory(),
        STR_SITE_LIST_FILTER, false);
    if (!path) {
        return;
    }
    std::string reason;
    const std::optional<std::string> content = readWholeFile(*path, reason);
    if (!content) {
        box(fillIn(loadString(STR_SITE_LIST_UNREADABLE), {*path, reason}), platform::MB_ERROR);
        return;
    }
    // readSiteList empties entries and notes on error, so only the error kind decides here.
    const ImportedSiteList list = readSiteList(*content);
    if (list.error.kind != SiteListError::Kind::None) {
        box(errorText(list.error, *path), platform::MB_ERROR);
        return;
    }
    if (list.entries.empty()) {
        box(fillIn(loadString(STR_SITE_LIST_EMPTY), {*path}), platform::MB_OK);
        return;
    }

    // The sites go into a group of their own, which the user may rename, move
    // the hosts out of, or delete as one.
    platform::Container* tree = data->HostTree;
    // With no target group the imported group becomes a top-level group itself.
    HostRecord* parent = targetGroup(tree);
    auto group = std::make_unique<HostRecord>();
    group->kind = parent ? HOST_SUBGROUP : HOST_TOP_GROUP;
    group->name = limitHostText(loadString(STR_IMPORTED_GROUP_NAME));
    // The name is copied before the record is moved into the tree, since group owns nothing after
    // the move.
    const std::string groupName = group->name;
    auto* imported = static_cast<HostRecord*>(tree->insertRecord(std::move(group), parent, true));
    std::string somePassword;
    insertNodes(tree, imported, list.entries, somePassword);
    // One invalidate after all inserts; then the parent and the new group are expanded and the
    // group selected, so the user sees where the sites went.
    tree->invalidate();
    if (parent) {
        tree->setExpanded(parent, true);
    }
    tree->setExpanded(imported, true);
    tree->setSelected(imported, true);
    // Called once, with the first password met, or an empty text when no site had one.
    checkPasswordCanBeStored(data, somePassword);

    // Every note goes to the log, even the ones the summary box leaves out.
    for (const SiteListNote& note : list.notes) {
        logMessage(platform::LogLineKind::Note, {}, noteText(note));
    }
    box(summaryText(list, groupName), platform::MB_OK);
}

void exportSiteList(MainWindowData* data) {
    const ProcessValues& values = processValues();
    // Export works on whole groups; with no group around the selection, only an information box
    // appears.
    const HostRecord* group = enclosingGroup(selectedHostRecord(data->HostTree));
    if (!group) {
        box(loadString(STR_EXPORT_NO_GROUP), platform::MB_OK);
        return;
    }
    const std::vector<SiteListNode> nodes = {siteListFolder(data->HostTree, group)};
    // The short-circuit asks only when some site has a password; with none, no box appears and
    // withPasswords is false.
    const bool withPasswords =
        anySitePassword(nodes) &&
        box(loadString(STR_EXPORT_PASSWORDS_QUESTION),
            platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::MBID_YES;
    // The user's own name for the group names the file; a "/" in it would name a directory.
    std::string fileName = group->name.empty() ? "sites" : group->name;
    // A group named "Web/Prod" suggests "Web_Prod.xml"; an unnamed group suggests "sites.xml".
    std::replace(fileName.begin(), fileName.end(), '/', '_');
    const std::optional<std::string> path = platform::ToolkitChooseFile(
        values.FrameWindow, values.ResourceModule, STR_EXPORT_SITE_LIST_TITLE,
        homeDirectory() + "/" + fileName + ".xml", STR_SITE_LIST_FILTER, true);
    if (!path) {
        return;
    }
    // When the write fails, an error box names the path.
    if (!platform::writeFileAtomically(*path, writeSiteList(nodes, withPasswords))) {
        box(fillIn(loadString(STR_EXPORT_FAILED), {*path}), platform::MB_ERROR);
        return;
    }
    // The status line counts sites only, not folders.
    setStatusText(STATUS_LOCAL,
                  fillIn(loadString(STR_EXPORTED), {std::to_string(siteCount(nodes)), *path}));
}
