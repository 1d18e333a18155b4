/*
 * Asks, in a modal dialog, what to do with a target that already exists, and returns the user's
 * answer. askExistingFile puts the target, the proposed free name and a pointer to its own answer
 * into ExistingFileDialogData and passes it to dialogBox. On WM_INITDLG the dialog procedure
 * copies these into window data it allocates, then fills the texts and enables only the choices
 * that apply. When OK is pressed, takeAnswer writes the checked choice, the for-the-rest box and
 * any new name through the pointer. The pointers refer to askExistingFile's locals, which live
 * only while the modal dialog runs.
 */
#include "remote/existing_file_dialog.h"

#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"

#include <array>
#include <utility>

namespace {

// String resources for loadString. The headline strings are filled by fillIn with the target's
// name and its directory.
constexpr std::uint32_t STR_EXISTS_HERE = 0x780;      // "%1 ... %2"
constexpr std::uint32_t STR_EXISTS_ON_SERVER = 0x781; // "%1 ... %2"
constexpr std::uint32_t STR_EXISTING_HERE = 0x782;
constexpr std::uint32_t STR_EXISTING_ON_SERVER = 0x783;
constexpr std::uint32_t STR_NEW_FROM_SERVER = 0x784;
constexpr std::uint32_t STR_NEW_FROM_HERE = 0x785;
constexpr std::uint32_t STR_FACTS = 0x786; // "%1 (%2 bytes), changed %3"
constexpr std::uint32_t STR_SIZE_UNKNOWN = 0x787;
constexpr std::uint32_t STR_TIME_UNKNOWN = 0x788;
constexpr std::uint32_t STR_BAD_NEW_NAME = 0x789;

// The radio buttons and what each one answers.
constexpr std::array<std::pair<std::uint32_t, ExistingFileChoice>, 5> ChoiceButtons{{
    {ID_EXISTING_OVERWRITE, ExistingFileChoice::Overwrite},
    {ID_EXISTING_IF_NEWER, ExistingFileChoice::OverwriteIfNewer},
    {ID_EXISTING_RESUME, ExistingFileChoice::Resume},
    {ID_EXISTING_RENAME, ExistingFileChoice::Rename},
    {ID_EXISTING_SKIP, ExistingFileChoice::Skip},
}};

// Serves both as the input passed through dialogBox and as the window's own data; target and
// answer are borrowed from askExistingFile's frame.
struct ExistingFileDialogData {
    platform::DialogHeader header;
    const ExistingTarget* target = nullptr;
    std::string freeName;
    ExistingFileAnswer* answer = nullptr;
};

// For a size of 2048, the fields are sizeText(2048), "2048" and the toolkit's date text. An
// unknown size gives the unknown-size string and "?", and an unknown time gives the unknown-time
// string.
std::string factsText(const FileFacts& facts) {
    return fillIn(loadString(STR_FACTS),
                  {facts.size ? sizeText(*facts.size) : loadString(STR_SIZE_UNKNOWN),
                   facts.size ? std::to_string(*facts.size) : "?",
                   facts.modified ? platform::ToolkitDateTimeText(*facts.modified)
                                  : loadString(STR_TIME_UNKNOWN)});
}

void fillExistingFileDialog(platform::Dialog* dialog, const ExistingFileDialogData& own) {
    const ExistingTarget& target = *own.target;
    const bool download = target.direction == TransferDirection::Download;
    dialog->setControlText(ID_EXISTING_HEADLINE,
                           fillIn(loadString(download ? STR_EXISTS_HERE : STR_EXISTS_ON_SERVER),
                                  {target.name, target.directory}));
    dialog->setControlText(ID_EXISTING_TARGET,
                           fillIn(loadString(download ? STR_EXISTING_HERE : STR_EXISTING_ON_SERVER),
                                  {factsText(target.target)}));
    dialog->setControlText(ID_EXISTING_SOURCE,
                           fillIn(loadString(download ? STR_NEW_FROM_SERVER : STR_NEW_FROM_HERE),
                                  {factsText(target.source)}));
    // Only what this pair of files allows can be chosen.
    dialog->enableControl(ID_EXISTING_IF_NEWER,
                          target.source.modified.has_value() && target.target.modified.has_value());
    // Resume is enabled only for a binary transfer where both sizes are known and the target is
    // shorter.
    dialog->enableControl(ID_EXISTING_RESUME, canResume(target));
    // The proposed name is empty when freeNameBeside found none, and the field then starts blank.
    dialog->setControlText(ID_EXISTING_NEW_NAME, own.freeName);
    dialog->setControlText(ID_EXISTING_PROBLEM, "");
    // Enter keeps both files as they are.
    dialog->setChecked(ID_EXISTING_SKIP, true);
}

// Takes the dialog's answer; false (the dialog stays open) for a new name
// that cannot be one.
bool takeAnswer(platform::Dialog* dialog, const ExistingFileDialogData& own) {
    ExistingFileAnswer& answer = *own.answer;
    // The last checked button in table order wins; if none is checked, the choice keeps Skip from
    // the answer's default.
    for (const auto& [id, choice] : ChoiceButtons) {
        if (dialog->isChecked(id)) {
            answer.choice = choice;
        }
    }
    answer.forTheRest = dialog->isChecked(ID_EXISTING_FOR_THE_REST);
    answer.stop = false;
    if (answer.choice == ExistingFileChoice::Rename) {
        answer.name = dialog->controlText(ID_EXISTING_NEW_NAME);
        // A name equal to the target's own would replace the same file, so it is refused like a
        // malformed one.
        if (!isAcceptableTargetName(answer.name) || answer.name == own.target->name) {
            dialog->setControlText(ID_EXISTING_PROBLEM, loadString(STR_BAD_NEW_NAME));
            return false;
        }
    }
    return true;
}

platform::MsgParam existingFileDialogProc(platform::WindowHandle window, platform::MsgId id,
                                          platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    // The pointer is read before the switch; on WM_INITDLG it is replaced by fresh window data.
    // Before that it may be null, which is why WM_COMMAND tests own.
    auto* own = static_cast<ExistingFileDialogData*>(dialog->userPointer());
    switch (id) {
    case platform::WM_INITDLG: {
        own = dialog->allocWindowData<ExistingFileDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        // mp2 carries askExistingFile's input; only its three fields are copied, while the header
        // belongs to the window data.
        const auto* input = platform::fromParam<ExistingFileDialogData>(mp2);
        own->target = input->target;
        own->freeName = input->freeName;
        own->answer = input->answer;
        fillExistingFileDialog(dialog, *own);
        return result;
    }
    case platform::WM_CONTROL:
        // Typing a name is choosing to rename.
        if ((mp1 & 0xFFFF) == ID_EXISTING_NEW_NAME && (mp1 >> 16) == platform::EN_CHANGE) {
            dialog->setChecked(ID_EXISTING_RENAME, true);
        }
        return 0;
    case platform::WM_COMMAND:
        // Returning 0 without the default handling keeps the dialog open after a refused name;
        // other commands, and an accepted OK, go to the default procedure.
        if ((mp1 & 0xFFFF) == platform::DID_OK && own && !takeAnswer(dialog, *own)) {
            return 0;
        }
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    default:
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    }
}

} // namespace

ExistingFileAnswer askExistingFile(const ExistingTarget& target, const std::string& freeName) {
    ExistingFileAnswer answer;
    ExistingFileDialogData input;
    input.target = &target;
    input.freeName = freeName;
    input.answer = &answer;
    const ProcessValues& values = processValues();
    const platform::MsgParam result =
        platform::dialogBox(values.FrameWindow, existingFileDialogProc, values.ResourceModule,
                            DLG_EXISTING_FILE, &input);
    if (result != 1) {
        // Cancel, Escape or the close box: no more files of this transfer.
        answer = {};
        answer.stop = true;
    }
    return answer;
}
