/*
 * Checks a list's page and the widgets around it by feeding fake data in and reading back what the
 * widgets show. Values added to Fakes reach a DocumentViewModel, which the page or popover under
 * test follows; commands come back through Services callbacks that the tests record in lists. The
 * page has no title field or body until both the list's row and its filtered tasks have been
 * added, so most tests start with those two calls. Timed behaviour runs on the fakes' clock and is
 * stepped by hand, while QTest waits and processEvents serve the Qt event loop.
 */
#include "ui/quillane/ui/document/page/view/document_page.h"

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/document/page/tests/document_fakes.h"
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/quillane/ui/document/page/view/document_more_popover.h"
#include "ui/quillane/ui/document/page/view/document_page_settings.h"
#include "ui/quillane/ui/document/page/view/document_page_meeting_card.h"
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town_task_list_item.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

using namespace quillane::testing;

// The fields are in the order they depend on each other: members are destroyed in reverse, so the
// page goes first, then its model, then the recorded pushes and the fakes that both were built on.
struct PageFixture {
    Fakes fakes;
    std::vector<QString> pushed;
    std::shared_ptr<DocumentViewModel> model;
    std::unique_ptr<DocumentPage> page;

    // Takes the services by value so that a test can add its own hooks, but `push` is overwritten
    // below: a test that needs its own push callback has to build the page itself.
    explicit PageFixture(const QString& id, DocumentPage::Services services = {}) {
        model = std::shared_ptr<DocumentViewModel>(fakes.open(id).release());
        // The callback holds `this`, so a fixture must stay where it was constructed for as long
        // as its page lives.
        services.push = [this](const QString& path) { pushed.push_back(path); };
        page = std::make_unique<DocumentPage>(model, services);
        page->resize(720, 480);
        page->show();
    }
};

// While the list loads: the title's place ("Loading list title" in h1) and three task rows, each
// a checked checkbox and its title's place, under a shimmer that shows after 500 ms; no editor;
// the window's title "Loading list title".
TEST(DocumentPage, TheLoadingCardShowsTheTitlesPlaceAndThreeTaskRowsUnderAShimmer) {
    // Declared before the fixture because the window title callback writes to it by reference,
    // from the page's construction on.
    QStringList windowTitles;
    DocumentPage::Services services;
    services.setWindowTitle = [&](const QString& title) { windowTitles << title; };
    PageFixture f("L", services);
    QWidget* loading = f.page->stateView();
    ASSERT_EQ(loading->objectName(), QString("documentLoading"));
    // value() answers an empty string for an index out of range, so a page that set no title at
    // all fails this check rather than reading at index -1.
    EXPECT_EQ(windowTitles.value(windowTitles.size() - 1), QString("Loading list title"));
    const auto rows = loading->findChildren<zyn::GhostTownTaskListItem*>();
    // The rows are indexed below, which is why a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 3);
    const QStringList tasks = {"Buy christmas gifts for the family", "Check in for the flight", "Pack suitcase for the trip"};
    // The expected sizes are measured with the page's own theme, in the style a task's title has,
    // so they follow the font in use and need no fixed pixel numbers.
    const kit::TextStyle single = zyn::QuillaneTheme::of(f.page.get()).textTheme().textSingle;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each text's place is as wide as its task's title would be.
        EXPECT_EQ(rows[i]->text()->size(), zyn::ghostTownText(tasks[i], single, loading)->size());
        // Row positions are compared with the row before, so the check for the first row is left
        // out. Strictly greater also rules out rows lying on top of each other.
        if (i > 0) {
            EXPECT_GT(rows[i]->y(), rows[i - 1]->y());
        }
    }
    // The title's place: as large as the h1 text, above the rows.
    const QSize title = zyn::ghostTownText("Loading list title", zyn::QuillaneTheme::of(f.page.get()).textTheme().h1, loading)->size();
    const auto boxes = loading->findChildren<zyn::GhostTownBox*>();
    // The title's box is picked out by its size alone: the one that measures exactly what "Loading
    // list title" takes in h1.
    const auto titleBox = std::find_if(boxes.begin(), boxes.end(), [&](zyn::GhostTownBox* box) { return box->size() == title; });
    ASSERT_NE(titleBox, boxes.end());
    // Box and row can have different parents, so both positions are mapped to the loading view
    // before they are compared: the title's bottom edge has to lie above the first row's top.
    EXPECT_LT((*titleBox)->mapTo(loading, QPoint(0, 0)).y() + title.height(), rows[0]->mapTo(loading, QPoint(0, 0)).y());
    EXPECT_EQ(loading->findChild<kit::editor::AttributedTextField*>(), nullptr) << "no title field";
    auto* town = loading->findChild<zyn::GhostTown*>();
    ASSERT_NE(town, nullptr);
    EXPECT_FALSE(town->isShown());
    // Moves the fake clock by the whole delay without any real waiting. The shimmer is hidden at 0
    // ms and has to show once exactly 500 ms have gone by.
    f.fakes.clock.elapse(std::chrono::milliseconds(500));
    EXPECT_TRUE(town->isShown());
}

// Walks one page through its states in turn: loading, not found, content, space disabled. Each
// step changes only the fake data, so the same page has to swap its state view by itself.
TEST(DocumentPage, ShowsEachStateAndTheListOnceItsTasksAreIn) {
    PageFixture f("L");
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentLoading"));
    // A null row stands for a list that does not exist. Together with loading set to false it
    // gives "not found" rather than the loading card.
    f.fakes.rows["L"]->add(std::nullopt);
    f.fakes.loading.add(false);
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentNotFound"));
    // Not found is no dead end: when the row turns up after all, with its filtered tasks (here
    // none), the page goes on to the content.
    f.fakes.rows["L"]->add(row("L", "Trip"));
    f.fakes.filtered.add({});
    // Asserted, since the title field read next belongs to the content.
    ASSERT_EQ(f.page->stateView()->objectName(), QString("documentContent"));
    EXPECT_EQ(f.page->titleField()->controller().text().text(), QString("Trip"));
    auto* hint = f.page->findChild<QLabel*>("documentPrivateHint");
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    f.fakes.subscribers.add({"bob"});
    EXPECT_FALSE(hint->isVisible()) << "a shared list is not private";
    // Disabling the personal space takes the content away although row and tasks are still there,
    // so this state wins over the content.
    f.fakes.disabled.add({DocumentViewModel::personalSpaceId});
    EXPECT_EQ(f.page->stateView()->objectName(), QString("documentSpaceDisabled"));
    auto* hidden = f.page->findChild<ErrorIndicator*>("documentSpaceDisabledIndicator");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->title(), QString("This list is hidden"));
    EXPECT_EQ(hidden->description(), QString("Toggle Personal on to see list content"));
}

