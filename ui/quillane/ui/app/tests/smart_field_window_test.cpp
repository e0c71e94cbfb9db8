/*
 * Sends key and mouse events to a SmartFieldWindow and checks its text, caret, popovers and the
 * JSON events it reports. Each test builds a Rig, whose sources answer searches from two fixed
 * people and two labels and whose clock stands at 10 May 2024. The sources answer without
 * suspending, so a test can read the popover directly after typing. An open popover takes certain
 * keys before the field does, and several tests check which of the two got the key. Closed
 * popovers are deleted through posted events, which some tests send by hand.
 */
#include "ui/quillane/ui/app/smart_field_window.h"

#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "kit/widgets/overlay_host.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextLayout>

#include <utility>

#include <gtest/gtest.h>

namespace quillane {
namespace {

User user(const char* id, const char* first, const char* last) {
    User u;
    u.id = QString::fromLatin1(id);
    u.firstName = QString::fromLatin1(first);
    u.lastName = QString::fromLatin1(last);
    return u;
}

// A smart field window over fixed people and labels, with every event it reports.
struct Rig {
    // The clock and the two lists stand before the window, so they are destroyed after it and the
    // sources can still write to the lists while it is torn down.
    testing::BerlinClock now{2024, 5, 10};
    std::vector<kit::Json> events;
    std::vector<QString> userQueries;
    std::unique_ptr<SmartFieldWindow> window;

