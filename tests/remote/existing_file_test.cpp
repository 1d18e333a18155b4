// The existing-file policy: what the defaults decide, what the question offers
// and what its answers do, "for the rest of this transfer" included. The
// question is the real dialog, answered through the test backend.

#include "remote/existing_file.h"
#include "remote/existing_file_dialog.h"
#include "support/shell_fixture.h"

#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

using Kind = TargetAction::Kind;

// A directory where some names are taken.
struct TakenNames {
    // factsOf returns a callable that reports only whether a name is in the set, leaving size and
    // time unset. It captures this, so names inserted later are seen by callables made earlier,
    // and the TakenNames must outlive them.
    std::set<std::string> names;
    FactsOfName factsOf() const {
        return [this](std::string_view name) {
            FileFacts facts;
            facts.exists = names.contains(std::string(name));
            return facts;
        };
    }
};

// Facts of a file that exists; a nullopt size or time stands for one that is not known.
FileFacts facts(std::optional<std::uint64_t> size, std::optional<std::int64_t> modified) {
    return {true, size, modified};
}

// Every target is a.txt in /home/user/in; passing binary false is the ASCII case, where a Resume
// default falls back to asking.
ExistingTarget download(FileFacts source, FileFacts target, bool binary = true) {
    ExistingTarget existing;
    existing.direction = TransferDirection::Download;
    existing.directory = "/home/user/in";
    existing.name = "a.txt";
    existing.source = source;
    existing.target = target;
    existing.binary = binary;
    return existing;
}

class ExistingFiles : public ShellFixture {
  protected:
    // Answers the next question with this radio button (and the box for the rest).
    void answerNext(std::uint32_t choice, bool forTheRest = false, std::string newName = {}) {
        // The script runs when the next dialog is shown, and queued scripts are used in order. The
        // name is typed before the click, since typing selects Rename and the clicked button must
        // come last to set the answer.
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            if (!newName.empty()) {
                dialog.typeText(ID_EXISTING_NEW_NAME, newName);
            }
            dialog.click(choice);
            if (forTheRest) {
                dialog.click(ID_EXISTING_FOR_THE_REST);
            }
            dialog.click(platform::DID_OK);
        });
    }

    // Only the existing-file dialog is counted, so other dialogs in dialogsShown do not change the
    // result.
    std::size_t questionsAsked() const {
        return static_cast<std::size_t>(std::count(backend.dialogsShown.begin(),
                                                   backend.dialogsShown.end(), DLG_EXISTING_FILE));
    }

    // a.txt is always taken, so every decision meets an existing target.
    TakenNames taken{{"a.txt"}};
};