// Two edits without any time between them have to give one send with the last text: "T" is
// followed by "Trip" before the delay is over, so "T" by itself is not sent.
TEST(DocumentPage, TypingTheTitleSendsItOnceAfterTheDelay) {
    PageFixture f("L");
    f.fakes.rows["L"]->add(row("L", ""));
    f.fakes.filtered.add({});
    auto& controller = f.page->titleField()->controller();
    controller.setText(kit::editor::AttributedText(QStringLiteral("T")));
    controller.setText(kit::editor::AttributedText(QStringLiteral("Trip")));
    EXPECT_TRUE(f.fakes.titles.empty());
    // The fake clock passes the delay in one step. Before it nothing may have been sent, after it
    // exactly one pair of list id and title.
    f.fakes.clock.elapse(std::chrono::milliseconds(400));
    ASSERT_EQ(f.fakes.titles.size(), 1u);
    EXPECT_EQ(f.fakes.titles[0], std::make_pair(QString("L"), QString("Trip")));
}

// A list without a title takes the keyboard in its title field once; a titled list does not.
TEST(DocumentPage, AnUntitledListTakesTheKeyboardInItsTitleOnce) {
    // One fresh page for each title, since taking the keyboard happens once in a page's life and a
    // shared page would have used it up.
    for (const char* title : {"", "Trip"}) {
        SCOPED_TRACE(title);
        PageFixture f("L");
        f.page->activateWindow();
        // A widget has the application's focus only inside the active window, so without this wait
        // every hasFocus() below could be false for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.page.get()));
        f.fakes.rows["L"]->add(row("L", QString::fromUtf8(title)));
        f.fakes.filtered.add({});
        ASSERT_NE(f.page->titleField(), nullptr);
        // The first character is the terminator only for the empty title, so focus is expected for
        // "" and not for "Trip".
        EXPECT_EQ(f.page->titleField()->hasFocus(), *title == '\0');
        // Takes the keyboard away from the title, then sends the same row again. An untitled list
        // still looks untitled at that point, so only the page remembering that it already took
        // the keyboard keeps the title from grabbing it back.
        f.page->setFocus();
        f.fakes.rows["L"]->add(row("L", QString::fromUtf8(title)));
        EXPECT_FALSE(f.page->titleField()->hasFocus()) << "not taken again";
    }
}

