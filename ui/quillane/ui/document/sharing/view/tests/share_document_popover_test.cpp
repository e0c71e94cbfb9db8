/*
 * Drives the share popover, its space row and the row of collaborators' faces as real widgets over
 * fakes. The fixture opens two view models from the fakes, hands them to a shown popover and
 * records in lists what the popover pushes and copies. A test then feeds rows, users and ids into
 * the fakes, acts by key, mouse or text, and looks widgets up by object name to see what changed.
 * Delays run on a fake clock that is moved by hand, while calls that finish later are awaited
 * through the event loop. The test of the faces needs none of this and builds its widget directly.
 */
#include "ui/quillane/ui/document/sharing/view/share_document_popover.h"

#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/document/sharing/view/document_sharing_indicator.h"
#include "ui/quillane/ui/document/sharing/view/document_space_settings.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/quillane/ui/common/search/view/search_views.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/quillane/ui/document/sharing/tests/share_fakes.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillane::share_testing {
namespace {

using namespace std::chrono_literals;

// The view is declared last and so destroyed first, while the lists its callbacks write to and the
// fakes are still alive. Those callbacks capture this, so a Popover has to stay at the address
// where it was built.
struct Popover {
    Fakes f;
    SpaceFakes space;
    std::shared_ptr<ShareDocumentViewModel> model;
    QStringList pushed, copied;
    std::unique_ptr<ShareDocumentPopover> view;

    explicit Popover(bool linkSetting = false) {
        // release() hands the bare pointer over, so the shared pointer, held by fixture and view
        // together, decides when the model is deleted.
        model = std::shared_ptr<ShareDocumentViewModel>(f.open().release());
        ShareDocumentPopover::Services services;
        services.push = [this](const QString& path) { pushed << path; };
        // With a function set here, copied text lands in the list and leaves the application's
        // clipboard alone.
        services.share.copy = [this](const QString& text) { copied << text; };
        services.linkSettingEnabled = linkSetting;
        services.space = std::shared_ptr<DocumentSpaceViewModel>(space.open().release());
        view = std::make_unique<ShareDocumentPopover>(model, std::move(services));
        // isVisible() is true only if the ancestors are shown as well, so without this the
        // visibility checks could not succeed.
        view->show();
    }
    // Searches the whole tree below the view and yields null if no child has both the name and the
    // type, so a null result also serves as proof that a part was removed.
    template <class W = QWidget>
    W* find(const QString& name) const {
        return view->findChild<W*>(name);
    }
    // The key goes to the innermost field and not to the popover, so the field's own key handling
    // runs.
    void pressInField(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view->searchField()->formField().field(), key, modifiers);
    }
    // Replaces the whole text instead of appending: type("z") twice leaves "z", not "zz". The 100
    // ms let the delayed search run before the caller looks at the result.
    void type(const QString& text) {
        view->searchField()->controller().setText(kit::editor::AttributedText(text));
        f.clock.elapse(100ms);
    }
};

TEST(ShareDocumentPopover, CollaboratorsCarryTheirControlsAndTheSearchReplacesThem) {
    Popover p;
    p.f.rows["L"]->add(row("L", "Trip"));
    p.f.users.add({user("me", "Alice"), user("bob", "Bob"), user("pen", "Pen", UserStatus::pending), user("zed", "Zed")});
    p.f.teams.add({team("t1", "Design", 4)});
    // These ids decide who is a collaborator. Zed is known as a user but missing here, which
    // leaves him free to be found and added below.
    p.f.userIds.add({"me", "bob", "pen"});
    p.f.teamIds.add({"t1"});
    ASSERT_NE(p.find("shareAuthorTile"), nullptr);
    ASSERT_NE(p.find("shareSubscriber:me"), nullptr);
    // Looking inside one row ties the button to that person; shareRemoveButton, for one, occurs
    // under both bob and t1.
    EXPECT_NE(p.find("shareSubscriber:me")->findChild<QWidget*>("shareLeaveButton"), nullptr) << "the user's own row leaves";
    EXPECT_NE(p.find("shareSubscriber:bob")->findChild<QWidget*>("shareRemoveButton"), nullptr);
    EXPECT_NE(p.find("shareSubscriber:pen")->findChild<QWidget*>("sharePendingButton"), nullptr);
    EXPECT_NE(p.find("shareSubscriber:t1")->findChild<QWidget*>("shareRemoveButton"), nullptr);
    EXPECT_TRUE(p.find("shareFooter")->isVisible());
    EXPECT_FALSE(p.find("shareParentBanner")->isVisible());

    p.f.directory = {user("zed", "Zed"), user("bob", "Bob")};
    p.type(QStringLiteral("z"));
    // The collaborators must be gone from the tree, whereas the footer stays in it and is merely
    // hidden.
    EXPECT_EQ(p.find("shareSubscribers"), nullptr);
    auto* results = p.find<SearchResultList>("shareResults");
    ASSERT_NE(results, nullptr);
    ASSERT_NE(results->rowAt(0), nullptr);
    EXPECT_FALSE(p.find("shareFooter")->isVisible()) << "no link row while searching";
    EXPECT_EQ(p.view->searchField()->formField().findChild<zyn::ZynButton*>(), nullptr) << "no Invite with results";
    p.pressInField(Qt::Key_Return);
    // Sharing finishes later, so the event loop runs until the call is recorded. ASSERT stops the
    // test on a timeout, before shared[0] would be read from an empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.f.shared.size() == 1u; }));
    EXPECT_EQ(p.f.shared[0].first, QString("user:zed"));

    p.f.rows["L"]->add(row("L", "Trip"));
    // The clock is not moved here, so emptying the field has to bring the collaborators back
    // without any delay.
    p.view->searchField()->controller().setText(kit::editor::AttributedText());
    EXPECT_NE(p.find("shareSubscribers"), nullptr) << "an empty field shows the collaborators again";
}