TEST_F(ExistingFiles, DefaultsDecideWithoutAskingWhereTheyApply) {
    const FileFacts older = facts(100, 1'700'000'000);
    const FileFacts newer = facts(100, 1'700'000'060);
    const FileFacts shorter = facts(40, 1'700'000'000);
    const FileFacts unknownTime = facts(100, std::nullopt);
    // With a (1).txt taken too, the Rename case must move on to a (2).txt.
    taken.names.insert("a (1).txt");
    // newer is 60 seconds after older, and shorter is 40 bytes against 100. OverwriteIfNewer skips
    // on equal times, Resume skips a target as long as the source, and what a default cannot
    // settle (unknown time, a longer target, an ASCII transfer) is asked and answered with
    // Overwrite.
    const struct {
        const char* what;
        ExistingFileChoice choice;
        ExistingTarget target;
        Kind kind;
        std::string name;
        bool asked;
    } cases[] = {
        {"overwrite", ExistingFileChoice::Overwrite, download(older, newer), Kind::Write, "a.txt",
         false},
        {"newer source", ExistingFileChoice::OverwriteIfNewer, download(newer, older), Kind::Write,
         "a.txt", false},
        {"older source", ExistingFileChoice::OverwriteIfNewer, download(older, newer), Kind::Skip,
         "a.txt", false},
        {"same time", ExistingFileChoice::OverwriteIfNewer, download(older, older), Kind::Skip,
         "a.txt", false},
        {"shorter target", ExistingFileChoice::Resume, download(older, shorter), Kind::Resume,
         "a.txt", false},
        {"complete target", ExistingFileChoice::Resume, download(older, newer), Kind::Skip, "a.txt",
         false},
        {"rename past a taken name", ExistingFileChoice::Rename, download(older, newer),
         Kind::Write, "a (2).txt", false},
        {"skip", ExistingFileChoice::Skip, download(newer, older), Kind::Skip, "a.txt", false},
        // What the default cannot settle is asked; the answer here is Overwrite.
        {"time unknown", ExistingFileChoice::OverwriteIfNewer, download(newer, unknownTime),
         Kind::Write, "a.txt", true},
        {"longer target", ExistingFileChoice::Resume, download(shorter, older), Kind::Write,
         "a.txt", true},
        {"ascii", ExistingFileChoice::Resume, download(older, shorter, false), Kind::Write, "a.txt",
         true},
        {"ask", ExistingFileChoice::Ask, download(older, newer), Kind::Write, "a.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting the difference keeps questions from earlier cases out of this one.
        const std::size_t before = questionsAsked();
        if (c.asked) {
            answerNext(ID_EXISTING_OVERWRITE);
        }
        // Each case gets a fresh policy, so no answer for the rest carries over; true means
        // someone can be asked, as NobodyToAskKeepsBothFiles shows with false.
        ExistingFilePolicy policy(c.choice, true);
        const TargetAction action = policy.decide(c.target, taken.factsOf());
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.name, c.name);
        EXPECT_EQ(questionsAsked() - before, c.asked ? 1u : 0u);
    }
}

TEST_F(ExistingFiles, EachAnswerOfTheQuestion) {
    // The source is 100 bytes and newer, the target 40 bytes and older, so every button applies:
    // If newer writes, Resume resumes, and Rename takes a (1).txt because only a.txt is taken
    // here.
    const ExistingTarget target = download(facts(100, 1'700'000'060), facts(40, 1'700'000'000));
    const struct {
        std::uint32_t button;
        Kind kind;
        std::string name;
    } cases[] = {
        {ID_EXISTING_OVERWRITE, Kind::Write, "a.txt"},
        {ID_EXISTING_IF_NEWER, Kind::Write, "a.txt"},
        {ID_EXISTING_RESUME, Kind::Resume, "a.txt"},
        {ID_EXISTING_RENAME, Kind::Write, "a (1).txt"},
        {ID_EXISTING_SKIP, Kind::Skip, "a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
        answerNext(c.button);
        const TargetAction action = policy.decide(target, taken.factsOf());
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(action.name, c.name);
    }
}

TEST_F(ExistingFiles, TheQuestionOffersOnlyWhatApplies) {
    // A longer target of unknown time: neither resume nor "if newer" can be taken.
    const ExistingTarget target = download(facts(40, std::nullopt), facts(100, 1'700'000'000));
    // Both flags start true, so a dialog that never ran leaves the EXPECT_FALSE checks failing.
    bool resumeEnabled = true;
    bool ifNewerEnabled = true;
    std::string headline;
    std::string proposed;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        resumeEnabled = dialog.isEnabled(ID_EXISTING_RESUME);
        ifNewerEnabled = dialog.isEnabled(ID_EXISTING_IF_NEWER);
        headline = dialog.controlText(ID_EXISTING_HEADLINE);
        proposed = dialog.controlText(ID_EXISTING_NEW_NAME);
        dialog.click(ID_EXISTING_RESUME); // a disabled button takes no click
        dialog.click(platform::DID_OK);
    });
    // No applicable button is clicked, so OK returns the dialog's starting choice, which the test
    // expects to be Skip; the proposed name is the first free one, a (1).txt.
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    const TargetAction action = policy.decide(target, taken.factsOf());
    EXPECT_FALSE(resumeEnabled);
    EXPECT_FALSE(ifNewerEnabled);
    EXPECT_NE(headline.find("a.txt"), std::string::npos) << headline;
    EXPECT_NE(headline.find("/home/user/in"), std::string::npos) << headline;
    EXPECT_EQ(proposed, "a (1).txt");
    EXPECT_EQ(action.kind, Kind::Skip) << "Enter keeps both files";
}

TEST_F(ExistingFiles, AnAnswerForTheRestSettlesTheFilesAfter) {
    const ExistingTarget target = download(facts(100, 1'700'000'060), facts(100, 1'700'000'000));
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    // Rename for the rest still picks a free name for each file: once a (1).txt is taken, the
    // second file gets a (2).txt without a second question.
    answerNext(ID_EXISTING_RENAME, true);
    EXPECT_EQ(policy.decide(target, taken.factsOf()).name, "a (1).txt");
    taken.names.insert("a (1).txt");
    const TargetAction second = policy.decide(target, taken.factsOf());
    EXPECT_EQ(second.kind, Kind::Write);
    EXPECT_EQ(second.name, "a (2).txt") << "each file gets a free name of its own";
    EXPECT_EQ(questionsAsked(), 1u);

    // Without the box, the next file is asked again.
    ExistingFilePolicy once(ExistingFileChoice::Ask, true);
    // Two scripts are queued for two questions; with the one from the first policy, the count
    // reaches 3.
    answerNext(ID_EXISTING_OVERWRITE);
    answerNext(ID_EXISTING_SKIP);
    EXPECT_EQ(once.decide(target, taken.factsOf()).kind, Kind::Write);
    EXPECT_EQ(once.decide(target, taken.factsOf()).kind, Kind::Skip);
    EXPECT_EQ(questionsAsked(), 3u);
}

TEST_F(ExistingFiles, ARestAnswerThatDoesNotFitALaterFileAsksAgain) {
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    answerNext(ID_EXISTING_RESUME, true);
    // Resume for the rest covers any later file whose target is shorter than its source, such as
    // 10 bytes against 90.
    EXPECT_EQ(policy.decide(download(facts(100, 1), facts(40, 1)), taken.factsOf()).kind,
              Kind::Resume);
    EXPECT_EQ(policy.decide(download(facts(90, 1), facts(10, 1)), taken.factsOf()).kind,
              Kind::Resume);
    // A longer target is no beginning of the new file: asked, never cut or appended to.
    answerNext(ID_EXISTING_SKIP);
    // Here the target (100) is longer than the source (40), so the stored Resume does not fit and
    // a second question is shown.
    EXPECT_EQ(policy.decide(download(facts(40, 1), facts(100, 1)), taken.factsOf()).kind,
              Kind::Skip);
    EXPECT_EQ(questionsAsked(), 2u);
}

TEST_F(ExistingFiles, StopEndsThisFileAndTheRestUnasked) {
    const ExistingTarget target = download(facts(100, 2), facts(100, 1));
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    // Cancel gives Stop, and the second call returns Stop without a new question, as the count of
    // 1 shows.
    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.cancel(); });
    EXPECT_EQ(policy.decide(target, taken.factsOf()).kind, Kind::Stop);
    EXPECT_EQ(policy.decide(target, taken.factsOf()).kind, Kind::Stop);
    EXPECT_EQ(questionsAsked(), 1u);
}

TEST_F(ExistingFiles, ANewNameOfTheUsersOwn) {
    const ExistingTarget target = download(facts(100, 2), facts(100, 1));
    taken.names.insert("mine.txt");
    // A name with a directory in it, or the target's own, keeps the dialog
    // open with the reason; a taken one is asked about in turn.
    std::vector<std::string> problems;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        // Each of these names keeps the dialog open and sets a problem text: parent references, a
        // directory part, the target's own name and an empty one.
        for (const char* name : {"../elsewhere.txt", "sub/a.txt", "..", "a.txt", ""}) {
            dialog.typeText(ID_EXISTING_NEW_NAME, name);
            dialog.click(platform::DID_OK);
            problems.push_back(dialog.controlText(ID_EXISTING_PROBLEM));
            EXPECT_FALSE(dialog.isDismissed()) << name;
        }
        dialog.typeText(ID_EXISTING_NEW_NAME, "mine.txt"); // typing chooses Rename
        dialog.click(platform::DID_OK);
    });
    // Because mine.txt is taken, a second question follows whose headline names it; its new name,
    // mine 2.txt, is free and becomes the result.
    std::string secondHeadline;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        secondHeadline = dialog.controlText(ID_EXISTING_HEADLINE);
        dialog.typeText(ID_EXISTING_NEW_NAME, "mine 2.txt");
        dialog.click(platform::DID_OK);
    });
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    const TargetAction action = policy.decide(target, taken.factsOf());
    EXPECT_EQ(action.kind, Kind::Write);
    EXPECT_EQ(action.name, "mine 2.txt");
    for (const std::string& problem : problems) {
        EXPECT_FALSE(problem.empty());
    }
    EXPECT_NE(secondHeadline.find("mine.txt"), std::string::npos) << secondHeadline;
}