// A new theme makes the page's views again: the title keeps the keyboard, its text and its
// selection; an untitled list's title whose keyboard went elsewhere does not take it back.
TEST(DocumentPage, ANewThemeKeepsTheTitlesKeyboardAndSelection) {
    // `titleFocused` both steers the setup and is the expected result: wherever the keyboard was
    // before the theme changed, it has to be afterwards.
    struct Case {
        const char* name;
        const char* title;
        bool titleFocused;
    };
    const Case cases[] = {
        {"titled, typing in the title", "Trip", true},
        {"untitled, typing in the title", "", true},
        {"untitled, keyboard elsewhere", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
        // Declared after the fakes and the model, so the host, and the page it owns, are destroyed
        // while both still exist.
        QWidget host;
        zyn::QuillaneTheme::provide(&host, zyn::QuillaneThemeData());
        auto* column = new QVBoxLayout(&host);
        // A second widget that can hold the keyboard, so that "elsewhere" is a real focus owner
        // whose focus can be checked as well.
        auto* elsewhere = new QLineEdit(&host);
        column->addWidget(elsewhere);
        auto* page = new DocumentPage(model, {}, &host);
        column->addWidget(page);
        host.resize(720, 480);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        fakes.rows["L"]->add(row("L", QString::fromUtf8(c.title)));
        fakes.filtered.add({});
        ASSERT_NE(page->titleField(), nullptr);
        if (c.titleFocused) {
            page->titleField()->setFocus();
            QTest::keyClicks(page->titleField(), QStringLiteral("Day"));
            // A selection from 1 to 3 has two different ends, so losing it and keeping only a
            // caret would be noticed.
            page->titleField()->controller().setSelection({1, 3});
        } else {
            elsewhere->setFocus();
        }
        // The text is read back instead of spelled out, because what typing "Day" into "Trip"
        // gives depends on where the field puts its caret.
        const QString typed = page->titleField()->controller().text().text();
        // The pointer turns null when the title field is destroyed, which lets the test tell a
        // field made again from one that was kept.
        const QPointer<QWidget> before(page->titleField());

        // Providing a theme on the host rebuilds the page's views during this call: no events are
        // processed before the checks that follow. A rebuild put off to the event loop would fail
        // them.
        zyn::QuillaneTheme::provide(&host, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        ASSERT_NE(page->titleField(), nullptr);
        ASSERT_TRUE(before.isNull()) << "the title made again";
        EXPECT_EQ(page->titleField()->controller().text().text(), typed);
        // In the third case the title is still empty, the very condition that makes a new page
        // take the keyboard, and yet the rebuilt field has to leave it where it is.
        EXPECT_EQ(page->titleField()->hasFocus(), c.titleFocused);
        EXPECT_EQ(elsewhere->hasFocus(), !c.titleFocused);
        if (c.titleFocused) {
            const auto selection = page->titleField()->controller().selection();
            EXPECT_EQ(std::pair(selection.baseOffset, selection.extentOffset), std::pair(1, 3));
            // Typing goes on in the new title.
            QTest::keyClicks(page->titleField(), QStringLiteral("s"));
            // The typed letter replaces the selected range. For the untitled case the text is
            // "Day" with 1 to 3 selected: left(1) is "D", mid(3) is empty, so the result is "Ds".
            EXPECT_EQ(page->titleField()->controller().text().text(), typed.left(1) + QStringLiteral("s") + typed.mid(3));
        }
    }
}

// A team's list shows the team's avatar; the "/ " after it only leads to parent titles.
TEST(DocumentPage, TheTeamsSlashShowsOnlyBeforeParentTitles) {
    // Needs no page or model: the crumbs are given a team and ancestors directly. The separator
    // takes both, so each is tried without the other.
    AncestorBreadcrumbs crumbs;
    crumbs.resize(300, 20);
    crumbs.setTeam(QStringLiteral("Team T"));
    EXPECT_FALSE(crumbs.showsLeadingSeparator()) << "no parents";
    crumbs.setAncestors({DocumentAncestor{"P", "Work", std::nullopt}});
    EXPECT_TRUE(crumbs.showsLeadingSeparator());
    // The parent set above is still there, so it is the missing team alone that removes the
    // separator.
    crumbs.setTeam(std::nullopt);
    EXPECT_FALSE(crumbs.showsLeadingSeparator()) << "a personal list";
}

TEST(DocumentPage, ABreadcrumbOpensItsList) {
    PageFixture f("C");
    f.fakes.rows["C"]->add(row("C"));
    f.fakes.filtered.add({});
    // The tree is R, then P, then C, and the open list is C. Its breadcrumbs are its ancestors
    // from the root down, R and P, without C itself.
    DocumentViewModel::Forest forest;
    forest.addNode("R");
    forest.addChild("R", "P");
    forest.addChild("P", "C");
    f.fakes.forest.add(forest);
    // The fake keeps rows by the ids joined with commas, so the key has to name the ancestors in
    // the order they are asked for, root first.
    f.fakes.rowsByIds["R,P"]->add({row("R", "Home"), row("P", "Work")});
    AncestorBreadcrumbs* crumbs = f.page->breadcrumbs();
    ASSERT_TRUE(crumbs);
    // The second crumb is indexed next, so both have to be drawn: a crumb left out for lack of
    // room would end the test here.
    ASSERT_EQ(crumbs->lastLayout().drawn.size(), 2u);
    const auto& work = crumbs->lastLayout().drawn[1];
    // The middle of the crumb as it was last laid out, worked out from its x and width so that it
    // does not depend on the font.
    const QPoint at(static_cast<int>(work.x + work.width / 2), crumbs->height() / 2);
    QTest::mouseMove(crumbs, at);
    // The move is also sent straight to the widget, without buttons, so the hover is up to date
    // before the next line whatever mouseMove delivers by itself.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), crumbs->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(crumbs, &move);
    EXPECT_EQ(crumbs->hoveredIndex(), 1);
    // A release without a press before it is enough to open the crumb's list. The list of pushes
    // is compared as a whole, so opening it twice would fail too.
    QTest::mouseRelease(crumbs, Qt::LeftButton, {}, at);
    EXPECT_EQ(f.pushed, std::vector<QString>{"/lists/P"});
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

using namespace quillane::testing;

// Opens the More popover for list "L" without a page. Navigation and dialogs are only recorded,
// with `pushed` and `replaced` kept apart so that a test notices when a command uses the wrong
// one.
struct MoreFixture {
    Fakes fakes;
    std::shared_ptr<DocumentViewModel> model;
    QStringList pushed, replaced, confirmations;
    // The confirm action of the latest dialog, held back so a test can first check that nothing
    // has happened yet and then confirm by calling it. The next dialog overwrites it; calling it
    // does not clear it.
    std::function<void()> pendingConfirm;

    MoreFixture() {
        model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
        // "t1" is the one team the user is in. A list owned by any other team id counts as a team
        // the user does not belong to.
        fakes.teams.add({team("t1", "Design")});
        fakes.filtered.add({});
    }
    // Makes a new popover for each call, whose rows reflect the model at that moment. In
    // `f.open()->tap(...)` the popover is a temporary that is destroyed at the end of the
    // statement, so a command that runs later must not need it.
    std::unique_ptr<DocumentMorePopover> open() {
        DocumentMorePopover::Services services;
        services.push = [this](const QString& path) { pushed << path; };
        services.replace = [this](const QString& path) { replaced << path; };
        // Records the dialog with the list's title and keeps its confirm action instead of running
        // it, as if the dialog were still open.
        services.confirmDelete = [this](QWidget*, const QString& title, std::function<void()> onConfirm) {
            confirmations << QStringLiteral("delete:") + title;
            pendingConfirm = std::move(onConfirm);
        };
        services.confirmMarkAllIncomplete = [this](QWidget*, std::function<void()> onConfirm) {
            confirmations << QStringLiteral("incomplete");
            pendingConfirm = std::move(onConfirm);
        };
        return std::make_unique<DocumentMorePopover>(model, std::move(services), &context);
    }
    static TeamModel team(const QString& id, const QString& name) {
        TeamModel t;
        t.id = id;
        t.name = name;
        return t;
    }
    QWidget context;
};

// The first four rows are the same for every list; the cases spell out only what follows them. A
// "-" stands for a divider.
TEST(DocumentMorePopover, TheRowsFollowTheListsAuthorParentAndTeam) {
    struct Case {
        const char* name;
        QString author, ownerId;
        OwnerType ownerType;
        bool sublist;
        QStringList tail;  // after print, hide, mark all incomplete and the divider
    };
    // Being someone else's list is not enough to offer leaving: bob's top-level list and the list
    // of team t9 get "Leave shared list", but bob's list inside another list gets "Delete list". A
    // link to the parent or the user's team comes first, with its own divider.
    const Case cases[] = {
        {"own top-level list", "me", "me", OwnerType::account, false, {"Delete list"}},
        {"someone else's top-level list", "bob", "bob", OwnerType::account, false, {"Leave shared list"}},
        {"someone else's sublist", "bob", "bob", OwnerType::account, true, {"In Holiday", "-", "Delete list"}},
        {"a list of the user's team", "me", "t1", OwnerType::team, false, {"Go to Design", "-", "Delete list"}},
        {"a list of a team the user is not in", "bob", "t9", OwnerType::team, false, {"Leave shared list"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoreFixture f;
        Document list = row("L");
        list.authorId = c.author;
        list.ownerId = c.ownerId;
        list.ownerType = c.ownerType;
        f.fakes.rows["L"]->add(list);
        // The parent comes in two parts: its id under the child's key, then its own row, from
        // which the "In Holiday" label takes the title.
        if (c.sublist) {
            f.fakes.parents["L"]->add(QStringLiteral("P"));
            f.fakes.rows["P"]->add(row("P", "Holiday"));
        }
        const auto popover = f.open();
        EXPECT_EQ(popover->rowTitles(), (QStringList{"Print list", "Hide completed tasks", "Mark all incomplete", "-"} + c.tail));
    }
}

TEST(DocumentMorePopover, EachRowRunsItsCommandAfterClosingAndDeletingAsksFirst) {
    MoreFixture f;
    f.fakes.rows["L"]->add(row("L", "Trip"));
    // The effect on the model is checked right after the tap, with no wait. The commands further
    // down get time in the event loop, since they may only run once the popover has gone.
    f.open()->tap("Hide completed tasks");
    EXPECT_FALSE(f.model->completedTasksAreShown());
    EXPECT_TRUE(f.open()->rowTitles().contains("Show completed tasks")) << "the label is read when the popover opens";

    f.open()->tap("Print list");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.fakes.printed.size() == 1u; }));

    f.open()->tap("Mark all incomplete");
    // The whole list is compared, so this also proves that the two commands before it asked
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.confirmations == QStringList{"incomplete"}; }));
    // Asking and doing are separate steps: the dialog has been asked for, but the fake has
    // received no request until the held back action is called.
    EXPECT_TRUE(f.fakes.incomplete.empty()) << "not before the dialog is confirmed";
    f.pendingConfirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.fakes.incomplete.size() == 1u; }));

    f.open()->tap("Delete list");
    // Two, because the question about marking all incomplete is still in the list; the new one is
    // at its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.confirmations.size() == 2; }));
    EXPECT_EQ(f.confirmations.back(), QString("delete:Trip"));
    EXPECT_TRUE(f.fakes.deleted.empty());
    f.pendingConfirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.fakes.deleted.size() == 1u; }));
    EXPECT_EQ(f.replaced, QStringList{"/inbox"}) << "a top-level list goes back to Inbox";
}

