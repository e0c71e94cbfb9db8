// The dictation's view model as a window's container makes it: every collaborator resolves in a
// window engine, a new one each time, at rest until the dialog initialises it.
#include "ui/quillane/ui/app/talk_wiring.h"

#include "ui/quillane/di/tests/role_registrations_fixture.h"
#include "ui/quillane/ui/talk/talk_view_model.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST_F(RoleRegistrationsTest, AWindowMakesANewDictationViewModelEachTime) {
    containerOf(*server_);
    DIContainer& window = containerOf(startClient());
    const std::shared_ptr<talk::TalkViewModel> first = makeTalkViewModel(window);
    const std::shared_ptr<talk::TalkViewModel> second = makeTalkViewModel(window);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->state(), talk::TalkState::initial());
    EXPECT_EQ(first->talkLanguageCode(), "en");
    EXPECT_EQ(first->currentStub(), talk::TalkTargetStub(talk::InboxTargetStub{}));
    first->dispose();
    second->dispose();
}

}  // namespace
}  // namespace quillane
