// What the talk dialog shows and allows per capture state, its texts, targets and geometry.
#include "ui/quillane/ui/talk/talk_content_presentation.h"

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using zyn::WaveformState;
using Action = TalkMainButton::Action;

// Serves both as a previous state in the waveform cases and as the locked state in the target
// check below.
TalkState noConnection() { return TalkState::error(ErrorStateKind::talkNoConnection()); }

// Rows that share a state differ in one input, which shows what decides. Restart smiles only with
// backFromError set and talkNoConnection as the previous state; changing either one gives
// inactive.
TEST(TalkContentPresentationTest, TheWaveformFollowsTheState) {
    struct Case {
        TalkState state, previous;
        // waiting matters once the state is listening, where it picks waiting over talking. While
        // starting a session or redefining the stream it is true as well, yet the waveform stays
        // inactive.
        bool backFromError, waiting;
        WaveformState expected;
    } cases[] = {
        {TalkState::restart(), noConnection(), true, false, WaveformState::smile},
        {TalkState::restart(), noConnection(), false, false, WaveformState::inactive},
        // Back from another error: no smile.
        {TalkState::restart(), TalkState::error(ErrorStateKind::talkStreaming()), true, false, WaveformState::inactive},
        {TalkState::error(ErrorStateKind::talkSubmitting()), TalkState::submitting(), false, false, WaveformState::sad},
        {TalkState::cancellingStreaming(), TalkState::listening(), false, false, WaveformState::sad},
        {TalkState::submitting(), TalkState::listening(), false, false, WaveformState::processing},
        {TalkState::startingSession(), TalkState::initial(), false, true, WaveformState::inactive},
        {TalkState::redefiningStream(), TalkState::listening(), false, true, WaveformState::inactive},
        {TalkState::listeningPausing(), TalkState::listening(), false, false, WaveformState::paused},
        {TalkState::listeningPaused(), TalkState::listeningPausing(), false, false, WaveformState::paused},
        {TalkState::listening(), TalkState::startingSession(), false, true, WaveformState::waiting},
        {TalkState::listening(), TalkState::startingSession(), false, false, WaveformState::talking},
    };
    for (const Case& c : cases)
        EXPECT_EQ(talkWaveformState(c.state, c.previous, c.backFromError, c.waiting), c.expected) << c.state.toString().toStdString();
}