// The first half has its own scope, so the fixture of the list that was left is gone before the
// second one is set up.
TEST(DocumentMorePopover, LeavingEndsOnInboxAndASublistGoesBackToItsParent) {
    {
        MoreFixture f;
        Document list = row("L");
        list.authorId = QStringLiteral("bob");
        f.fakes.rows["L"]->add(list);
        f.open()->tap("Leave shared list");
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.replaced == QStringList{"/inbox"}; }));
        EXPECT_EQ(f.fakes.left, std::vector<QString>{"L"});
        // Leaving runs straight away, unlike deleting, which waits for its confirm action.
        EXPECT_TRUE(f.confirmations.isEmpty()) << "leaving asks nothing";
    }
    // A list with both a team the user is in and a parent, so that the way back has two
    // candidates: the test shows that the parent wins.
    MoreFixture f;
    Document list = row("L");
    list.ownerId = QStringLiteral("t1");
    list.ownerType = OwnerType::team;
    f.fakes.rows["L"]->add(list);
    f.fakes.parents["L"]->add(QStringLiteral("P"));
    f.fakes.rows["P"]->add(row("P", "Holiday"));
    f.open()->tap("In Holiday");
    // Going to the parent is a push, while leaving a deleted list is a replace, so the two routes
    // are expected in different lists although both are "/lists/P".
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.pushed == QStringList{"/lists/P"}; }));
    f.open()->tap("Delete list");
    // The fixture is new and this is its first dialog, so the action being set means that the
    // question has been asked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(f.pendingConfirm); }));
    f.pendingConfirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.replaced == QStringList{"/lists/P"}; })) << f.replaced.join(',').toStdString();
    // mid(4) skips the three common rows and their divider. The fake still holds the row after the
    // deletion was requested, which is why the popover can be opened again here.
    EXPECT_EQ(f.open()->rowTitles().mid(4), (QStringList{"Go to Design", "-", "In Holiday", "-", "Delete list"}))
        << "a team's sublist leads to both";
}

TEST(DocumentMorePopover, ArrowsMoveBetweenTheRowsAndEnterRunsTheFocusedOne) {
    MoreFixture f;
    f.fakes.rows["L"]->add(row("L", "Trip"));
    const auto popover = f.open();
    popover->show();
    // Makes the popover the active window, without which the application has no focus widget and
    // the key presses below would have nowhere to go.
    QApplication::setActiveWindow(popover.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == popover.get(); })) << "no row has the keys at first";
    QTest::keyClick(popover.get(), Qt::Key_Down);
    // Each key goes to whichever widget has the focus at that moment, since the focus moves from
    // the popover to a row and then from row to row. Two presses down from no row reach the
    // second, "Hide completed tasks".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString("documentMoreTile:Hide completed tasks"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    // From the second row, one press up gives "Print list" and another wraps to "Delete list". The
    // divider in front of that row does not take the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString("documentMoreTile:Delete list")) << "up from the first row wraps to the last";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.confirmations == QStringList{"delete:Trip"}; }));
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The row of chips is the four defaults with room for one custom emoji in front. Choosing another
// custom one replaces it; choosing a default only moves the selection.
TEST(EmojiSelector, ShowsOneCustomEmojiFirstThenTheDefaults) {
    const QStringList defaults{"🚀", "📝", "🎉", "🛒"};
    struct Case {
        const char* name;
        std::optional<QString> initial;
        QStringList picks;  // chosen in turn
        QStringList shown;
        std::optional<QString> selected;
    };
    // With "🐙" to start with, choosing "🦄" and then "🐝" leaves "🐝" and the defaults, five chips in
    // all. Choosing "🎉" instead keeps "🐙" in front, as "🎉" already has its place among the
    // defaults.
    const Case cases[] = {
        {"no emoji yet", std::nullopt, {}, defaults, std::nullopt},
        {"a default emoji", "🚀", {}, defaults, "🚀"},
        {"a custom emoji", "🐙", {}, QStringList{"🐙"} + defaults, "🐙"},
        {"another custom emoji replaces it", "🐙", {"🦄"}, QStringList{"🦄"} + defaults, "🦄"},
        {"a default chosen keeps the list's own in front", "🐙", {"🎉"}, QStringList{"🐙"} + defaults, "🎉"},
        {"at most one custom emoji", "🐙", {"🦄", "🐝"}, QStringList{"🐝"} + defaults, "🐝"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList sent;
        EmojiSelector selector({.initialEmoji = c.initial, .onEmojiSelected = [&](const QString& e) { sent << e; }, .openPicker = {}});
        for (const QString& pick : c.picks) selector.select(pick);
        EXPECT_EQ(selector.shownEmoji(), c.shown);
        EXPECT_EQ(selector.selectedEmoji(), c.selected);
        // The emoji the selector starts with is not sent: in the cases without picks the list has
        // to stay empty.
        EXPECT_EQ(sent, c.picks) << "each choice is sent";
        for (const QString& emoji : c.shown) {
            auto* chip = selector.findChild<EmojiChip*>(QStringLiteral("emojiChip:") + emoji);
            ASSERT_NE(chip, nullptr) << emoji.toStdString();
            // Compares a string with an optional: when nothing is selected no emoji equals it, so
            // every chip is expected to be unselected.
            EXPECT_EQ(chip->isSelected(), emoji == c.selected);
        }
    }
}

TEST(EmojiSelector, TheAddButtonOpensThePickerWhosePickIsChosen) {
    QStringList sent;
    std::function<void(const QString&)> picked;
    QWidget* openedAt = nullptr;
    // The selector gets its picker from outside: the hook is handed the widget to open at and a
    // callback for the result. The test keeps both and later calls the callback the way a picker
    // would.
    EmojiSelector selector({.initialEmoji = std::nullopt,
                            .onEmojiSelected = [&](const QString& e) { sent << e; },
                            .openPicker = [&](QWidget* opener, std::function<void(const QString&)> onPicked) {
                                openedAt = opener;
                                picked = std::move(onPicked);
                            }});
    // The chips wrap, so the height depends on the width; taking it from the selector gives the
    // add button a place where the click below can hit it.
    selector.resize(240, selector.heightForWidth(240));
    selector.show();
    QTest::mouseClick(selector.addButton(), Qt::LeftButton, {}, selector.addButton()->rect().center());
    ASSERT_TRUE(picked);
    EXPECT_EQ(openedAt, selector.addButton());
    // A pick from the picker goes the same way as a chosen chip: it is sent, and as a custom emoji
    // it takes the front place.
    picked(QStringLiteral("🦊"));
    EXPECT_EQ(sent, QStringList{"🦊"});
    EXPECT_EQ(selector.shownEmoji().first(), QString("🦊"));
    // Fewer chips fit in a row at 100 than at 400, so the narrower selector has to ask for more
    // height.
    EXPECT_GT(selector.heightForWidth(100), selector.heightForWidth(400)) << "the chips wrap";
    auto* chip = selector.findChild<EmojiChip*>(QStringLiteral("emojiChip:🎉"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(sent, (QStringList{"🦊", "🎉"})) << "a tap on a chip chooses it";
}

TEST(DocumentPageSettings, TheImageSearchTakesThePanelAndGivesItBack) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    // Owned by the window, which also provides the theme. The emoji given here is a custom one, so
    // it should be the first chip.
    auto* settings = new DocumentPageSettings(QStringLiteral("L"), {.emoji = QStringLiteral("🐙")}, &window);
    window.resize(360, 600);
    settings->resize(360, 600);
    window.show();
    EXPECT_EQ(settings->title(), QString("Customize list"));
    ASSERT_NE(settings->emojiSelector(), nullptr);
    EXPECT_EQ(settings->emojiSelector()->shownEmoji().first(), QString("🐙"));
    auto* heading = settings->findChild<QLabel*>("documentPageSettingsTitle");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QString("Customize list"));
    EXPECT_NE(settings->findChild<QWidget*>("documentCoverImageSelector"), nullptr);
    settings->toggleImageSearch();
    EXPECT_TRUE(settings->showsImageSearch());
    // Looked up again, because the panel's content changes with the toggle and the label found
    // before may have gone with it.
    heading = settings->findChild<QLabel*>("documentPageSettingsTitle");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QString("Search Unsplash"));
    // The selector is gone while the search shows, not just hidden, so callers have to expect null
    // from this accessor.
    EXPECT_EQ(settings->emojiSelector(), nullptr);
    settings->toggleImageSearch();
    EXPECT_EQ(settings->title(), QString("Customize list"));
}