// One Return has to lead to both an invitation and a share of the list, followed by a snackbar
// naming the address.
TEST(ShareDocumentPopover, AnAddressWithoutAccountShowsTheVerdictAndInvites) {
    Popover p;
    p.f.verdict = UserInviteCheckResult{QStringLiteral("Invite new@example.com to Quillane"), UserInviteCheckResultCode::ok};
    p.f.invitedId = QStringLiteral("new");
    p.f.serverUsers = {user("new", "New")};
    p.type(QStringLiteral("new@example.com"));
    EXPECT_NE(p.view->searchField()->formField().findChild<zyn::ZynButton*>(), nullptr) << "the field offers Invite";
    auto* message = p.find<QLabel>("shareInviteMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString("Invite new@example.com to Quillane"));
    p.pressInField(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.f.invited == QStringList{"new@example.com"}; }));
    EXPECT_EQ(p.f.shared.size(), 1u);
    ASSERT_FALSE(p.f.snackbars.empty());
    EXPECT_EQ(p.f.snackbars.back().first, QString("Quillane invite sent to new@example.com."));
}

// The field that offers Invite for an address is the field typed into: a Backspace that empties it
// takes Invite back within its own key handling, and the same field goes on taking the keys.
TEST(ShareDocumentPopover, TheSameFieldOffersInviteAndTakesItBackWhileTyping) {
    Popover p;
    p.f.verdict = UserInviteCheckResult{QStringLiteral("Invite new@example.com to Quillane"), UserInviteCheckResultCode::ok};
    p.f.invitedId = QStringLiteral("new");
    p.f.serverUsers = {user("new", "New")};
    // A QPointer turns null when its widget is deleted, so a field that was rebuilt during typing
    // is caught by the null checks below.
    const QPointer<SearchItemField> field = p.view->searchField();
    ASSERT_NE(field, nullptr);
    // No action gives an empty string, so "nothing offered" and "Invite offered" can be compared
    // in the same way.
    const auto offered = [&] { return field->formField().action() ? field->formField().action()->objectName() : QString(); };
    // Two ways to empty the field: select all and Backspace, then Escape alone. Both rounds use
    // the same popover, so the second also shows that Invite can come back after it was withdrawn.
    for (const auto& keys : {std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Backspace, {}}},
                             std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Escape, {}}}}) {
        p.type(QStringLiteral("new@example.com"));
        ASSERT_TRUE(field->invites());
        EXPECT_EQ(offered(), QString("searchInviteButton"));
        ASSERT_NE(p.find("shareInviteMessage"), nullptr);
        // Only keys are sent and the clock stands still, so what follows must already have
        // happened within the key handling.
        for (const auto& [key, modifiers] : keys) p.pressInField(key, modifiers);
        ASSERT_FALSE(field.isNull()) << "the field outlives its own keys";
        EXPECT_EQ(p.view->searchField(), field.data());
        EXPECT_FALSE(field->invites());
        EXPECT_EQ(offered(), QString()) << "Invite slides out";
        EXPECT_EQ(field->controller().text().text(), QString());
        EXPECT_NE(p.find("shareSubscribers"), nullptr) << "an emptied field shows the collaborators";
    }
    // Typed again and invited with Enter: the same field, emptied, nothing of the address left.
    p.type(QStringLiteral("new@example.com"));
    ASSERT_TRUE(field->invites());
    p.pressInField(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.f.invited == QStringList{"new@example.com"}; }));
    ASSERT_FALSE(field.isNull());
    EXPECT_EQ(p.view->searchField(), field.data());
    EXPECT_EQ(field->controller().text().text(), QString());
    // The offer may end a little later than the text is cleared, so it is awaited and not checked
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->invites(); }));
}

