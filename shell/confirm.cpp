/*
 * Asks the Yes/No deletion questions and builds the text of a directory's deletion question.
 * confirmed and confirmedText return true at once while SecurityOn is 0. Otherwise they show a
 * message box under the program's title and take only Yes as consent. confirmedDirectoryDeletion
 * builds its question with directoryDeletionQuestion and hands it to confirmedText.
 */
#include "shell/confirm.h"

#include "platform/toolkit.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

namespace {

// Strings of the counts in a deletion question (resources/strings/shell.txt).
constexpr std::uint32_t STR_CONTENTS = 0x817;   // " and its %1"
constexpr std::uint32_t STR_ONE_FILE = 0x813;   // "%1 file"
constexpr std::uint32_t STR_FILES = 0x814;      // "%1 files"
constexpr std::uint32_t STR_ONE_FOLDER = 0x815; // "%1 folder"
constexpr std::uint32_t STR_FOLDERS = 0x816;    // "%1 folders"
constexpr std::uint32_t STR_BOTH = 0x818;       // "%1 and %2"

constexpr std::uint32_t DeletionQuestion =
    platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2;

std::string counted(std::uint64_t count, std::uint32_t one, std::uint32_t many) {
    // A count of 1 takes the singular string and any other count the plural.
    // directoryDeletionQuestion calls this only for nonzero counts.
    return fillIn(loadString(count == 1 ? one : many), {std::to_string(count)});
}

} // namespace

bool confirmed(MainWindowData* data, platform::WindowHandle owner, std::uint32_t questionId) {
    if (data->SecurityOn.load() == 0) {
        return true;
    }
    // Any result but MBID_YES refuses the command.
    return platform::ToolkitMessageBox(owner, processValues().ResourceModule, STR_TITLE, questionId,
                                       DeletionQuestion) == platform::MBID_YES;
}

std::string directoryDeletionQuestion(std::uint32_t questionId, std::string_view path,
                                      const DirectoryContents& contents) {
    std::string held;
    // With 12 files and 3 folders, held becomes "12 files and 3 folders" through STR_BOTH. A zero
    // count leaves its part out, and two zero counts leave held empty.
    if (contents.files != 0 && contents.folders != 0) {
        held =
            fillIn(loadString(STR_BOTH), {counted(contents.files, STR_ONE_FILE, STR_FILES),
                                          counted(contents.folders, STR_ONE_FOLDER, STR_FOLDERS)});
    } else if (contents.files != 0) {
        held = counted(contents.files, STR_ONE_FILE, STR_FILES);
    } else if (contents.folders != 0) {
        held = counted(contents.folders, STR_ONE_FOLDER, STR_FOLDERS);
    }
    const std::string suffix =
        held.empty() ? std::string() : fillIn(loadString(STR_CONTENTS), {held});
    return fillIn(loadString(questionId), {path, suffix});
}

bool confirmedDirectoryDeletion(MainWindowData* data, platform::WindowHandle owner,
                                std::uint32_t questionId, std::string_view path,
                                const DirectoryContents& contents) {
    return confirmedText(data, owner, directoryDeletionQuestion(questionId, path, contents));
}

bool confirmedText(MainWindowData* data, platform::WindowHandle owner,
                   const std::string& question) {
    if (data->SecurityOn.load() == 0) {
        return true;
    }
    return platform::ToolkitMessageBoxText(owner, processValues().ResourceModule, STR_TITLE,
                                           question, DeletionQuestion) == platform::MBID_YES;
}
