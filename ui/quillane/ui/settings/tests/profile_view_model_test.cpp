// The profile's name saves on a fake clock: one save 2 s after the last valid edit with both
// names, nothing for an unchanged name or before the record arrives, and no save while a field's
// latest edit is empty (a cleared last name after a valid first name sends nothing).
#include "ui/quillane/ui/settings/profile_view_model.h"

#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::Names;

// The base class supplies the record stream, the services and the debouncer, and collects the
// saves. The debouncer belongs to the fixture and not to a model, so a save can still be waiting
// when its model has gone.
class ProfileViewModelTest : public ::testing::Test, protected testing::RecordingProfile {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    int changes = 0;

    std::unique_ptr<ProfileViewModel> make() {
        auto model = std::make_unique<ProfileViewModel>(services());
        model->initialize([this] { ++changes; });
        return model;
    }
    static User alice() { return testing::alice(); }
};

TEST_F(ProfileViewModelTest, NameEditsSaveOnceAfterTheLastValidKeyAndNeverAnEmptyName) {
    // A new first name, then 1.5 s later a new last name, then `wait`.
    const auto firstThenLast = [](std::chrono::milliseconds wait) {
        // The last name comes 1.5 s after the first, inside the 2 s wait, and starts the wait
        // afresh. With 1999 ms more, 3499 ms have passed since the first edit and still nothing is
        // saved; with 2000 ms a single save carries both names.
        return [wait](ProfileViewModel& m, kit::FakeClock& c) {
            m.modifyFirstName("Alicia");
            c.elapse(1500ms);
            m.modifyLastName("Hargreaves");
            c.elapse(wait);
        };
    };
    struct Case {
        const char* name;
        std::function<void(ProfileViewModel&, kit::FakeClock&)> edits;
        std::vector<Names> expected;
        bool firstInvalid, lastInvalid;
    } cases[] = {
        {"first then last within 2 s", firstThenLast(1999ms), {}, false, false},
        {"… and 2 s after the last key", firstThenLast(2000ms), {{"Alicia", "Hargreaves"}}, false, false},
        {"a cleared first name", [](ProfileViewModel& m, kit::FakeClock& c) {
             // Spaces alone count as an empty name.
             m.modifyFirstName("  ");
             c.elapse(5s);
         }, {}, true, false},
        {"a valid first name, then the last name cleared within 2 s",
         [](ProfileViewModel& m, kit::FakeClock& c) {
             // The valid edit starts a save due at 2 s. Clearing the last name at 1 s has to call
             // it off, or it would go out during the 5 s that follow.
             m.modifyFirstName("Alicia");
             c.elapse(1s);
             m.modifyLastName("");
             c.elapse(5s);
         },
         {}, false, true},
        {"cleared, then typed again", [](ProfileViewModel& m, kit::FakeClock& c) {
             // The second edit makes the field valid again and the save goes ahead, with the first
             // name taken from the record.
             m.modifyLastName("");
             m.modifyLastName("L");
             c.elapse(2s);
         }, {{"Alice", "L"}}, false, false},
        {"the same name", [](ProfileViewModel& m, kit::FakeClock& c) {
             m.modifyFirstName("Alice");
             c.elapse(5s);
         }, {}, false, false},
    };
    for (const auto& c : cases) {
        saved.clear();
        // Sent before make(), so the model has its record before the edits, which would otherwise
        // be ignored.
        user.add(alice());
        auto model = make();
        ASSERT_TRUE(model->user().has_value()) << c.name;
        c.edits(*model, clock);
        EXPECT_EQ(saved, c.expected) << c.name;
        EXPECT_EQ(model->isFirstNameInvalid(), c.firstInvalid) << c.name;
        EXPECT_EQ(model->isLastNameInvalid(), c.lastInvalid) << c.name;
        // The cases share one debouncer. The first leaves a save with 1 ms to go, which would
        // otherwise fire while the next case moves the clock and end up in its list.
        debouncer->cancel();
    }
}

TEST_F(ProfileViewModelTest, EditsBeforeTheRecordAreIgnoredAndAWaitingSaveOutlivesThePage) {
    auto model = make();
    model->modifyFirstName("Early");
    EXPECT_FALSE(model->user().has_value());
    // An absent record does not count as arrived, so there is still no user to edit.
    user.add(std::nullopt);
    EXPECT_FALSE(model->user().has_value());
    user.add(alice());
    ASSERT_TRUE(model->user().has_value());
    // Alice and not Early: the edit made before the record was dropped, not kept for later.
    EXPECT_EQ(model->user()->firstName, "Alice");
    model->modifyFirstName("Alicia");
    // The edit shows at once, while its save is still 2 s away.
    EXPECT_EQ(model->user()->firstName, "Alicia");
    model->dispose();
    // The model is destroyed with the save still waiting, so the save must carry its own names and
    // must not reach back into the model.
    model.reset();
    clock.elapse(2s);
    EXPECT_EQ(saved, (std::vector<Names>{{"Alicia", "Liddell"}}));
}