TEST(DocumentPageSettings, TheCoverOffersThePhotoSearchWhileTheHomeIsConnected) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    bool online = false;
    std::function<void()> changed;
    int unlistened = 0;
    DocumentPageSettings::Services services;
    services.isOnline = [&] { return online; };
    // The listener contract: the settings hand over a callback and get back a function that stops
    // the listening. The callback carries no value, so the settings have to ask isOnline again
    // each time it is called.
    services.listenOnline = [&](std::function<void()> onChange) -> std::function<void()> {
        changed = std::move(onChange);
        return [&] { ++unlistened; };
    };
    auto* settings = new DocumentPageSettings(QStringLiteral("L"), std::move(services), &window);
    window.resize(360, 600);
    settings->resize(360, 600);
    window.show();
    ASSERT_TRUE(changed);
    ASSERT_NE(settings->coverSelector(), nullptr);
    EXPECT_FALSE(settings->coverSelector()->offersImageSearch()) << "offline: no photo search";
    // The value has to change before the callback runs, since the callback makes the settings read
    // it.
    online = true;
    changed();
    EXPECT_TRUE(settings->coverSelector()->offersImageSearch()) << "the connection came";
    settings->toggleImageSearch();
    EXPECT_EQ(settings->coverSelector(), nullptr);
    // The cover selector was dropped for the search and is made again here, without any change
    // being announced, so it has to take the connection's state when it is built.
    settings->toggleImageSearch();
    ASSERT_NE(settings->coverSelector(), nullptr);
    EXPECT_TRUE(settings->coverSelector()->offersImageSearch()) << "back from the search, still connected";
    online = false;
    changed();
    EXPECT_FALSE(settings->coverSelector()->offersImageSearch()) << "the connection went";
    // Deleted by hand so that the count can be checked. It also keeps the stop function from
    // running when the window is destroyed, which is after the counter it writes to has gone, as
    // the window was declared first.
    delete settings;
    EXPECT_EQ(unlistened, 1) << "the settings stop listening as they go";
}

// Only isOnline is given. With no change ever announced, the offer has to come from reading the
// state at the start, and the settings have to manage without a listener.
TEST(DocumentPageSettings, ConnectedWhenOpenedTheCoverOffersThePhotoSearchAtOnce) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    DocumentPageSettings::Services services;
    services.isOnline = [] { return true; };
    auto* settings = new DocumentPageSettings(QStringLiteral("L"), std::move(services), &window);
    window.show();
    ASSERT_NE(settings->coverSelector(), nullptr);
    EXPECT_TRUE(settings->coverSelector()->offersImageSearch());
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

TEST(DocumentPage, TheShareButtonKeepsItsEmphasisWhileItsPopoverIsOpen) {
    using namespace quillane::testing;
    Fakes fakes;
    PopoverTestWindow w{QSize(900, 600)};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
    DocumentPage::Services services;
    // The content is made without a parent; once the popover is open it is found below the test
    // window, so the popover has taken it in.
    services.makeSharePopover = [] {
        auto* content = new QWidget;
        content->setObjectName("shareContent");
        content->setFixedSize(478, 120);
        return content;
    };
    auto* page = new DocumentPage(model, services, w.opener->parentWidget());
    page->setGeometry(0, 60, 900, 540);
    page->show();
    fakes.rows["L"]->add(row("L", "Trip"));
    fakes.filtered.add({});
    auto* share = page->findChild<zyn::ZynButton*>("documentShareButton");
    ASSERT_NE(share, nullptr);
    // Lets running transitions finish, so that the colour read next is the button's real resting
    // colour and not one halfway.
    PopoverTestWindow::settle(fakes.clock);
    const QColor rest = share->shownBackground();
    QTest::mouseClick(share, Qt::LeftButton, {}, share->rect().center());
    PopoverTestWindow::settle(fakes.clock);
    ASSERT_NE(w.visible<QWidget>(), nullptr);
    ASSERT_NE(w.window.findChild<QWidget*>("shareContent"), nullptr);
    // The pointer leaves the button: the popover being open keeps it emphasised.
    QEvent leave(QEvent::Leave);
    // The click left the pointer over the button, and hovering alone would emphasise it. Sending
    // the leave by hand removes that cause.
    QApplication::sendEvent(share, &leave);
    PopoverTestWindow::settle(fakes.clock);
    // With the hover gone for certain, a background other than the resting one can only come from
    // the open popover.
    ASSERT_FALSE(share->state().hovered);
    EXPECT_NE(share->shownBackground(), rest) << "emphasised while the popover is open";
    // The popover is closed through its content widget, and the colours need time to fade back
    // before they are compared.
    zyn::closePopover(w.window.findChild<QWidget*>("shareContent"));
    PopoverTestWindow::settle(fakes.clock);
    EXPECT_EQ(share->shownBackground(), rest) << "back to its resting colours once it closed";
    delete page;
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// At rest the card's button shows the content icon, while hovered an arrow. Enter and leave events
// are sent by hand, so the result does not depend on where the real pointer is.
TEST(DocumentPageMeetingCard, OpensTheTranscriptByTapButtonOrKeyAndPointsOnWhileHovered) {
    QWidget window;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    QStringList opened;
    const MeetingStub meeting{"m1", "L", QDateTime(QDate(2031, 3, 4), QTime(10, 0)), std::chrono::seconds(42 * 60 + 10)};
    auto* card = new DocumentPageMeetingCard(meeting, [&](const QString& id) { opened << id; }, &window);
    card->setGeometry(10, 10, 400, DocumentPageMeetingCard::kHeight);
    window.resize(420, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Wherever the pointer started, it is away from the card now.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(card, &away);
    EXPECT_FALSE(card->isEmphasised());
    EXPECT_EQ(card->openButton()->props().icon, std::optional<zyn::QuillaneIconData>(zyn::QuillaneIcons::content));
    EXPECT_EQ(card->openButton()->props().tooltip, std::optional<QString>("Open meeting transcript"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isEmphasised());
    EXPECT_EQ(card->openButton()->props().icon, std::optional<zyn::QuillaneIconData>(zyn::QuillaneIcons::arrow_right)) << "points on while hovered";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_EQ(card->openButton()->props().icon, std::optional<zyn::QuillaneIconData>(zyn::QuillaneIcons::content));

    // A point near the left end, on the card itself and away from its button. The button is
    // clicked separately next.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(60, card->height() / 2));
    QTest::mouseClick(card->openButton(), Qt::LeftButton, {}, card->openButton()->rect().center());
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    QTest::keyClick(card, Qt::Key_Space);
    // Exactly four openings for four actions: a click on the button that also counted as a click
    // on the card would give a fifth.
    EXPECT_EQ(opened, (QStringList{"m1", "m1", "m1", "m1"})) << "the card, its button, Enter and Space";

    // For looking at: QUILLANE_GRAB_DIR gets the card at rest and hovered, light and dark.
    if (const QByteArray dir = qgetenv("QUILLANE_GRAB_DIR"); !dir.isEmpty()) {
        // Runs only when the variable names a folder and checks nothing. Each theme gives two
        // pictures, first hovered, then at rest.
        for (const bool dark : {false, true}) {
            const auto data = dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData();
            zyn::QuillaneTheme::provide(&window, data);
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, data.colorScheme().background);
            // The window is a plain widget that does not paint the theme's background itself, so
            // the colour goes in through its palette.
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            // The key presses above left the card focused, which could show in the pictures.
            card->clearFocus();
            QEvent in(QEvent::Enter);
            QApplication::sendEvent(card, &in);
            // A real wait, unlike the stepped clock elsewhere, to let the hover's transition end
            // before the picture is taken.
            QTest::qWait(150);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/meeting-card-hovered-") + theme + QStringLiteral(".png"));
            QEvent out(QEvent::Leave);
            QApplication::sendEvent(card, &out);
            QTest::qWait(150);
            window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/meeting-card-") + theme + QStringLiteral(".png"));
        }
    }

    struct Case {
        std::optional<std::chrono::seconds> duration;
        const char* line;
    };
    // 42 minutes and 10 seconds show as "42 min". 20 seconds show as "1 min", not as 0. Without a
    // duration the dot goes along with the minutes and only the date is left.
    const Case lines[] = {{std::chrono::seconds(42 * 60 + 10), "Mar 4, 2031 · 42 min"}, {std::chrono::seconds(20), "Mar 4, 2031 · 1 min"}, {std::nullopt, "Mar 4, 2031"}};
    for (const Case& c : lines) {
        MeetingStub m = meeting;
        m.duration = c.duration;
        EXPECT_EQ(meetingTranscriptMetadata(m), QString::fromUtf8(c.line));
    }
}

}  // namespace
}  // namespace quillane

