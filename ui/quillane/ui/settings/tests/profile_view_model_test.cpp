// The profile's name saves on a fake clock: one save 2 s after the last valid edit with both
// names, nothing for an unchanged name or before the record arrives, and no save while a field's
// latest edit is empty (a cleared last name after a valid first name sends nothing).
#include "ui/quillane/ui/settings/profile_view_model.h"

#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::Names;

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
             m.modifyFirstName("  ");
             c.elapse(5s);
         }, {}, true, false},
        {"a valid first name, then the last name cleared within 2 s",
         [](ProfileViewModel& m, kit::FakeClock& c) {
             m.modifyFirstName("Alicia");
             c.elapse(1s);
             m.modifyLastName("");
             c.elapse(5s);
         },
         {}, false, true},
        {"cleared, then typed again", [](ProfileViewModel& m, kit::FakeClock& c) {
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
        user.add(alice());
        auto model = make();
        ASSERT_TRUE(model->user().has_value()) << c.name;
        c.edits(*model, clock);
        EXPECT_EQ(saved, c.expected) << c.name;
        EXPECT_EQ(model->isFirstNameInvalid(), c.firstInvalid) << c.name;
        EXPECT_EQ(model->isLastNameInvalid(), c.lastInvalid) << c.name;
        debouncer->cancel();
    }
}

TEST_F(ProfileViewModelTest, EditsBeforeTheRecordAreIgnoredAndAWaitingSaveOutlivesThePage) {
    auto model = make();
    model->modifyFirstName("Early");
    EXPECT_FALSE(model->user().has_value());
    user.add(std::nullopt);
    EXPECT_FALSE(model->user().has_value());
    user.add(alice());
    ASSERT_TRUE(model->user().has_value());
    EXPECT_EQ(model->user()->firstName, "Alice");
    model->modifyFirstName("Alicia");
    EXPECT_EQ(model->user()->firstName, "Alicia");
    model->dispose();
    model.reset();
    clock.elapse(2s);
    EXPECT_EQ(saved, (std::vector<Names>{{"Alicia", "Liddell"}}));
}

TEST_F(ProfileViewModelTest, TheDeletionBoxIgnoresAnAbsentValueAndDeletionStartsTheUseCase) {
    auto model = make();
    EXPECT_FALSE(model->allowAccountDeletion());
    model->setAllowAccountDeletion(true);
    model->setAllowAccountDeletion(std::nullopt);
    EXPECT_TRUE(model->allowAccountDeletion());
    model->deleteUserAccount();
    EXPECT_EQ(deleted, 1);
}

}  // namespace
}  // namespace quillane