TEST_F(ProfileViewModelTest, TheDeletionBoxIgnoresAnAbsentValueAndDeletionStartsTheUseCase) {
    auto model = make();
    EXPECT_FALSE(model->allowAccountDeletion());
    model->setAllowAccountDeletion(true);
    // An absent value leaves the box as it was, here ticked, instead of clearing it.
    model->setAllowAccountDeletion(std::nullopt);
    EXPECT_TRUE(model->allowAccountDeletion());
    model->deleteUserAccount();
    EXPECT_EQ(deleted, 1);
}

// The photo: uploading from the start of the pick until its end whatever the outcome, each
// failure shown (a cancelled pick shows none), an error still reaching whoever awaits.
TEST_F(ProfileViewModelTest, APhotoChangeShowsUploadingUntilItEndsAndShowsEachFailure) {
    // A cancelled pick looks to the model just like a finished upload: no failure is reported and
    // nothing is thrown.
    struct Case {
        const char* name;
        std::vector<AttachmentUploadFailure> failures;
        bool throws;
    } cases[] = {
        {"uploaded", {}, false},
        {"a cancelled pick", {}, false},
        {"too large", {AttachmentUploadFailure::fileTooLarge}, false},
        {"the upload failed", {AttachmentUploadFailure::failed}, false},
        {"an error", {}, true},
    };
    for (const auto& c : cases) {
        std::vector<AttachmentUploadFailure> shown;
        // Holds the pick open until complete() is called, so the state in the middle of the change
        // can be checked.
        auto pick = std::make_shared<kit::Completer<void>>();
        ProfileViewModel::Services s = services();
        // `c` may be captured by reference because the pick is completed within the same pass of
        // the loop.
        s.changeAvatar = [pick, &c](std::function<void(AttachmentUploadFailure)> onFailed) -> QCoro::Task<> {
            auto waiting = pick->future();
            co_await std::move(waiting);
            for (AttachmentUploadFailure failure : c.failures) onFailed(failure);
            if (c.throws) throw kit::StateError(QStringLiteral("picker gone"));
        };
        s.showUploadFailure = [&shown](AttachmentUploadFailure failure) { shown.push_back(failure); };
        ProfileViewModel model(std::move(s));
        std::vector<bool> seen;
        auto listening = model.addListener([&] { seen.push_back(model.isUploadingAvatar()); });
        int errors = 0;
        // The handler counts errors that come out of changeAvatar, which shows that clearing the
        // uploading state does not swallow them.
        kit::startDetached(model.changeAvatar(), [&errors](std::exception_ptr) { ++errors; });
        EXPECT_TRUE(model.isUploadingAvatar()) << c.name;
        pick->complete();
        EXPECT_FALSE(model.isUploadingAvatar()) << c.name;
        // Exactly two notifications, one at the start and one at the end, also when the service
        // throws.
        EXPECT_EQ(seen, (std::vector<bool>{true, false})) << c.name;
        EXPECT_EQ(shown, c.failures) << c.name;
        EXPECT_EQ(errors, c.throws ? 1 : 0) << c.name;
    }
}

TEST_F(ProfileViewModelTest, APhotoChangeEndingAfterTheModelTouchesNothing) {
    auto pick = std::make_shared<kit::Completer<void>>();
    ProfileViewModel::Services s = services();
    s.changeAvatar = [pick](std::function<void(AttachmentUploadFailure)>) -> QCoro::Task<> {
        auto waiting = pick->future();
        co_await std::move(waiting);
    };
    auto model = std::make_unique<ProfileViewModel>(std::move(s));
    int ended = 0;
    // The model and the counter are passed as parameters, which are copied into the coroutine's
    // frame. Captures would be lost, since the lambda is a temporary that is gone after this
    // statement while the coroutine still waits.
    kit::startDetached([](ProfileViewModel* m, int* ended) -> QCoro::Task<> {
        auto changing = m->changeAvatar();
        co_await std::move(changing);
        ++*ended;
    }(model.get(), &ended));
    // Destroyed while changeAvatar is suspended. The pick then completes, and the waiting caller
    // must still be resumed, which brings `ended` to 1.
    model.reset();
    pick->complete();
    EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace quillane