#include "kit/editor/model/document_change.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/json/json.h"
#include "kit/delta/delta.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"

namespace quillane {
namespace {

using namespace quillane::testing;

// A page over the list's real body editor (without a live body: its lines are added here).
struct ScrollingPageFixture : PageFixture {
    // Static because its result is passed to the base class's constructor, at a time when this
    // object has no members to use yet. That also lets a test use it without the fixture.
    static DocumentPage::Services withBody() {
        DocumentPage::Services services;
        services.makeEditor = [](QWidget* parent, bool dark, DocumentPage::Services::EditorHooks) -> QWidget* {
            ListEditor::Services body;
            body.listId = QStringLiteral("L");
            return new ListEditor(std::move(body), dark, parent);
        };
        return services;
    }
    // The base constructor has already shown the page in its loading state. The theme is provided
    // before row and tasks arrive, so the content with the body is built under it.
    ScrollingPageFixture() : PageFixture("L", withBody()) {
        zyn::QuillaneTheme::provide(page.get(), zyn::QuillaneThemeData());
        fakes.rows["L"]->add(row("L", "Trip"));
        fakes.filtered.add({});
    }
    // Null while the page has no body or the body no editor view, so tests have to check it before
    // use.
    kit::editor::DocumentEditorView* lines() const {
        auto* body = page->findChild<ListEditor*>();
        return body && body->editorView() ? body->editorView()->view() : nullptr;
    }
    QWidget* star() const { return page->findChild<QWidget*>("documentStarButton"); }
    QWidget* hint() const { return page->findChild<QWidget*>("documentPrivateHint"); }
    zyn::ZynButton* share() const { return page->findChild<zyn::ZynButton*>("documentShareButton"); }
    // Moves the clock on in 10 ms frames until the Share label has got to `collapse`, checking
    // that it is on its way in between; answers the time it took.
    int msUntilTheLabelIs(double collapse) {
        // Counts time on the fake clock, so the answer is a multiple of 10 and independent of the
        // machine's speed.
        int elapsed = 0;
        double before = page->shareLabelCollapse();
        // The loop compares for equality, so the label has to land exactly on its end value. The
        // limit makes a label that never gets there answer 500, which fails the caller's range
        // check instead of hanging.
        while (page->shareLabelCollapse() != collapse && elapsed < 500) {
            fakes.clock.advance(std::chrono::milliseconds(10));
            elapsed += 10;
            const double now = page->shareLabelCollapse();
            // The distance to the goal may stay the same in a frame but must not grow, which
            // catches a label that overshoots or starts again from the other end.
            EXPECT_LE(std::abs(collapse - now), std::abs(collapse - before)) << "only ever nearer, at " << elapsed << " ms";
            before = now;
            // At 50 of its 80 ms the label has to be strictly between both ends; a label that
            // jumps would already be at 0 or 1.
            if (elapsed == 50) {
                EXPECT_TRUE(now > 0 && now < 1) << "on its way at 50 ms: " << now;
            }
        }
        return elapsed;
    }
};

// Scrolled down, the body goes under the page's head: "Private" and the star give way and the
// Share button shrinks to the faces (its label fading out over 80 ms); back at the top all of it
// returns.
TEST(DocumentPage, TheHeadCollapsesWhileTheBodyIsScrolledDown) {
    ScrollingPageFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.page.get()));
    kit::editor::DocumentEditorView* lines = f.lines();
    ASSERT_NE(lines, nullptr);
    auto document = f.page->findChild<ListEditor*>()->editorView()->props().document;
    // The lines go straight into the document, so the view learns of them only through this log,
    // handed over once after the loop.
    kit::editor::DocumentChangeLog added;
    for (int i = 0; i < 80; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        // The count is read before the node is added, so it is the index the node is about to get:
        // 0 for the first line of an empty document, 1 for the next.
        added.push_back(std::make_shared<kit::editor::NodeInsertedEvent>(id, document->nodeCount()));
        document->add(std::make_shared<kit::editor::ParagraphNode>(id, kit::editor::AttributedText(QStringLiteral("Line %1").arg(i))));
    }
    document->notifyListeners(added);
    QApplication::processEvents();
    // Brings the content height up to date now, because the check below and the scrolling depend
    // on it.
    lines->layoutNow();
    // At least 200 of scrolling room, so that the offset set next can really be reached.
    ASSERT_GT(lines->contentHeight(), lines->height() + 200.0) << "the body is longer than the page";
    ASSERT_TRUE(f.hint()->isVisible()) << "a list nobody else has is private";
    ASSERT_TRUE(f.star()->isVisible());