TEST(ShareDocumentPopover, CopyLinkConfirmsAtTheButtonsWidthAndASublistDisablesAllButTheLink) {
    Popover p(true);
    p.f.rows["L"]->add(row("L", "Trip", QStringLiteral("abcdefghijklmnopqrstuv==")));
    auto* copy = p.find("shareCopyLinkButton");
    ASSERT_NE(copy, nullptr);
    // Measured before the click, because the badge that replaces the button must take exactly this
    // width.
    const int width = copy->width();
    auto* setting = p.find<zyn::ZynButton>("shareLinkSettingButton");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->props().label, QString("Anyone with this link can edit"));
    QTest::mouseClick(copy, Qt::LeftButton);
    // The token is expected unchanged in the link, with its two equals signs not escaped.
    EXPECT_EQ(p.copied, QStringList{"https://app.example/lists/L?token=abcdefghijklmnopqrstuv=="});
    EXPECT_FALSE(copy->isVisible());
    ASSERT_TRUE(p.find("shareLinkCopied")->isVisible());
    EXPECT_EQ(p.find("shareLinkCopied")->width(), width);
    // 4999 ms and then 1 ms test both sides of the five second limit: the badge must neither leave
    // early nor stay longer.
    p.f.clock.elapse(4999ms);
    EXPECT_FALSE(copy->isVisible());
    p.f.clock.elapse(1ms);
    EXPECT_TRUE(copy->isVisible()) << "five seconds after the copy";

    // Giving L the parent P turns it into a sublist while the popover is open; the row of P
    // supplies the parent list itself.
    p.f.parents["L"]->add(QStringLiteral("P"));
    p.f.rows["P"]->add(row("P", "Holiday"));
    EXPECT_TRUE(p.find("shareParentBanner")->isVisible());
    EXPECT_FALSE(p.find("shareBody")->isEnabled());
    EXPECT_FALSE(p.find("shareSearchHolder")->isEnabled());
    EXPECT_FALSE(setting->isEnabled());
    EXPECT_TRUE(copy->isEnabled()) << "the link can still be copied";
    // The space row has no list data in this test and is disabled on its own account, so its
    // holder is checked to see what the popover did.
    EXPECT_FALSE(p.view->spaceSettings()->parentWidget()->isEnabled()) << "the space row follows the parent too";
    QTest::mouseClick(p.find("shareParentBanner"), Qt::LeftButton);
    EXPECT_EQ(p.pushed, QStringList{"/lists/P"});
}

// Returns an empty string if the title widget is missing, has no width in its size hint or carries
// no label, so an empty result means that no title is shown.
QString spaceTitle(const DocumentSpaceSettings& row) {
    const auto* title = row.findChild<QWidget*>("documentSpaceTitle");
    return title && title->sizeHint().width() > 0 ? title->property("shownLabel").toString() : QString();
}