// One row checks three functions, so the main button, pause and the language button are held
// consistent for a state. While listening without sound, "Done" is disabled but pausing and
// changing the language stay possible.
TEST(TalkContentPresentationTest, TheMainButtonAndTheControlsByState) {
    struct Case {
        TalkState state;
        // offline is set only in the last row: compared with the restart row above it, it disables
        // "Go again" and takes the language button away too.
        bool waiting, offline;
        // The button is compared as a whole, and in these rows a disabled one carries
        // Action::none, so label, enabled flag and action must change together.
        TalkMainButton main;
        bool pause, language;
    } cases[] = {
        {TalkState::error(ErrorStateKind::customError("Quota exceeded")), false, false, {"Try again", true, Action::startOver}, false, false},
        {TalkState::listening(), true, false, {"Done", false, Action::none}, true, true},
        {TalkState::listening(), false, false, {"Done", true, Action::submit}, true, true},
        {TalkState::listeningPaused(), false, false, {"Done", true, Action::submit}, true, true},
        {TalkState::listeningPausing(), false, false, {"Done", false, Action::none}, false, false},
        {TalkState::submitting(), false, false, {"Done", false, Action::none}, false, false},
        {TalkState::startingSession(), false, false, {"Done", false, Action::none}, false, false},
        {TalkState::restart(), false, false, {"Go again", true, Action::restartListening}, false, true},
        {TalkState::restart(), false, true, {"Go again", false, Action::none}, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = c.state.toString().toStdString();
        EXPECT_EQ(talkMainButton(c.state, c.waiting, c.offline), c.main) << name;
        // Takes the state alone, so waiting cannot influence it: both listening rows expect true.
        EXPECT_EQ(talkPauseEnabled(c.state), c.pause) << name;
        EXPECT_EQ(talkLanguageButtonEnabled(c.state, c.offline), c.language) << name;
    }
    // Asked only while a recording runs; the restart state changes without asking.
    EXPECT_TRUE(talkLanguageChangeAsks(TalkState::listeningResuming(), true));
    // A running recording is not enough: the second argument must be true as well.
    EXPECT_FALSE(talkLanguageChangeAsks(TalkState::listening(), false));
    EXPECT_FALSE(talkLanguageChangeAsks(TalkState::restart(), true));
    // A fixed target never changes; any target is locked while submitting and after an error.
    EXPECT_TRUE(talkTargetSelectable(TalkState::listening(), false));
    EXPECT_FALSE(talkTargetSelectable(TalkState::listening(), true));
    EXPECT_FALSE(talkTargetSelectable(TalkState::submitting(), false));
    EXPECT_FALSE(talkTargetSelectable(noConnection(), false));
}

TEST(TalkContentPresentationTest, ErrorAndSuccessTexts) {
    // A custom error's own text is shown unchanged, while the kinds below map to fixed texts.
    EXPECT_EQ(talkErrorText(ErrorStateKind::customError("Quota exceeded")), "Quota exceeded");
    EXPECT_EQ(talkErrorText(ErrorStateKind::talkProcessing()), "Error while processing");
    EXPECT_EQ(talkErrorText(ErrorStateKind::talkSubmitting()), "Error while submitting");
    EXPECT_EQ(talkErrorText(ErrorStateKind::talkStreaming()), "Error while recording");
    EXPECT_EQ(talkErrorText(ErrorStateKind::talkConnecting()), "Error while connecting");
    EXPECT_EQ(talkErrorText(ErrorStateKind::talkNoConnection()), "You're offline");

    struct Case {
        TalkTargetStub stub;
        // Empty for a task, which then gets the short prefix and no name in its message. A list's
        // emoji goes before its name with a space, and an empty emoji leaves no leading space:
        // "Plain".
        std::optional<QString> name;
        // The prefix for named targets ends in a blank so the name can follow directly: "Tasks
        // created in: " and "Plain" give "Tasks created in: Plain ". The task's route has no
        // leading slash, unlike the others.
        QString prefix, route;
    } cases[] = {
        {InboxTargetStub{}, QStringLiteral("\U0001F4E5 Inbox"), "Tasks created in: ", "/inbox"},
        {TodayTargetStub{}, QStringLiteral("\U0001F5D3 Today"), "Tasks created in: ", "/today"},
        {ListTargetStub{"l1", "Groceries", QStringLiteral("\U0001F34E")}, QStringLiteral("\U0001F34E Groceries"), "Tasks created in: ", "/lists/l1"},
        {ListTargetStub{"l2", "Plain", ""}, QStringLiteral("Plain"), "Tasks created in: ", "/lists/l2"},
        {TaskTargetStub{"t1", "Call"}, std::nullopt, "Tasks created", "tasks/t1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(talkTargetName(c.stub), c.name) << toString(c.stub).toStdString();
        EXPECT_EQ(talkSuccessPrefix(c.stub), c.prefix);
        // The name, when there is one, is followed by a space.
        EXPECT_EQ(talkSuccessMessage(c.stub), c.name ? c.prefix + *c.name + " " : c.prefix);
        EXPECT_EQ(talkTargetRoute(c.stub), c.route);
    }
}

// The label is the first part of the code in capitals; script and region are dropped, so
// "zh-Hant-TW" gives "ZH".
TEST(TalkContentPresentationTest, LanguageLabelsAndRouteTargets) {
    EXPECT_EQ(talkLanguageLabel("en-GB"), "EN");
    EXPECT_EQ(talkLanguageLabel("de"), "DE");
    EXPECT_EQ(talkLanguageLabel("zh-Hant-TW"), "ZH");

    EXPECT_EQ(talkTargetFromRoute("/inbox"), TalkTargetIdentifier(InboxTargetIdentifier{}));
    EXPECT_EQ(talkTargetFromRoute("/sidebar/today"), TalkTargetIdentifier(TodayTargetIdentifier{}));
    // The doubled slash is tolerated, and the task after the list id is ignored: the result is the
    // list "abc", not the task.
    EXPECT_EQ(talkTargetFromRoute("//lists/abc/tasks/t1"), TalkTargetIdentifier(ListTargetIdentifier{"abc", std::nullopt}));
    // A list route without an id names no target.
    EXPECT_EQ(talkTargetFromRoute("/lists"), std::nullopt);
    EXPECT_EQ(talkTargetFromRoute("/search?q=x"), std::nullopt);
    EXPECT_EQ(talkTargetFromRoute("/"), std::nullopt);
}

TEST(TalkContentPresentationTest, TheFrameDocksAtTheBottomOrFollowsItsAnchor) {
    const QSizeF frame = talkDialogFrameSize();
    EXPECT_DOUBLE_EQ(frame.width(), 322);
    EXPECT_NEAR(frame.height(), 317.33333333425315, 1e-9);
    // The same geometry is altered step by step, so each check depends on what the earlier ones
    // left set; tablet is switched off again before the keyboard case.
    TalkDialogGeometry g;
    g.window = QSizeF(1000, 800);
    g.anchor = QRectF(500, 800, 0, 0);
    // Top plus 20 and bottom minus 20 move the frame up without changing its height.
    g.transitionInsets = QMarginsF(0, 20, 0, -20);
    // Docked: centred, its bottom at the window's, moved 20 up; it grows from the bottom centre.
    EXPECT_EQ(talkDialogFinalRect(g), QRectF(339, 800 - frame.height() - 20, 322, frame.height()));
    // The start is the anchor itself, with no size. Its x of 500 is the final frame's centre: 339
    // plus half of 322.
    EXPECT_EQ(talkDialogStartRect(g), QRectF(500, 800, 0, 0));
    // On a tablet 8 higher; a keyboard's inset lifts it above the keyboard.
    g.tablet = true;
    EXPECT_DOUBLE_EQ(talkDialogFinalRect(g).bottom(), 800 - 20 - 8);
    g.tablet = false;
    g.safeInsets = QMarginsF(0, 0, 0, 300);
    // The 300 inset raises the lower limit from 800 to 500, although the anchor still lies at 800;
    // the 20 shift then gives 480.
    EXPECT_DOUBLE_EQ(talkDialogFinalRect(g).bottom(), 500 - 20);
    // Not docked: at the anchor's left and bottom; without an anchor centred, and it grows from
    // its final rectangle.
    g = TalkDialogGeometry{QSizeF(1000, 800), {}, QRectF(40, 300, 100, 50), false, false, {}};
    // The anchor's bottom is 300 + 50 = 350, and the frame extends upward from there, to a top of
    // about 32.67.
    EXPECT_EQ(talkDialogFinalRect(g), QRectF(40, 350 - frame.height(), 322, frame.height()));
    g.anchor.reset();
    // Centred both ways: (1000 - 322) / 2 = 339 across and about 241.33 down.
    EXPECT_EQ(talkDialogFinalRect(g), QRectF(339, (800 - frame.height()) / 2, 322, frame.height()));
    EXPECT_EQ(talkDialogStartRect(g), talkDialogFinalRect(g));
}

}  // namespace
}  // namespace quillane::talk