    lines->setScrollOffset(200);
    // The page follows the scrolling through the event loop, so the test waits for the collapsed
    // state before it looks at the head.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->isCollapsed(); }));
    EXPECT_FALSE(f.hint()->isVisible());
    EXPECT_FALSE(f.star()->isVisible());
    EXPECT_EQ(f.share()->props().label, QString("Share")) << "without collaborators the button keeps its label";
    lines->setScrollOffset(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.page->isCollapsed(); }));
    EXPECT_TRUE(f.hint()->isVisible());
    EXPECT_TRUE(f.star()->isVisible());

    // With collaborators: the faces, then the label, which goes while collapsed.
    f.fakes.users.add({user("bob", "Bob")});
    f.fakes.subscribers.add({"bob"});
    auto* label = f.share()->findChild<QWidget*>("documentShareLabel");
    ASSERT_NE(label, nullptr);
    QApplication::processEvents();
    // Measured after the events are through, as the width to compare with when the head is
    // collapsed and when it is open again.
    const int open = f.share()->width();
    const int labelOpen = label->sizeHint().width();
    EXPECT_GT(labelOpen, 20) << "\"Share\" with its insets";
    lines->setScrollOffset(300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.page->isCollapsed(); }));
    // The fade runs on the fake clock, which stands still during the real wait above, so it has to
    // be at exactly 0 here however long that wait took.
    EXPECT_EQ(f.page->shareLabelCollapse(), 0.0) << "the label goes over 80 ms, not at once";
    const int going = f.msUntilTheLabelIs(1.0);
    EXPECT_GE(going, 80);
    // Measured in steps of 10 ms, an 80 ms fade may end up to two steps late, for instance when
    // its first frame only sets the start time.
    EXPECT_LE(going, 100);
    EXPECT_EQ(label->sizeHint().width(), 2) << "a gap of 2 after the faces";
    EXPECT_EQ(f.share()->props().padding->right(), 4.0);
    // The label shrinks to 2 and the right padding goes from 6 to 4, so the button loses as much
    // as the label's full width. With a label of 46 in a button of 90: 90 - 44 - 2 = 44.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.share()->width() == open - (labelOpen - 2) - 2; })) << f.share()->width();
    lines->setScrollOffset(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.page->isCollapsed(); }));
    const int coming = f.msUntilTheLabelIs(0.0);
    EXPECT_GE(coming, 80);
    EXPECT_LE(coming, 100);
    EXPECT_EQ(f.share()->props().padding->right(), 6.0);
    // The way back has to end at the very width measured before, so nothing may be left over from
    // the collapse.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.share()->width() == open; })) << f.share()->width();
}

// A new theme makes the page's views again but turns the body's editor where it stands: its lines
// show at once in the new look (an editor made again showed none until its body came, a few
// frames), with the caret and the keyboard kept, in the new content's place.
TEST(DocumentPage, ANewThemeTurnsTheBodyWhereItStandsWithItsLinesAndKeyboard) {
    Fakes fakes;
    auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
    QWidget host;
    zyn::QuillaneTheme::provide(&host, zyn::QuillaneThemeData());
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new DocumentPage(model, ScrollingPageFixture::withBody(), &host);
    column->addWidget(page);
    host.resize(720, 480);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    fakes.rows["L"]->add(row("L", "Trip"));
    fakes.filtered.add({});
    // Guarded pointers answer the test's main question: this one must survive the theme change
    // while the one to the old content must not.
    const QPointer<ListEditor> body(page->findChild<ListEditor*>());
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->editorView(), nullptr);
    // Sets the body's lines without a server. Each insert ends in a line break and carries a node
    // id, by which the line's widget is looked up afterwards.
    body->realtime().replaceContents(kit::Delta::fromJson(kit::parseJson(std::string_view(
        R"([{"insert":"Pack the tent\n","attributes":{"node_id":"n1"}},{"insert":"Buy gas\n","attributes":{"node_id":"n2"}}])"))));
    QApplication::processEvents();
    ASSERT_NE(body->editorView()->view()->widgetForNode("n2"), nullptr);
    ASSERT_TRUE(body->focusEnd());
    // Kept to compare with after each theme change. It has to exist, or two missing selections
    // would count as equal.
    const std::optional<kit::editor::DocumentSelection> selection = body->editor()->composer().selection();
    ASSERT_TRUE(selection.has_value());

    // There and back, so the editor also has to survive being moved a second time.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "to dark" : "back to light");
        const QPointer<QWidget> oldContent(page->stateView());
        zyn::QuillaneTheme::provide(&host, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
        // The old content is gone while the body lives on, so the page has to take the body out of
        // it before destroying it.
        ASSERT_TRUE(oldContent.isNull()) << "the page's views made again";
        ASSERT_FALSE(body.isNull()) << "the body's editor is kept";
        // A second editor beside the kept one would pass the other checks, hence the count.
        EXPECT_EQ(page->findChildren<ListEditor*>().size(), 1);
        ASSERT_NE(body->editorView(), nullptr);
        EXPECT_EQ(body->editorView()->props().dark, dark);
        // Before any event: what shows is what the body held.
        EXPECT_NE(body->editorView()->view()->widgetForNode("n1"), nullptr);
        EXPECT_NE(body->editorView()->view()->widgetForNode("n2"), nullptr);
        EXPECT_TRUE(body->editorView()->view()->hasFocus());
        // The selection names nodes and places in them, so it stays valid only if the document
        // itself was kept.
        EXPECT_EQ(body->editor()->composer().selection(), selection);
        QApplication::processEvents();
        EXPECT_TRUE(body->isVisible());
        // Where the new content holds it, and over it.
        QWidget* host = page->contentHost();
        const QRect held(host->mapTo(page, QPoint(0, 0)), host->size());
        // The last pixel row of both: QRect::bottom() is top + height - 1, so a rectangle at 180
        // with a height of 300 ends at 479. Hence height() - 1 on the body's side.
        EXPECT_EQ(body->mapTo(page, QPoint(0, body->height() - 1)).y(), held.bottom());
        EXPECT_EQ(body->mapTo(page, QPoint(body->width() - 1, 0)), held.topRight());
        // childAt answers the topmost widget at that point. It has to be the body or something in
        // it, which shows that the new content does not cover it.
        QWidget* hit = page->childAt(held.center());
        EXPECT_TRUE(hit && (hit == body || body->isAncestorOf(hit))) << (hit ? hit->metaObject()->className() : "nothing");
    }
}