// One row is taken through several owners in turn. Each step builds on the ids and calls left by
// the one before, so the order of the blocks matters.
TEST(DocumentSpaceSettings, TheRowShowsTheSpaceItsSwitchAndWhetherItMayBeUsed) {
    Popover p;
    DocumentSpaceSettings* row = p.view->spaceSettings();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isEnabled()) << "an empty, disabled row until the list is known";
    EXPECT_TRUE(spaceTitle(*row).isEmpty());
    p.space.userTeams.add({team("t1", "Design"), team("t2", "")});
    // Team tx is known only through a collaborator: its name can be shown, but the user does not
    // belong to it.
    p.space.collaboratorTeams.add({collaboratorTeam("tx", "Partners")});

    p.space.rows["L"]->add(ownedBy("L", "Trip", "me", OwnerType::account));
    EXPECT_TRUE(row->isEnabled());
    EXPECT_EQ(spaceTitle(*row), QString("Personal"));
    EXPECT_EQ(row->teamToggle(), nullptr) << "no switch for a personal list";

    p.space.teamIds.add({"t1"});
    p.space.rows["L"]->add(ownedBy("L", "Trip", "t1", OwnerType::team));
    EXPECT_EQ(spaceTitle(*row), QString("Design"));
    ASSERT_NE(row->teamToggle(), nullptr);
    EXPECT_TRUE(row->teamToggle()->isVisible());
    QTest::mouseClick(row->teamToggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.space.sent == QStringList{"unshare:L:t1"}; })) << "on while shared: the press stops it";
    // The test itself feeds in the empty set of ids after the unshare call. That turns the switch
    // off, so the next press shares again.
    p.space.teamIds.add({});
    QTest::mouseClick(row->teamToggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.space.sent.size() == 2; }));
    EXPECT_EQ(p.space.sent.back(), QString("share:L:t1"));

    p.space.rows["L"]->add(ownedBy("L", "Trip", "tx", OwnerType::team));
    EXPECT_EQ(spaceTitle(*row), QString("Partners")) << "a collaborator's team by its known name";
    EXPECT_FALSE(row->isEnabled()) << "not the user's team: shown, not usable";
    ASSERT_NE(row->teamToggle(), nullptr);
    EXPECT_FALSE(row->teamToggle()->isEnabled());
    p.space.rows["L"]->add(ownedBy("L", "Trip", "ty", OwnerType::team));
    EXPECT_EQ(spaceTitle(*row), QString("Team space")) << "an unknown team";

    p.space.rows["L"]->add(ownedBy("L", "Trip", "t1", OwnerType::team));
    // The caller owns the popover. The list is back with t1 here, and t1 is marked as selected
    // because it owns the list, although teamIds is now empty.
    std::unique_ptr<QWidget> location(row->makeSpacePopover());
    auto* selection = location->findChild<zyn::SelectionPopover*>();
    ASSERT_NE(selection, nullptr);
    QStringList shown;
    for (const auto& item : selection->model().items()) {
        // std::get throws if an item is of another kind, so the popover may hold nothing but value
        // items here. Each becomes id=title, with a star if selected.
        const auto& value = std::get<zyn::PopoverItemValue>(item);
        shown << value.id + u'=' + value.title + (value.isSelected ? QStringLiteral("*") : QString());
    }
    EXPECT_EQ(shown, (QStringList{"personal_space=Personal", "t1=Design*", "t2="})) << "Personal first, then the user's teams";
    const QLabel* heading = location->findChild<QLabel*>();
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QString("Location"));
    // Rows count from zero, so 1 is t1. It is already selected, yet the tap must still send a
    // third call after unshare and share.
    selection->model().tapRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.space.sent.size() == 3; }));
    EXPECT_EQ(p.space.sent.back(), QString("owner:L:t1")) << "the current space again";
}

}  // namespace
}  // namespace quillane::share_testing

namespace quillane {
namespace {

TEST(DocumentSharingIndicator, ShowsTheFirstFiveFacesPresentOnesOpaqueThenTheRestAsACount) {
    std::vector<DocumentCollaborator> people;
    for (int i = 0; i < 7; ++i) {
        UserStub stub;
        stub.userId = QStringLiteral("u%1").arg(i);
        stub.displayName = QStringLiteral("User %1").arg(i);
        // Only u0 and u1 are marked present. Both fall within the five faces shown, hence two
        // opaque ones, and 7 - 5 leaves "+2".
        people.push_back({stub, i < 2});
    }
    DocumentSharingIndicator indicator(people, 5, 22);
    EXPECT_EQ(indicator.shownAvatars(), 5);
    auto avatars = indicator.findChildren<UserAvatar*>();
    // findChildren follows the order of the children, which need not be their order on screen, so
    // they are sorted from left to right.
    std::sort(avatars.begin(), avatars.end(), [](const UserAvatar* a, const UserAvatar* b) { return a->x() < b->x(); });
    ASSERT_EQ(avatars.size(), 5);
    int opaque = 0;
    for (const UserAvatar* avatar : avatars) opaque += avatar->props().opacity == 1.0 ? 1 : 0;
    EXPECT_EQ(opaque, 2) << "the present ones first, fully opaque; the rest at 40 %";
    auto* more = indicator.findChild<QLabel*>("sharingIndicatorMore");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(), QString("+2"));
    EXPECT_EQ(avatars[1]->x() - avatars[0]->x(), 12) << "each face half a slot (22 + 2) after the one before";
    // With steps of 12, the fifth face starts at 4 * 12 = 48 and its full slot of 24 ends at 72,
    // where the count begins.
    EXPECT_EQ(indicator.width(), 72 + more->width()) << "(5 + 1) half slots, then the count";

    DocumentSharingIndicator few(std::vector<DocumentCollaborator>(people.begin(), people.begin() + 2), 5, 22);
    EXPECT_EQ(few.findChild<QLabel*>("sharingIndicatorMore"), nullptr);
}

}  // namespace
}  // namespace quillane