    // The sources capture this, so a Rig must stay where it was built: moving one would leave them
    // pointing at the old object.
    explicit Rig(SmartFieldWindow::Host host, bool dark = false) {
        SmartFieldWindow::Sources sources;
        sources.searchUsers = [this](QString query) -> QCoro::Task<std::vector<User>> {
            userQueries.push_back(query);
            // The query may stand anywhere in the full name, in either case: b finds both people,
            // bo only Bob Builder, zz nobody, and an empty query finds both. The order here is the
            // order of the rows, so Bob comes first.
            std::vector<User> found;
            for (const User& u : {user("bob-id", "Bob", "Builder"), user("bea-id", "Bea", "Baker")})
                if ((u.firstName + u' ' + u.lastName).contains(query.trimmed(), Qt::CaseInsensitive)) found.push_back(u);
            co_return found;
        };
        sources.searchLabels = [](QString query) -> QCoro::Task<std::vector<QString>> {
            // Matched like the people: wor leaves only Work, and brandnew leaves nothing, which is
            // how a test reaches the new-label row.
            std::vector<QString> found;
            for (const QString& label : {QStringLiteral("Work"), QStringLiteral("Home")})
                if (label.contains(query.trimmed(), Qt::CaseInsensitive)) found.push_back(label);
            co_return found;
        };
        sources.report = [this](const kit::Json& event) { events.push_back(event); };
        sources.recognizers = testing::sharedRecognizers();
        window = std::make_unique<SmartFieldWindow>(host, dark, std::move(sources));
        window->show();
        window->field().field().setFocus();
    }
    // The widget that takes the keys sits inside the smart field, hence field() twice.
    QWidget& input() { return window->field().field(); }
    void type(const char* text) { QTest::keyClicks(&input(), QString::fromUtf8(text)); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&input(), key, mods); }
    QString text() { return window->controller().text().text(); }
    // The extent is the end of the selection that moves, so with a range this is where the caret
    // stands and not where the selection began.
    int caret() { return window->controller().selection().extentOffset; }
    // Looks through the events since the Rig was built, so a negative expectation covers the whole
    // test up to that point.
    bool reported(const kit::Json& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// The panel in the window's overlay that holds `popover`, in window coordinates.
QRect panelRect(QWidget* popover) {
    // Climbs until the parent is the overlay host; the widget directly below the host is the whole
    // panel, whose edges are what a test compares. With no host above, the climb ends at the
    // top-level widget.
    QWidget* panel = popover;
    while (panel->parentWidget() && !qobject_cast<kit::OverlayHost*>(panel->parentWidget())) panel = panel->parentWidget();
    return QRect(panel->mapTo(panel->window(), QPoint(0, 0)), panel->size());
}

TEST(SmartFieldWindowTest, PopoversOpenBelowTheFieldsBoxAlignedWithIt) {
    Rig rig(SmartFieldWindow::Host::title);
    // The visible box around the text is the field: the popups must not cover its lower edge.
    QWidget* box = rig.window->field().parentWidget();
    const QRect boxRect(box->mapTo(rig.window.get(), QPoint(0, 0)), box->size());
    rig.type("Plan @b");
    ASSERT_NE(rig.window->tokenPopover().popover(), nullptr);
    const QRect tokens = panelRect(rig.window->tokenPopover().popover());
    // QRect::bottom() is the last pixel row inside the box, so a greater top means the two share
    // no row.
    EXPECT_GT(tokens.top(), boxRect.bottom());
    EXPECT_EQ(tokens.left(), boxRect.left());
    // A press on the box's padding belongs to the field: the search goes on.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
    QApplication::processEvents();
    EXPECT_TRUE(rig.window->tokenPopover().isSearching());
    rig.press(Qt::Key_Escape);
    // Escape left @b in the text, so the field now holds "Plan @b tomorrow", and the due date is
    // offered although a declined token stands before it.
    rig.type(" tomorrow");
    ASSERT_NE(rig.window->dueDatePopover()->popover(), nullptr);
    const QRect due = panelRect(rig.window->dueDatePopover()->popover());
    EXPECT_GT(due.top(), boxRect.bottom());
    EXPECT_EQ(due.left(), boxRect.left());
}

TEST(SmartFieldWindowTest, AMentionInATitleListsPeopleAndEnterAssignsTheFirst) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("Fix @b");
    ASSERT_TRUE(rig.window->tokenPopover().isSearching());
    ASSERT_NE(rig.window->tokenPopover().popover(), nullptr);
    EXPECT_TRUE(rig.window->tokenPopover().popover()->isVisible());
    EXPECT_EQ(rig.window->tokenPopover().items().size(), 2u);
    EXPECT_EQ(rig.window->tokenPopover().selectedIndex(), 0);
    // Each person's row is led by the person's round avatar, 20 across, in the row's leading slot.
    zyn::SelectionRowsView& rows = rig.window->tokenPopover().popover()->rows();
    for (const auto& [row, id] : {std::pair{0, "bob-id"}, std::pair{1, "bea-id"}}) {
        auto* avatar = qobject_cast<UserAvatar*>(rows.leadingViewFor(QString::fromLatin1(id)));
        ASSERT_NE(avatar, nullptr) << id;
        EXPECT_EQ(avatar->props().user.userId, QString::fromLatin1(id));
        EXPECT_EQ(avatar->props().size, 20.0);
        EXPECT_TRUE(avatar->isVisible());
        zyn::PopoverTile* tile = rows.tileFor(row);
        ASSERT_NE(tile, nullptr);
        // The slot is given in the tile's own coordinates, while geometry() is relative to the
        // parent, so the tile's position is added. toAlignedRect gives the smallest whole-pixel
        // rectangle that holds the fractional one.
        EXPECT_EQ(avatar->geometry(), zyn::PopoverTile::leadingRect(tile->height(), 20).translated(tile->pos()).toAlignedRect());
    }
    // Down moves the highlight and wraps; Up wraps back.
    rig.press(Qt::Key_Down);
    EXPECT_EQ(rig.window->tokenPopover().selectedIndex(), 1);
    rig.press(Qt::Key_Down);
    EXPECT_EQ(rig.window->tokenPopover().selectedIndex(), 0);
    rig.press(Qt::Key_Up);
    EXPECT_EQ(rig.window->tokenPopover().selectedIndex(), 1);
    // Moves from 1 back to 0, so that Enter takes Bob.
    rig.press(Qt::Key_Up);
    rig.press(Qt::Key_Return);
    EXPECT_TRUE(rig.reported(kit::Json::object({{"userSubmitted", "bob-id"}})));
    // The token goes together with its @, and the space before it stays. A title only reports the
    // person; the chat host keeps the name in the text.
    EXPECT_EQ(rig.text(), QStringLiteral("Fix "));
    EXPECT_FALSE(rig.window->tokenPopover().isSearching());
    EXPECT_FALSE(rig.reported(kit::Json::object({{"submitted", "Fix "}}))) << "Enter went to the popover, not the field";
}

TEST(SmartFieldWindowTest, LabelsAreChosenWithTabAndANewLabelWithEnter) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("#wor");
    EXPECT_EQ(rig.window->tokenPopover().items().size(), 1u);
    rig.press(Qt::Key_Tab);
    EXPECT_TRUE(rig.reported(kit::Json::object({{"labelSubmitted", "Work"}})));
    // The token was the whole text, so the field is empty and the next one starts at offset 0.
    EXPECT_EQ(rig.text(), QString());