// The meeting's card shows between the title and the body only while its flag is on and the list
// has a meeting; another meeting replaces it, and a tap opens that meeting's transcript.
TEST(DocumentPage, TheMeetingCardShowsWithItsFlagAndFollowsTheMeeting) {
    const MeetingStub first{"m1", "L", QDateTime(QDate(2031, 3, 4), QTime(10, 0)), std::chrono::seconds(42 * 60)};
    const MeetingStub second{"m2", "L", QDateTime(QDate(2031, 3, 5), QTime(9, 0)), std::nullopt};
    // The same meeting is added with the flag off and on, so the flag is all that differs. With it
    // off nothing more can be checked, and the loop goes on.
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "meetingSummaries on" : "meetingSummaries off");
        Fakes fakes;
        auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
        QStringList opened;
        DocumentPage::Services services;
        services.showMeetingCard = flag;
        services.openTranscript = [&](const QString& id) { opened << id; };
        DocumentPage page(model, services);
        page.resize(720, 480);
        page.show();
        fakes.rows["L"]->add(row("L", "Trip"));
        fakes.filtered.add({});
        EXPECT_EQ(page.meetingCard(), nullptr) << "no meeting yet";
        fakes.meetings["L"]->add(first);
        if (!flag) {
            EXPECT_EQ(page.meetingCard(), nullptr);
            continue;
        }
        ASSERT_NE(page.meetingCard(), nullptr);
        EXPECT_EQ(page.meetingCard()->meeting(), first);
        // Lets the layout give the new card its place before positions are read.
        QApplication::processEvents();
        const QWidget* content = page.stateView();
        // The title's lower edge and the tops of card and body are all mapped to the content, so
        // that they can be subtracted from each other.
        const int title = page.titleField()->mapTo(content, QPoint(0, page.titleField()->height())).y();
        const int card = page.meetingCard()->mapTo(content, QPoint(0, 0)).y();
        const int body = page.contentHost()->mapTo(content, QPoint(0, 0)).y();
        EXPECT_EQ(card - title, 16) << "16 below the title";
        EXPECT_GE(body, card + page.meetingCard()->height()) << "above the body";
        EXPECT_EQ(page.meetingCard()->mapTo(&page, QPoint(0, 0)).x(), 44) << "44 in from the card's side";
        fakes.meetings["L"]->add(second);
        // The accessor is asked again after each meeting, since the card of the first one may have
        // been destroyed.
        ASSERT_NE(page.meetingCard(), nullptr);
        EXPECT_EQ(page.meetingCard()->meeting(), second);
        QTest::mouseClick(page.meetingCard(), Qt::LeftButton, {}, QPoint(60, page.meetingCard()->height() / 2));
        // Only the second meeting's id: the replaced card and its callback must not answer the
        // click.
        EXPECT_EQ(opened, QStringList{"m2"});
        fakes.meetings["L"]->add(std::nullopt);
        EXPECT_EQ(page.meetingCard(), nullptr);
        // The slot that holds the card stays in the page but is hidden, so that it takes no room
        // between title and body.
        EXPECT_FALSE(page.findChild<QWidget*>("documentMeetingSlot")->isVisible());
    }
}

// Without a hook of its own the card opens the transcript over the list, from the current route.
TEST(DocumentPage, TheMeetingCardPushesTheTranscriptRelativeToTheList) {
    Fakes fakes;
    auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
    QStringList pushed;
    DocumentPage::Services services;
    services.showMeetingCard = true;
    // openTranscript is left unset, which makes the card fall back to this callback.
    services.push = [&](const QString& path) { pushed << path; };
    DocumentPage page(model, services);
    page.resize(720, 480);
    page.show();
    fakes.rows["L"]->add(row("L", "Trip"));
    fakes.filtered.add({});
    fakes.meetings["L"]->add(MeetingStub{"m1", "L", QDateTime(QDate(2031, 3, 4), QTime(10, 0)), std::nullopt});
    ASSERT_NE(page.meetingCard(), nullptr);
    QApplication::processEvents();
    QTest::keyClick(page.meetingCard(), Qt::Key_Space);
    // No slash in front, unlike "/lists/P" elsewhere: the path is relative and continues the route
    // of the open list.
    EXPECT_EQ(pushed, QStringList{"transcripts/m1"});
}

}  // namespace
}  // namespace quillane

#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

namespace quillane {
namespace {

using namespace quillane::testing;

// What the body editor tells the page: a change the server refused shows the error snackbar,
// and those who have the body open show opaque in the Share button. Each editor the page makes (a
// new theme makes the content again) is told the same.
TEST(DocumentPage, ARefusedChangeShowsItsSnackbarAndThosePresentShowOpaque) {
    Fakes fakes;
    auto model = std::shared_ptr<DocumentViewModel>(fakes.open("L").release());
    // Collects the hooks of every editor the page makes, so its size also tells how often the page
    // made one. The hooks are moved out and can be called even after the page is gone.
    std::vector<DocumentPage::Services::EditorHooks> hooks;
    DocumentPage::Services services;
    services.makeEditor = [&](QWidget* parent, bool, DocumentPage::Services::EditorHooks given) -> QWidget* {
        hooks.push_back(std::move(given));
        return new QWidget(parent);
    };
    zyn::ZynSnackbarHost host({});
    zyn::QuillaneTheme::provide(&host, zyn::QuillaneThemeData());
    host.resize(720, 480);
    auto* page = new DocumentPage(model, services);
    host.setChild(page);
    QStringList shown;
    QObject::connect(&host, &zyn::ZynSnackbarHost::snackbarShown, [&](const QString& message) { shown << message; });
    host.show();
    fakes.rows["L"]->add(row("L", "Trip"));
    fakes.filtered.add({});
    fakes.users.add({user("bob", "Bob"), user("cem", "Cem")});
    fakes.subscribers.add({"bob", "cem"});
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_TRUE(shown.isEmpty());
    hooks[0].onPushRejected();
    EXPECT_EQ(shown, QStringList{"Could not apply your changes - sorry about that."});
    ASSERT_EQ(host.entries(zyn::SnackbarPlacement::bottomLeft).size(), 1u);
    // The button is looked up on each call, because a new theme makes it again.
    const auto faces = [&](const char* name) {
        // The button's former faces go later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Faces that were replaced wait for their deferred deletion and would still be counted.
        // Sending just those events removes them without running anything else.
        return page->findChild<QWidget*>("documentShareButton")->findChildren<QWidget*>(name).size();
    };
    // Both people have the list but nobody has it open, so both faces are absent ones. When Cem's
    // id arrives, one face changes sides and the total stays at two.
    EXPECT_EQ(faces("absentAvatar"), 2);
    EXPECT_EQ(faces("presentAvatar"), 0);
    hooks[0].onPresentUsersChanged({"cem"});
    EXPECT_EQ(faces("presentAvatar"), 1) << "Cem has the list open";
    EXPECT_EQ(faces("absentAvatar"), 1);

    zyn::QuillaneTheme::provide(&host, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    ASSERT_EQ(hooks.size(), 2u) << "the content made again in the new theme";
    hooks[1].onPushRejected();
    EXPECT_EQ(shown.size(), 2);
    hooks[1].onPresentUsersChanged({});
    EXPECT_EQ(faces("presentAvatar"), 0) << "nobody else has it open now";
    delete page;
    // The snackbar host is still there, so a hook that reached it through the deleted page would
    // show a third message. The hooks therefore have to notice that their page is gone and do
    // nothing.
    hooks[1].onPresentUsersChanged({"bob"});
    hooks[1].onPushRejected();
    EXPECT_EQ(shown.size(), 2) << "a page that is gone is told nothing";
}

}  // namespace
}  // namespace quillane