TEST_F(ExistingFiles, NobodyToAskKeepsBothFiles) {
    const ExistingTarget target = download(facts(100, 2), facts(100, 1));
    // false means nobody can be asked: Ask then writes under the first free name instead of
    // overwriting or skipping.
    ExistingFilePolicy unattended(ExistingFileChoice::Ask, false);
    const TargetAction action = unattended.decide(target, taken.factsOf());
    EXPECT_EQ(action.kind, Kind::Write);
    EXPECT_EQ(action.name, "a (1).txt");
    // A default the user chose still holds.
    ExistingFilePolicy overwriting(ExistingFileChoice::Overwrite, false);
    // An explicit Overwrite default still applies unattended and keeps the original name.
    EXPECT_EQ(overwriting.decide(target, taken.factsOf()).name, "a.txt");
    EXPECT_EQ(questionsAsked(), 0u);
}

TEST_F(ExistingFiles, WorkersOfOneBatchAskOneAtATime) {
    // Two threads meet existing files at once: one question is shown, and its
    // answer for the rest settles the other thread's file too.
    const ExistingTarget target = download(facts(100, 2), facts(100, 1));
    // Only one script is queued, so a second question would find none; the for-the-rest answer
    // lets the other thread write without asking.
    ExistingFilePolicy policy(ExistingFileChoice::Ask, true);
    answerNext(ID_EXISTING_OVERWRITE, true);
    std::atomic<int> finished{0};
    std::vector<TargetAction> actions(2);
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back([&, i] {
            actions[static_cast<std::size_t>(i)] = policy.decide(target, taken.factsOf());
            ++finished;
        });
    }
    EXPECT_TRUE(waitFor([&] { return finished == 2; }));
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(actions[0].kind, Kind::Write);
    EXPECT_EQ(actions[1].kind, Kind::Write);
    EXPECT_EQ(questionsAsked(), 1u);
}

// The counter goes before the last extension (report.tar.gz gives report.tar (1).gz), a leading
// dot does not start an extension, a name with no dot gets the counter at the end, and a
// 255-character name has no room for one, giving nullopt.
TEST(FreeNames, KeepTheExtensionAndStopAtAnOverlongName) {
    const TakenNames none;
    EXPECT_EQ(freeNameBeside("report.tar.gz", none.factsOf()), "report.tar (1).gz");
    EXPECT_EQ(freeNameBeside(".profile", none.factsOf()), ".profile (1)");
    EXPECT_EQ(freeNameBeside("README", none.factsOf()), "README (1)");
    EXPECT_EQ(freeNameBeside(std::string(255, 'x'), none.factsOf()), std::nullopt);
}

} // namespace