    rig.type("#brandnew");
    EXPECT_TRUE(rig.window->tokenPopover().items().empty());
    // An empty result keeps a label search open, because the typed text can become a new label. A
    // search for people closes in the same case.
    EXPECT_TRUE(rig.window->tokenPopover().isSearching());
    rig.press(Qt::Key_Down);  // no listed row: the new-label row keeps the highlight
    rig.press(Qt::Key_Return);
    // A new label is reported by the same event as a listed one, without its #.
    EXPECT_TRUE(rig.reported(kit::Json::object({{"labelSubmitted", "brandnew"}})));
}

TEST(SmartFieldWindowTest, AnUnknownPersonClosesTheSearchAndTypingOnDoesNotReopenIt) {
    Rig rig(SmartFieldWindow::Host::title);
    // Neither name holds a z, so nobody is found from the first letter on.
    rig.type("@zz");
    EXPECT_FALSE(rig.window->tokenPopover().isSearching());
    rig.type("z");
    EXPECT_FALSE(rig.window->tokenPopover().isSearching());
    EXPECT_EQ(rig.text(), QStringLiteral("@zzz"));
}

TEST(SmartFieldWindowTest, EscapeClosesTheSearchAndKeepsTheText) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("@b");
    rig.press(Qt::Key_Escape);
    EXPECT_FALSE(rig.window->tokenPopover().isSearching());
    EXPECT_EQ(rig.text(), QStringLiteral("@b"));
}

TEST(SmartFieldWindowTest, ADueDateIsOfferedAcceptedWithTabAndNotOfferedAgainOnceDeclined) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("Call mom tomorrow");
    ASSERT_NE(rig.window->dueDatePopover(), nullptr);
    ASSERT_TRUE(rig.window->dueDatePopover()->isShown());
    // The dereference needs an offer: composingDueDate() is empty once an offer has ended. The
    // ASSERT above guards it.
    EXPECT_EQ(rig.window->dueDatePopover()->titleFor(*rig.window->dueDatePlugin()->composingDueDate()), QStringLiteral("Tomorrow"));
    // The one row: the calendar icon in the accent red while selected, the Enter key's chip.
    ASSERT_NE(rig.window->dueDatePopover()->popover(), nullptr);
    zyn::PopoverTile* offer = rig.window->dueDatePopover()->popover()->rows().tileFor(0);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->props().isHighlighted);
    EXPECT_EQ(offer->props().icon, std::optional<zyn::QuillaneIconData>(zyn::QuillaneIcons::calendar));
    EXPECT_EQ(offer->props().iconColor, std::optional<QColor>(QColor::fromRgba(0xFFF84F39)));
    // The chip names Return, though Tab accepts the offer too, as the next key shows.
    EXPECT_EQ(offer->props().trailingShortcut, std::optional<zyn::KeyCombination>(zyn::KeyCombination{Qt::Key_Return}));
    EXPECT_EQ(offer->props().trailing, std::nullopt);
    rig.press(Qt::Key_Tab);
    // Tomorrow is counted from the Rig's clock, 10 May, which gives the 11th. The expected JSON
    // comes from the window's own function, so this checks the date and the event's key, not how a
    // due date is written out.
    const kit::Json due = SmartFieldWindow::dueDateJson(DueDate{TaskDue::date(zyn::LocalDate(2024, 5, 11)), std::nullopt});
    EXPECT_TRUE(rig.reported(kit::Json::object({{"dueDate", due}})));
    EXPECT_EQ(rig.text(), QStringLiteral("Call mom "));
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());

    rig.type("tomorrow");
    ASSERT_TRUE(rig.window->dueDatePopover()->isShown());
    // Backspace declines instead of deleting; a second one deletes.
    rig.press(Qt::Key_Backspace);
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());
    EXPECT_EQ(rig.text(), QStringLiteral("Call mom tomorrow"));
    rig.press(Qt::Key_Backspace);
    EXPECT_EQ(rig.text(), QStringLiteral("Call mom tomorro"));
    // A decline holds for the word as it stood. Deleting its last letter and typing it again makes
    // a new word, which is offered afresh.
    rig.type("w");
    ASSERT_TRUE(rig.window->dueDatePopover()->isShown());
    // Escape declines as well.
    rig.press(Qt::Key_Escape);
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());
    // Typing on after the declined word does not offer it again.
    rig.type(" ");
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());
    rig.type("x");
    // Removes the x again, so the text ends with the untouched declined word and its space.
    // Neither the insertion nor the deletion behind the word may bring the offer back.
    rig.press(Qt::Key_Backspace);
    EXPECT_EQ(rig.text(), QStringLiteral("Call mom tomorrow "));
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());
}

