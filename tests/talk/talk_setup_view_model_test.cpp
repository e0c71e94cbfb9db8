// The talk set-up over the real permissions plug-in (reading its permissions file), the window's
// audio services and the settings store: what initialize finds per mode, the meeting's two steps
// with the prompt and the settings page followed until granted, the tutorial once, and a set-up
// that goes while it waits.
#include "tests/talk/talk_setup_rig.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane::talk {
namespace {

using namespace std::chrono_literals;
using Permission = TalkSetupPermission;
using zyn::MicrophonePermissionStatus;
using zyn::SystemAudioPermissionStatus;

// The scope puts the fake clock in place for the whole test, so the one-second watch advances only
// when a test calls clock.elapse(). The scope is declared after the clock it refers to and so ends
// before it.
struct TalkSetup : ::testing::Test {
    testing::TalkSetupRig rig;
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};

    // Returns only after initialize has finished, with its checks answered. A test that needs the
    // time in between calls rig.make() and initialize itself.
    std::shared_ptr<TalkSetupViewModel> initialized(TalkMode mode) {
        auto vm = rig.make();
        kit::runPostedUntilDone(vm->initialize(mode));
        return vm;
    }
    // Runs the posted work (the plug-in's answers) until `done` holds, at most 1000 rounds.
    static bool until(const std::function<bool()>& done) {
        // The condition is tested before each round, so one that already holds runs no events.
        for (int round = 0; round < 1000 && !done(); ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Asked once more so that a condition met in the very last round still counts.
        return done();
    }
};

TEST_F(TalkSetup, InitializeFindsTheModesPermissionsInOrderAndCountsWhatIsMissing) {
    const struct {
        const char* name;
        TalkMode mode;
        bool tutorialSeen;
        const char* file;
        bool showTutorial;
        // Compared as vectors, so order matters: the microphone comes before system audio.
        std::vector<Permission> necessary, granted;
        // In each row this is necessary less granted: 2 - 1 = 1 for the meeting that lacks only
        // system audio.
        int initiallyMissing;
        std::optional<MicrophonePermissionStatus> microphone;
        // Empty when the mode doesn't need it: the first row's file says denied for system audio,
        // yet dictation reports no status at all.
        std::optional<SystemAudioPermissionStatus> systemAudio;
        // The feature shows only with nothing missing and no tutorial due; the second row has its
        // permission and still stays in setup.
        TalkDisplayMode display;
    } cases[] = {
        {"dictation, all granted, tutorial seen", TalkMode::talk, true, R"({"microphone":"granted","systemAudio":"denied"})", false,
         {Permission::microphone}, {Permission::microphone}, 0, MicrophonePermissionStatus::granted, std::nullopt, TalkDisplayMode::feature},
        {"dictation, granted, first time", TalkMode::talk, false, R"({"microphone":"granted"})", true, {Permission::microphone},
         {Permission::microphone}, 0, MicrophonePermissionStatus::granted, std::nullopt, TalkDisplayMode::setup},
        {"dictation, restricted", TalkMode::talk, true, R"({"microphone":"restricted"})", false, {Permission::microphone}, {}, 1,
         MicrophonePermissionStatus::restricted, std::nullopt, TalkDisplayMode::setup},
        {"meeting, neither", TalkMode::meeting, true, R"({"microphone":"canAsk","systemAudio":"denied"})", false,
         {Permission::microphone, Permission::systemAudio}, {}, 2, MicrophonePermissionStatus::canAsk, SystemAudioPermissionStatus::denied,
         TalkDisplayMode::setup},
        {"meeting, system audio missing", TalkMode::meeting, true, R"({"microphone":"granted","systemAudio":"canAsk"})", false,
         {Permission::microphone, Permission::systemAudio}, {Permission::microphone}, 1, MicrophonePermissionStatus::granted,
         SystemAudioPermissionStatus::canAsk, TalkDisplayMode::setup},
        {"meeting, both granted", TalkMode::meeting, true, R"({"microphone":"granted","systemAudio":"granted"})", false,
         {Permission::microphone, Permission::systemAudio}, {Permission::microphone, Permission::systemAudio}, 0,
         MicrophonePermissionStatus::granted, SystemAudioPermissionStatus::granted, TalkDisplayMode::feature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the fixture's rig so that each row has its own file and store; otherwise a
        // tutorial marked seen in one row would stay seen in the next.
        testing::TalkSetupRig rig;
        rig.permissions(c.file);
        if (c.tutorialSeen) rig.tutorialSeen();
        auto vm = rig.make();
        int notified = 0;
        // Added before initialize so that its notifications are counted.
        vm->addListener([&] { ++notified; });
        kit::runPostedUntilDone(vm->initialize(c.mode));
        EXPECT_EQ(vm->showTutorial(), c.showTutorial);
        EXPECT_EQ(vm->necessaryPermissions(), c.necessary);
        EXPECT_EQ(vm->grantedPermissions(), c.granted);
        EXPECT_EQ(vm->initiallyMissingPermissionsCount(), c.initiallyMissing);
        EXPECT_EQ(vm->microphonePermissionStatus(), c.microphone);
        EXPECT_EQ(vm->systemAudioPermissionStatus(), c.systemAudio);
        EXPECT_EQ(vm->displayMode(), c.display);
        // Even a meeting, with two permissions to check, announces its findings in a single
        // notification.
        EXPECT_EQ(notified, 1);
    }
}

// Neither permission granted: the prompt grants the microphone, which counts only once
// confirmed; the settings page for system audio is followed each second until granted there.
TEST_F(TalkSetup, AMeetingWalksThePromptAndTheSettingsPageAndCountsEachPermissionOnlyWhenConfirmed) {
    rig.permissions(R"({"microphone":"canAsk","systemAudio":"denied"})");
    rig.tutorialSeen();
    auto vm = initialized(TalkMode::meeting);
    ASSERT_EQ(vm->missingPermissions(), (std::vector<Permission>{Permission::microphone, Permission::systemAudio}));

    vm->validatePermission();  // nothing granted yet: nothing moves
    EXPECT_EQ(vm->missingPermissions().size(), 2u);

    kit::runPostedUntilDone(vm->requestMicrophonePermission());
    EXPECT_EQ(vm->microphonePermissionStatus(), MicrophonePermissionStatus::granted);
    // The test wrote this file without spaces, so the spacing shows that the request rewrote it,
    // and system audio kept its value.
    EXPECT_EQ(rig.permissionsFile(), QStringLiteral(R"({ "microphone": "granted", "systemAudio": "denied" })"));
    EXPECT_EQ(vm->missingPermissions().size(), 2u) << "granted but not yet confirmed";
    // The event may be recorded after the request itself has finished, so posted work runs until
    // it appears.
    ASSERT_TRUE(until([&] { return !rig.analytics->tracked.empty(); }));
    EXPECT_EQ(rig.analytics->tracked, (std::vector<QString>{R"(Microphone permission requested {"granted":true})"}));
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(rig.errors->breadcrumbs.empty());
    EXPECT_EQ(rig.errors->breadcrumbs.back().message, QStringLiteral("Microphone permission requested"));
    EXPECT_EQ(rig.errors->breadcrumbs.back().type, QStringLiteral("permission"));

    vm->validatePermission();
    EXPECT_EQ(vm->missingPermissions(), (std::vector<Permission>{Permission::systemAudio}));
    // The initial count stays at 2 while the missing list shrinks to 1, so it can serve as a fixed
    // total.
    EXPECT_EQ(vm->initiallyMissingPermissionsCount(), 2);

    kit::runPostedUntilDone(vm->requestSystemAudioPermission());  // denied: no prompt
    EXPECT_EQ(vm->systemAudioPermissionStatus(), SystemAudioPermissionStatus::denied);

    vm->openSystemAudioSettings();
    EXPECT_TRUE(vm->isWatchingSystemAudio());
    // Reaches the watch's first check, which still finds denied and must leave the watch running.
    clock.elapse(1s);
    // A condition that never holds uses up all 1000 rounds, giving the answer time to arrive;
    // without this the next line could pass merely because nothing had been delivered.
    until([] { return false; });
    EXPECT_EQ(vm->systemAudioPermissionStatus(), SystemAudioPermissionStatus::denied);
    // Stands in for the user granting system audio on the settings page.
    rig.permissions(R"({"microphone":"granted","systemAudio":"granted"})");
    // Counting starts here, so the one notification expected below belongs to the grant alone.
    int notified = 0;
    vm->addListener([&] { ++notified; });
    clock.elapse(1s);
    // Elapsing the clock only starts the check; the plug-in's answer still comes through posted
    // work.
    ASSERT_TRUE(until([&] { return vm->systemAudioPermissionStatus() == SystemAudioPermissionStatus::granted; }));
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(vm->isWatchingSystemAudio()) << "the watch ends at the first granted";
    // No timer may remain once the watch has ended.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(vm->displayMode(), TalkDisplayMode::setup) << "granted but not yet confirmed";

    vm->validatePermission();
    EXPECT_TRUE(vm->missingPermissions().empty());
    EXPECT_EQ(vm->displayMode(), TalkDisplayMode::feature);
    // Validating needs something missing. With a missing permission not yet granted the call does
    // nothing, as at the start of this test, but with an empty list it throws.
    try {
        vm->validatePermission();
        ADD_FAILURE() << "validated with nothing missing";
    } catch (const kit::StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("No element"));
    }
}

// The rig's file grants everything, so the tutorial alone keeps the first view model in setup. The
// second is a new object in another mode, so the dismissal must come from the shared settings and
// hold for both modes.
TEST_F(TalkSetup, TheTutorialShowsUntilDismissedOnceAndNeverAgain) {
    auto first = initialized(TalkMode::talk);
    ASSERT_TRUE(first->showTutorial());
    EXPECT_EQ(first->displayMode(), TalkDisplayMode::setup);
    kit::runPostedUntilDone(first->dismissTutorial());
    EXPECT_FALSE(first->showTutorial());
    EXPECT_EQ(first->displayMode(), TalkDisplayMode::feature);

    auto later = initialized(TalkMode::meeting);
    EXPECT_FALSE(later->showTutorial());
}

// The container may go while a check waits for the plug-in: nothing resumes into it.
TEST_F(TalkSetup, ASetUpThatGoesWhileItsChecksWaitIsLeftAlone) {
    rig.tutorialSeen();
    // Lets 0 to 3 rounds of events pass before the view model goes, so that it disappears at
    // different points of initialize.
    for (int settled = 0; settled < 4; ++settled) {
        SCOPED_TRACE(settled);
        auto vm = rig.make();
        // Doesn't own the view model, so it shows whether the unfinished initialize keeps it
        // alive.
        const std::weak_ptr<TalkSetupViewModel> weak = vm;
        auto initializing = vm->initialize(TalkMode::meeting);
        for (int round = 0; round < settled; ++round) QCoreApplication::processEvents();
        vm->dispose();
        vm.reset();
        EXPECT_TRUE(weak.expired());
        // The task outlives its view model and must still run to its end without touching it.
        kit::runPostedUntilDone(std::move(initializing));
    }
    // The same for a running watch: disposing must stop it at once, read here while the object
    // still exists.
    auto watching = initialized(TalkMode::meeting);
    watching->openSystemAudioSettings();
    watching->dispose();
    EXPECT_FALSE(watching->isWatchingSystemAudio());
    watching.reset();
    // Covers two periods of the watch, then runs posted work, so a timer left behind would fire
    // after the view model has gone.
    clock.elapse(2s);
    until([] { return false; });
}

}  // namespace
}  // namespace quillane::talk