// Enter in the field while a due date is offered accepts it instead of submitting the title;
// an arrow key moves the caret, which ends the offer.
TEST(SmartFieldWindowTest, EnterAcceptsAnOfferedDueDateAndAnArrowEndsTheOffer) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("Call mom tomorrow");
    ASSERT_TRUE(rig.window->dueDatePopover()->isShown());
    rig.press(Qt::Key_Return);
    const kit::Json due = SmartFieldWindow::dueDateJson(DueDate{TaskDue::date(zyn::LocalDate(2024, 5, 11)), std::nullopt});
    EXPECT_TRUE(rig.reported(kit::Json::object({{"dueDate", due}})));
    EXPECT_EQ(rig.text(), QStringLiteral("Call mom "));
    // Looks for the key alone, so a submit with any text at all would fail here.
    for (const kit::Json& event : rig.events) EXPECT_FALSE(event.contains("submitted")) << event.dump();

    rig.type("tomorrow");
    ASSERT_TRUE(rig.window->dueDatePopover()->isShown());
    rig.press(Qt::Key_Left);
    EXPECT_FALSE(rig.window->dueDatePopover()->isShown());
    EXPECT_FALSE(rig.window->dueDatePlugin()->composingDueDate());
    // "Call mom tomorrow" has 17 characters, so one step left from its end is 16.
    EXPECT_EQ(rig.caret(), 16);
    // Closing the popover is not enough: the attribution that marks the word as being composed
    // must leave the text as well.
    for (const kit::editor::AttributionSpan& span : rig.window->controller().text().spans())
        EXPECT_NE(span.attribution->id(), QString::fromLatin1(DueDateComposingAttribution::kId));
    // Enter with nothing offered submits the title.
    rig.press(Qt::Key_Return);
    EXPECT_TRUE(rig.reported(kit::Json::object({{"submitted", "Call mom tomorrow"}})));
}

TEST(SmartFieldWindowTest, TheChatInputKeepsTheChosenPersonAsAStableToken) {
    Rig rig(SmartFieldWindow::Host::chat);
    rig.type("@bo");
    // Grabbed in both themes while the popover is open.
    rig.window->setDark(false);
    EXPECT_FALSE(rig.window->grab().isNull());
    rig.window->setDark(true);
    EXPECT_FALSE(rig.window->grab().isNull());
    QCoreApplication::processEvents();
    rig.press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.text(), QStringLiteral("@Bob Builder "));
    // "@Bob Builder" has 12 characters; the space added after it is the 13th, and the caret lands
    // behind that.
    EXPECT_EQ(rig.caret(), 13);
    EXPECT_TRUE(rig.reported(kit::Json::object({{"userSubmitted", "bob-id"}})));
    // The window changes theme and is grabbed with its popover gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig.window->setDark(true);
    EXPECT_FALSE(rig.window->grab().isNull());
    // Backspace twice: the space, then the whole token.
    rig.press(Qt::Key_Backspace);
    rig.press(Qt::Key_Backspace);
    EXPECT_EQ(rig.text(), QString());
    rig.type("hi");
    // No search is open any more, so Enter reaches the field and submits.
    rig.press(Qt::Key_Return);
    EXPECT_TRUE(rig.reported(kit::Json::object({{"submitted", "hi"}})));
}

TEST(SmartFieldWindowTest, TokensAreDrawnInTheThemesBlue) {
    for (bool dark : {false, true}) {
        Rig rig(SmartFieldWindow::Host::title, dark);
        EXPECT_EQ(rig.window->field().tokenColor(), (dark ? zyn::ColorScheme::dark() : zyn::ColorScheme::light()).blue);
        // The line above follows whatever the scheme says; this one pins the values, so a changed
        // blue in either scheme fails here.
        EXPECT_EQ(rig.window->field().tokenColor().rgba(), dark ? 0xFF2281D9u : 0xFF2590F2u);
        rig.type("a #wo");
        // The composing token's characters carry the token colour; the word before it does not.
        const auto& styler = *rig.window->field().field().props().textStyleBuilder;
        QTextCharFormat token, plain;
        // In "a #wo" the token starts at offset 2, so offset 3 is its w, and offset 0 is the plain
        // a.
        styler(rig.window->controller().text().attributionsAt(3), token);
        styler(rig.window->controller().text().attributionsAt(0), plain);
        EXPECT_EQ(token.foreground().color(), rig.window->field().tokenColor());
        EXPECT_NE(plain.foreground().color(), rig.window->field().tokenColor());
    }
}

TEST(SmartFieldWindowTest, AWindowClosedWithAnOfferAndASearchOpenLeavesCleanly) {
    auto rig = std::make_unique<Rig>(SmartFieldWindow::Host::title);
    rig->type("Call mom tomorrow");
    ASSERT_TRUE(rig->window->dueDatePopover()->isShown());
    // Only the window goes, with its offer still open. The Rig stays, so what the sources captured
    // is valid during the teardown.
    rig->window.reset();
    // No event loop runs in these tests, so widgets released with deleteLater wait until their
    // DeferredDelete events are sent by hand. The test has no expectation after this: a deletion
    // that touches a freed object would show as a crash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Rig other(SmartFieldWindow::Host::title);
    other.type("@b");
    // The same teardown with a token search open instead of a due date.
    other.window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An accessibility bridge asks for every widget's interface; popovers closing after that must
// leave the cache sound.
TEST(SmartFieldWindowTest, PopoversComeAndGoWhileAccessibilityAsksForEveryWidget) {
    // This switch holds for the whole process, so it is set back at the end. An ASSERT in between
    // could return early and leave it on for later tests.
    QAccessible::setActive(true);
    Rig rig(SmartFieldWindow::Host::chat);
    // Qt creates an accessibility interface at the first query and caches it for the object.
    // Asking after each step therefore also caches rows and popovers that are about to be deleted.
    const auto askAll = [&] {
        for (QWidget* w : rig.window->window()->findChildren<QWidget*>()) QAccessible::queryAccessibleInterface(w);
        for (QWidget* w : QApplication::allWidgets()) QAccessible::queryAccessibleInterface(w);
    };
    // Typed letter by letter, so that the interfaces are asked for at each stage of the list: both
    // people for @ and @b, then Bob alone for @bo.
    rig.type("@");
    askAll();
    rig.type("b");
    askAll();
    rig.type("o");
    askAll();
    EXPECT_FALSE(rig.window->grab().isNull());
    rig.window->setDark(true);
    askAll();
    EXPECT_FALSE(rig.window->grab().isNull());
    askAll();
    rig.press(Qt::Key_Return);
    askAll();
    // Deletes the closed popover's widgets while their interfaces are cached; the repaint and the
    // queries below then run against what is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rig.window->setDark(false);
    EXPECT_FALSE(rig.window->grab().isNull());
    askAll();
    EXPECT_EQ(rig.text(), QStringLiteral("@Bob Builder "));
    QAccessible::setActive(false);
}

TEST(SmartFieldWindowTest, ASecondWindowsPopoverClosesCleanlyAfterTheFirstWindowWent) {
    QAccessible::setActive(true);
    const auto askAll = [] {
        for (QWidget* w : QApplication::allWidgets()) QAccessible::queryAccessibleInterface(w);
    };
    {
        // Lives in its own scope, so the first window is gone before the second is built. Inside,
        // a people, a label and a due date popover each open, are asked for their interfaces,
        // close and are deleted.
        Rig title(SmartFieldWindow::Host::title);
        title.type("@bo");
        askAll();
        title.press(Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        title.type("#wo");
        askAll();
        title.press(Qt::Key_Tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        title.type("Call mom tomorrow");
        askAll();
        title.press(Qt::Key_Tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        askAll();
    }
    // Runs the deletions that were posted while the first window was being destroyed, before the
    // chat window exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Rig chat(SmartFieldWindow::Host::chat);
    chat.type("@bo");
    askAll();
    chat.press(Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    askAll();
    EXPECT_EQ(chat.text(), QStringLiteral("@Bob Builder "));
    QAccessible::setActive(false);
}

TEST(SmartFieldWindowTest, TokenKeysThroughTheFieldsChain) {
    // Right Arrow at the end of a composing token ends it; the key still moves nothing further.
    {
        Rig rig(SmartFieldWindow::Host::title);
        rig.type("fix @b");
        ASSERT_TRUE(rig.window->tokenPopover().isSearching());
        // The popover holds Up/Down/Tab/Enter/Escape, not Right.
        rig.press(Qt::Key_Right);
        EXPECT_FALSE(rig.window->controller().activeComposingToken());
        EXPECT_FALSE(rig.window->tokenPopover().isSearching());
        // "fix @b" has 6 characters and the caret already stood at the end, so the key ended the
        // token without moving the caret.
        EXPECT_EQ(rig.caret(), 6);
    }
    // Right and Left jump over a stable token; with Shift the selection grows over it.
    {
        Rig rig(SmartFieldWindow::Host::chat);
        rig.type("@bo");
        rig.press(Qt::Key_Return);
        ASSERT_EQ(rig.text(), QStringLiteral("@Bob Builder "));
        rig.press(Qt::Key_Home);
        EXPECT_EQ(rig.caret(), 0);
        rig.press(Qt::Key_Right);
        // The token covers offsets 0 to 12, so one key passes all of it and stops before the added
        // space.
        EXPECT_EQ(rig.caret(), 12);
        rig.press(Qt::Key_Left);
        EXPECT_EQ(rig.caret(), 0);
        rig.press(Qt::Key_Right, Qt::ShiftModifier);
        // The base stays at 0 and only the extent jumps, so a selection cannot end inside the
        // token here.
        EXPECT_EQ(rig.window->controller().selection(), (kit::editor::TextSelection{0, 12}));
        // Escape with a selection collapses it at its extent.
        rig.press(Qt::Key_Escape);
        EXPECT_EQ(rig.window->controller().selection(), kit::editor::TextSelection::collapsed(12));
    }
}

TEST(SmartFieldWindowTest, APressOutsideThePopoverAndTheFieldCancelsTheSearch) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("@b");
    ASSERT_TRUE(rig.window->tokenPopover().isSearching());
    // A press inside the field keeps it.
    QTest::mouseClick(&rig.input(), Qt::LeftButton, {}, QPoint(rig.input().width() - 4, rig.input().height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.window->tokenPopover().isSearching());
    // Ten pixels in from the bottom right corner, a point that must stay clear of both the field
    // and the popover. If the layout grew over it, the press would count as inside and the search
    // would go on.
    QTest::mouseClick(rig.window.get(), Qt::LeftButton, {}, QPoint(rig.window->width() - 10, rig.window->height() - 10));
    // Posted events are sent before the state is read, so a close that the press merely queued
    // counts too.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(rig.window->tokenPopover().isSearching());
    EXPECT_EQ(rig.text(), QStringLiteral("@b"));
}

TEST(SmartFieldWindowTest, AltNDoesNothingInTheField) {
    Rig rig(SmartFieldWindow::Host::title);
    rig.type("ab");
    // An n let through as typing would make the text "abn".
    rig.press(Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(rig.text(), QStringLiteral("ab"));
}

}  // namespace
}  // namespace quillane
