#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/task_details/task_details_view_model.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/quillane/ui/task_details/view/task_details_toolbar_links.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "kit/async/exception.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"

#include <functional>
#include <map>

#include "kit/async/fake_clock.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/ui/common/dialogs/tests/confirmation_dialog_fixture.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/home/bottom_navigation_bar_scope.h"
#include "ui/quillane/ui/task_details/view/task_details_bottom_bar.h"
#include "ui/quillane/ui/message/view/message_input_field.h"
#include "ui/quillane/ui/message/view/message_input_send_button.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/zyn_utils/host_platform.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_details/view/task_details_more_options.h"
#include "ui/quillane/ui/task_details/view/task_details_sub_header.h"
#include "ui/quillane/ui/tasks/view/mark_all_incomplete_dialog.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/page_card/toolbar_parts.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "kit/editor/view/attributed_text_field.h"
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class TaskDetailsPageTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    // The page shows the task once the people are known: the signed-in user at first.
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}}};
    kit::PublishSubject<std::vector<TaskAccess>> access;
    kit::PublishSubject<std::vector<TaskParentModel>> parents;
    kit::BehaviorSubject<QStringList> labelsInUse{QStringList{}};
    QStringList saved;
    QStringList completions;
    // Every other step the page asks for, in order.
    QStringList calls;
    DialogSet suppressed;
    std::shared_ptr<TaskTitleSaver> saver = std::make_shared<TaskTitleSaver>(
        [this](QString id, QString title, std::optional<DocumentIdentifier>) -> QCoro::Task<> {
            saved << id + ": " + title;
            co_return;
        });
    TaskDetailsPage* page = nullptr;

    // A step on one task that only leaves "<verb> <id>" in the calls.
    std::function<QCoro::Task<>(QString)> recorder(const QString& verb) {
        return [this, verb](QString id) -> QCoro::Task<> {
            calls << verb + " " + id;
            co_return;
        };
    }

    void SetUp() override {
        window.resize(500, 500);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        TaskDetailsPage::Services s;
        s.taskId = "t1";
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        watches.watchAccess = [this](QString) { return access.stream(); };
        watches.accountId = [] { return QStringLiteral("me"); };
        watches.watchParents = [this](QString) { return parents.stream(); };
        watches.watchLabels = [this] { return labelsInUse.stream(); };
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        s.titleSaver = saver;
        s.setCompleted = [this](QString id, bool done) -> QCoro::Task<> {
            completions << id + (done ? " done" : " open");
            co_return;
        };
        s.recognizers = testing::sharedRecognizers();
        s.changeAssignee = [this](QString id, std::optional<User> user) -> QCoro::Task<> {
            calls << "assign " + id + " " + (user ? user->id : QStringLiteral("none"));
            co_return;
        };
        s.addLabel = [this](QString id, QString label) -> QCoro::Task<> {
            calls << "label " + id + " " + label;
            co_return;
        };
        s.openParent = [this](const TaskParentModel& parent) { calls << "open " + parent.identifier.id(); };
        s.onCheckboxSound = [this](bool done) { calls << (done ? "sound done" : "sound open"); };
        s.close = [this] { calls << "close"; };
        s.subscribe = recorder("subscribe");
        s.unsubscribe = recorder("unsubscribe");
        s.print = [this](QString id, std::function<void(const QString&)> showError) -> QCoro::Task<> {
            calls << "print " + id;
            if (showError) showError(QStringLiteral("Unable to fetch the print page!"));
            co_return;
        };
        s.showError = [this](const QString& message) { calls << "error " + message; };
        s.taskLink = [](QString id) { return QStringLiteral("https://app.example.org/task/") + id; };
        s.markSubtasksIncomplete = recorder("mark incomplete");
        // The delete waits on the stand-in, as a real one would, so the page closes meanwhile.
        s.deleteTasks = [this](QStringList ids, QString origin) -> QCoro::Task<> {
            calls << "delete " + ids.join(",") + " from " + origin;
            kit::Stream<bool> done = deleting.stream();
            co_await kit::first(done);
            calls << "deleted";
        };
        s.confirmations.suppressedDialogs = [this]() -> QCoro::Task<DialogSet> { co_return suppressed; };
        s.confirmations.suppressDialog = [](DoNotShowAgainDialogType) -> QCoro::Task<> { co_return; };
        page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(0, 0, 500, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Closed dialogs and popovers fade out on this clock before the window goes.
    void TearDown() override {
        delete page;
        clock.elapse(std::chrono::seconds(2));
    }
    kit::PublishSubject<bool> deleting;

    // A click where the pointer would land over the middle of `target`: on the deepest widget
    // there, as the window delivers it.
    void clickOver(QWidget* target) {
        // Laid out first, as anything a user can see.
        QApplication::processEvents();
        const QPoint at = target->mapTo(&window, target->rect().center());
        QWidget* hit = window.childAt(at);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, at));
    }
    // Opens the more-options popover by a click on its button; its rows' texts.
    QStringList openOptions() {
        clickOver(page->moreOptions()->button());
        clock.elapse(std::chrono::milliseconds(300));
        QStringList texts;
        for (QWidget* row : page->moreOptions()->rows()) texts << static_cast<zyn::PopoverTile*>(row)->props().title;
        return texts;
    }
    void pressOption(const QString& id) {
        QWidget* row = nullptr;
        for (QWidget* r : page->moreOptions()->rows())
            if (r->objectName() == "taskDetailsOption:" + id) row = r;
        ASSERT_NE(row, nullptr) << id.toStdString();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        clock.elapse(std::chrono::milliseconds(300));
    }
    template <class Dialog>
    Dialog* shownDialog() {
        return testing::shownDialogIn<Dialog>(window);
    }

    static TaskItemModel model(const QString& title, bool deleted = false, bool withNotes = false) {
        TaskItemModel t;
        t.id = "t1";
        t.title = title;
        t.authorId = "anna";
        t.hasDescription = withNotes;
        if (deleted) t.deletedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
        return t;
    }
};

TEST_F(TaskDetailsPageTest, ShowsTheTaskWithItsAuthorAndAccessLines) {
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "anna", .firstName = "Anna"}, User{.id = "ben", .firstName = "Ben"}});
    task.add(model("Buy milk"));
    access.add({{"t1", "me", TaskAccessorType::individual, 1}, {"t1", "ben", TaskAccessorType::individual, 1}});
    EXPECT_EQ(page->titleField()->text(), "Buy milk");
    EXPECT_FALSE(page->checkbox()->isChecked());
    EXPECT_EQ(page->authorLine()->text(), "Created by Anna");
    EXPECT_EQ(page->accessLine()->text(), "Ben has access to this task");
    EXPECT_FALSE(page->notFound()->isVisible());
}

// The author line: the author's first name, a bullet and how long ago the task was made.
TEST_F(TaskDetailsPageTest, TheAuthorLineTellsHowLongAgoTheTaskWasMade) {
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "anna", .firstName = "Anna"}});
    struct Case {
        std::int64_t secondsAgo;
        const char* shown;
    };
    for (const Case& c : {Case{30, "Now"}, Case{90, "1 min ago"}, Case{3 * 3600 + 59, "3h ago"}, Case{26 * 3600, "1 day ago"},
                          Case{5 * 86400, "5 days ago"}, Case{-60, "Now"}}) {
        TaskItemModel t = model("Buy milk " + QString::number(c.secondsAgo));
        t.createdAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() - c.secondsAgo * 1000000);
        task.add(t);
        EXPECT_EQ(page->ageLine()->text(), c.shown) << c.secondsAgo;
    }
    EXPECT_EQ(page->authorLine()->text(), "Created by Anna");
    EXPECT_TRUE(page->authorRow()->isVisible());
    // The age sits right of the name, on its line.
    EXPECT_GT(page->ageLine()->mapTo(page, QPoint()).x(), page->authorLine()->mapTo(page, QPoint()).x());
    TaskItemModel stranger = model("By someone unknown");
    stranger.authorId = "nobody";
    task.add(stranger);
    EXPECT_FALSE(page->authorRow()->isVisible()) << "no line for an author nobody knows";
}

TEST_F(TaskDetailsPageTest, TypedTitleIsSavedOnce400MsAfterTheLastKeyEvenWhenThePageClosesFirst) {
    task.add(model("Buy"));
    page->titleField()->focusTitle();
    QTest::keyClicks(&page->titleField()->editor(), QStringLiteral(" milk"));
    clock.elapse(399ms);
    EXPECT_TRUE(saved.isEmpty());
    QTest::keyClicks(&page->titleField()->editor(), QStringLiteral("!"));
    delete page;
    page = nullptr;
    clock.elapse(400ms);
    EXPECT_EQ(saved, QStringList{"t1: Buy milk!"});
}

TEST_F(TaskDetailsPageTest, TheCheckboxCompletesAndADeletedTaskShowsNotFoundUntilItIsBack) {
    task.add(model("Buy milk"));
    QTest::mouseClick(page->checkbox(), Qt::LeftButton);
    EXPECT_EQ(completions, QStringList{"t1 done"});
    EXPECT_EQ(calls, QStringList{"sound done"});

    task.add(model("Buy milk", true));
    EXPECT_TRUE(page->notFound()->isVisible());
    EXPECT_EQ(page->notFound()->title(), "Task not found");
    EXPECT_EQ(page->notFound()->description(), "The Task you're trying to access cannot be reached");
    task.add(std::nullopt);
    EXPECT_TRUE(page->notFound()->isVisible());
    task.add(model("Buy milk"));
    EXPECT_FALSE(page->notFound()->isVisible());
    EXPECT_EQ(page->titleField()->text(), "Buy milk");
}

// The title's "@" offers the people (the signed-in user first) and "#" the labels in use; a choice
// leaves the title without the token and changes the task.
TEST_F(TaskDetailsPageTest, TheTitlesTokensAssignAndLabelTheTask) {
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "ben", .firstName = "Ben"}});
    labelsInUse.add({"errand", "home"});
    task.add(model("Buy milk"));
    page->titleField()->focusTitle();
    QWidget& editor = page->titleField()->editor();
    const auto settle = [this] {
        clock.elapse(std::chrono::milliseconds(300));
        QApplication::processEvents();
    };
    QTest::keyClicks(&editor, " @be");
    settle();
    TokenSearchPopover* tokens = page->titleField()->tokenPopover();
    ASSERT_NE(tokens, nullptr);
    ASSERT_TRUE(tokens->isSearching());
    ASSERT_EQ(tokens->items().size(), 1u);
    QTest::keyClick(&editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(calls, QStringList{"assign t1 ben"});
    EXPECT_FALSE(page->titleField()->text().contains('@'));
    QTest::keyClicks(&editor, " #ho");
    settle();
    ASSERT_TRUE(tokens->isSearching());
    ASSERT_EQ(tokens->items().size(), 1u);
    QTest::keyClick(&editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(calls, (QStringList{"assign t1 ben", "label t1 home"}));
    EXPECT_FALSE(page->titleField()->text().contains('#'));
}

TEST_F(TaskDetailsPageTest, EscapeLeavesTheTitleThenClosesAndCtrlDTogglesTheTask) {
    task.add(model("Buy milk"));
    page->titleField()->focusTitle();
    ASSERT_TRUE(page->titleField()->hasTitleFocus());
    QTest::keyClick(&page->titleField()->editor(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(completions, QStringList{"t1 done"});
    EXPECT_EQ(page->titleField()->text(), "Buy milk") << "the key is not the field's";
    QTest::keyClick(&page->titleField()->editor(), Qt::Key_Escape);
    EXPECT_TRUE(calls.filter("close").isEmpty()) << "the first Escape only leaves the title";
    EXPECT_TRUE(page->hasFocus());
    QTest::keyClick(page, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(completions, (QStringList{"t1 done", "t1 open"}));
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(calls, (QStringList{"sound done", "sound open", "close"}));
    // The close button closes too.
    ASSERT_NE(page->closeButton(), nullptr);
    clickOver(page->closeButton());
    EXPECT_EQ(calls.filter("close").size(), 2);
}

// The page's light switch: the title being edited fades the page around the header; another field
// of the page (the notes) turning it on leaves the header readable, and the toolbar takes clicks.
TEST_F(TaskDetailsPageTest, WhileAFieldIsEditedThePageFadesAroundItAndTheToolbarStaysUsable) {
    task.add(model("Buy milk"));
    ASSERT_NE(zyn::LightSwitch::maybeOf(page->subHeader()), nullptr);
    EXPECT_DOUBLE_EQ(page->shownDimming(), 1.0);
    page->titleField()->focusTitle();
    clock.elapse(300ms);
    ASSERT_TRUE(zyn::LightSwitch::maybeOf(page->subHeader())->isEnabled);
    EXPECT_NEAR(page->shownDimming(), 1.0 - zyn::DimmingOverlay::kDimmedAlpha, 1e-9);
    // QUILLANE_GRAB_DIR keeps the faded page.
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) window.grab().save(dir + "/details-title-edited-light.png");

    page->setFocus(Qt::OtherFocusReason);
    clock.elapse(300ms);
    EXPECT_FALSE(zyn::LightSwitch::maybeOf(page->subHeader())->isEnabled);
    EXPECT_DOUBLE_EQ(page->shownDimming(), 1.0);

    zyn::LightSwitch::maybeOf(page->subHeader())->enable(page->subHeader(), {});
    clock.elapse(300ms);
    ASSERT_TRUE(zyn::LightSwitch::maybeOf(page->subHeader())->isEnabled);
    EXPECT_DOUBLE_EQ(page->shownDimming(), 1.0) << "the header stays readable above the notes";
    EXPECT_EQ(openOptions().size(), 5) << "a click on more options still opens it";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
    clock.elapse(300ms);
    EXPECT_FALSE(page->moreOptions()->isOpen());
}

// The page closing (its route popped by a key elsewhere) while its more-options popover is open:
// the popover closes first and nothing touches the page afterwards (it crashed).
TEST_F(TaskDetailsPageTest, ThePageClosingWithItsMoreOptionsOpenClosesThemFirst) {
    task.add(model("Buy milk"));
    ASSERT_EQ(openOptions().size(), 5);
    ASSERT_FALSE(window.findChildren<zyn::PopoverTile*>().isEmpty());
    delete page;
    page = nullptr;
    QApplication::processEvents();
    clock.elapse(std::chrono::seconds(2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<zyn::PopoverTile*>().isEmpty()) << "the popover went with the page";
}

TEST_F(TaskDetailsPageTest, TheMoreOptionsRowsFollowTheSubscriptionAndCopyTheTasksLink) {
    TaskItemModel t = model("Buy milk");
    task.add(t);
    EXPECT_EQ(openOptions(), (QStringList{"Subscribe", "Print task", "Copy link", "Mark all incomplete", "Delete task"}));
    pressOption("subscription");
    EXPECT_EQ(calls, QStringList{"subscribe t1"});
    EXPECT_FALSE(page->moreOptions()->isOpen());
    t.subscribed = true;
    task.add(t);
    EXPECT_EQ(openOptions().first(), "Unsubscribe");
    pressOption("subscription");
    EXPECT_EQ(calls.last(), "unsubscribe t1");

    QGuiApplication::clipboard()->clear();
    openOptions();
    pressOption("copyLink");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://app.example.org/task/t1");
    EXPECT_FALSE(page->moreOptions()->isOpen());

    // A failed print says so.
    openOptions();
    pressOption("print");
    EXPECT_EQ(calls.mid(2), (QStringList{"print t1", "error Unable to fetch the print page!"}));
}

TEST_F(TaskDetailsPageTest, TheSubHeaderShowsTheParentsAndTheTasksMetadata) {
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "ben", .firstName = "Ben", .lastName = "Ross"}});
    TaskItemModel t = model("Buy milk");
    task.add(t);
    TaskDetailsSubHeader* header = page->subHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->parentsButton(), nullptr) << "no parents, no button";
    EXPECT_EQ(header->dueDateButton()->button()->shownLabel(), "Due date");
    EXPECT_EQ(header->assigneeButton()->button()->shownLabel(), "Assignee");
    EXPECT_EQ(header->labelsButton()->button()->shownLabel(), "Label");

    t.assigneeId = "ben";
    t.labels = {"home", "errand"};
    t.due = TaskDue::date(zyn::LocalDate(2031, 3, 4));
    task.add(t);
    EXPECT_EQ(header->assigneeButton()->button()->shownLabel(), "Ben Ross");
    EXPECT_EQ(header->labelsButton()->button()->shownLabel(), "home, errand");
    EXPECT_EQ(header->dueDateButton()->button()->shownLabel(), TaskDueFormatter::relativeDueString(*t.due));
    // An assignee the users do not know shows as none.
    t.assigneeId = "stranger";
    task.add(t);
    EXPECT_EQ(header->assigneeButton()->button()->shownLabel(), "Assignee");

    const struct {
        const char* name;
        std::vector<TaskParentModel> parents;
        QString label;
        bool emoji;
        QStringList calls;
    } cases[] = {
        {"one list with an emoji", {{DocumentIdentifier::document("groceries"), "Groceries", QStringLiteral("🛒")}}, "Groceries", true, {"open groceries"}},
        {"one task without", {{DocumentIdentifier::task("trip"), "Trip", std::nullopt}}, "Trip", false, {"open trip"}},
        {"two lists", {{DocumentIdentifier::document("a"), "A", QStringLiteral("🛒")}, {DocumentIdentifier::document("b"), "B", std::nullopt}}, "2 lists", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        parents.add(c.parents);
        MetadataButton* button = header->parentsButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->shownLabel(), c.label);
        EXPECT_EQ(button->findChild<QLabel*>() != nullptr && button->findChild<QLabel*>()->text() == QStringLiteral("🛒"), c.emoji);
        EXPECT_LE(button->sizeHint().width(), TaskDetailsSubHeader::kParentsMaxWidth);
        clickOver(button);
        EXPECT_EQ(calls, c.calls);
    }
    parents.add({});
    EXPECT_EQ(header->parentsButton(), nullptr);
}

// In each theme: the close button at the toolbar's left, the more-options button at its right, and
// the popover's rows inside the window under it. QUILLANE_GRAB_DIR keeps the pictures.
TEST_F(TaskDetailsPageTest, TheToolbarsButtonsAndThePopoverSitInTheWindow) {
    const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "anna", .firstName = "Anna"}, User{.id = "ben", .firstName = "Ben"}});
    access.add({{"t1", "me", TaskAccessorType::individual, 1}, {"t1", "ben", TaskAccessorType::individual, 1}});
    TaskItemModel shown = model("Buy milk");
    shown.labels = {"errand"};
    shown.assigneeId = "ben";
    task.add(shown);
    parents.add({{DocumentIdentifier::document("groceries"), "Groceries", QStringLiteral("🛒")}});
    for (const bool dark : {false, true}) {
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                           dark ? zyn::Brightness::dark : zyn::Brightness::light));
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(&window).colorScheme().background);
        window.setPalette(palette);
        // Past the controls' colour changes.
        clock.elapse(std::chrono::milliseconds(300));
        QApplication::processEvents();
        const QRect close(page->closeButton()->mapTo(&window, QPoint()), page->closeButton()->size());
        const QRect more(page->moreOptions()->button()->mapTo(&window, QPoint()), page->moreOptions()->button()->size());
        EXPECT_LT(close.right(), window.width() / 2);
        EXPECT_GT(more.left(), window.width() / 2);
        EXPECT_LE(more.right(), window.width());
        EXPECT_NEAR(close.center().y(), more.center().y(), 2);
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        if (!dir.isEmpty()) window.grab().save(dir + "/details" + suffix);
        openOptions();
        const std::vector<QWidget*> rows = page->moreOptions()->rows();
        ASSERT_EQ(rows.size(), 5u);
        for (QWidget* row : rows) {
            const QRect box(row->mapTo(&window, QPoint()), row->size());
            EXPECT_TRUE(window.rect().contains(box)) << row->objectName().toStdString();
            EXPECT_GT(box.top(), more.bottom() - 4);
        }
        if (!dir.isEmpty()) window.grab().save(dir + "/details-more-options" + suffix);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        clock.elapse(std::chrono::milliseconds(300));
        EXPECT_FALSE(page->moreOptions()->isOpen());
        EXPECT_TRUE(calls.isEmpty()) << "Escape closes the popover, not the page";
    }
}

// The notes' editor sits under the sub header, made for the theme's brightness, and made again
// when the brightness flips; a refused change of the notes shows as an error.
class TaskDetailsPageNotesTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}}};

    // The page of task "t1" over `s`, shown in the window with its task.
    TaskDetailsPage* open(TaskDetailsPage::Services s, QSize size) {
        window.resize(size);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        s.taskId = "t1";
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        auto* page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(window.rect());
        window.show();
        TaskItemModel t;
        t.id = "t1";
        t.title = "Trip";
        task.add(t);
        QApplication::processEvents();
        return page;
    }
};

TEST_F(TaskDetailsPageNotesTest, TheNotesAreMadeForTheBrightnessAgainWhenItFlipsAndARefusedChangeIsShown) {
    std::vector<std::pair<QPointer<QWidget>, bool>> made;
    std::vector<std::function<void()>> rejections;
    QStringList errors;
    TaskDetailsPage::Services s;
    s.showError = [&errors](const QString& message) { errors << message; };
    s.makeNotes = [&made, &rejections](QWidget* parent, bool dark, std::function<void()> onPushRejected,
                                       std::function<void(kit::editor::DocumentEditorView*)>) -> QWidget* {
        auto* notes = new QLabel(QStringLiteral("notes"), parent);
        made.emplace_back(notes, dark);
        rejections.push_back(std::move(onPushRejected));
        return notes;
    };
    TaskDetailsPage* page = open(std::move(s), QSize(500, 500));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(made[0].second);
    EXPECT_EQ(page->notes(), made[0].first.data());
    EXPECT_EQ(page->notes()->parentWidget()->objectName(), "taskDetailsNotesSlot") << "in their place in the page";
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[1].second);
    EXPECT_TRUE(made[0].first.isNull()) << "the light one is gone";
    EXPECT_EQ(page->notes(), made[1].first.data());
    // Another change of the same brightness keeps it.
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    EXPECT_EQ(made.size(), 2u);
    // A change of the notes the server refused shows the red badge; none once the page is gone.
    ASSERT_TRUE(bool(rejections.back()));
    rejections.back()();
    EXPECT_EQ(errors, QStringList{"Could not apply your changes - sorry about that."});
    delete page;
    rejections.back()();
    EXPECT_EQ(errors.size(), 1);
}

// Notes that turn to the other brightness where they stand are kept on a flip (made again, they
// showed nothing for the frames until their body came): the same notes are told each new
// brightness. Notes that cannot turn are made again.
TEST_F(TaskDetailsPageNotesTest, NotesThatTurnWhereTheyStandAreKeptOnAFlip) {
    for (const bool turns : {true, false}) {
        SCOPED_TRACE(turns ? "turning" : "not turning");
        int made = 0;
        std::vector<std::pair<QWidget*, bool>> turned;
        TaskDetailsPage::Services s;
        s.makeNotes = [&made](QWidget* parent, bool, std::function<void()>, std::function<void(kit::editor::DocumentEditorView*)>) -> QWidget* {
            ++made;
            return new QLabel(QStringLiteral("notes"), parent);
        };
        s.restyleNotes = [&turned, turns](QWidget* notes, bool dark) {
            turned.emplace_back(notes, dark);
            return turns;
        };
        TaskDetailsPage* page = open(std::move(s), QSize(500, 500));
        const QPointer<QWidget> first = page->notes();
        QWidget* const told = first.data();
        ASSERT_NE(told, nullptr);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(turned.size(), 1u);
        EXPECT_EQ(turned[0], std::make_pair(told, true));
        EXPECT_EQ(made, turns ? 1 : 2);
        EXPECT_EQ(first.isNull(), !turns);
        if (turns) {
            EXPECT_EQ(page->notes(), first.data());
            EXPECT_FALSE(first->isHidden());
            // Back to light: told again; the same brightness twice is told once.
            zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
            zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
            ASSERT_EQ(turned.size(), 2u);
            EXPECT_EQ(turned[1], std::make_pair(told, false));
            EXPECT_EQ(page->notes(), first.data());
        }
        delete page;
    }
}

// The AI writer's buttons of the notes sit in the toolbar, 8 left of more options on its row, and
// follow their width as it changes; new notes (a flip of brightness) get buttons of their own, the
// old ones go; notes that offer none leave no buttons and no room for them.
TEST_F(TaskDetailsPageNotesTest, TheNotesWriterButtonsSitBeforeMoreOptionsAndAreMadeAgainWithTheNotes) {
    struct Made {
        QPointer<QWidget> notes;
        QPointer<QLabel> buttons;
    };
    std::vector<Made> made;
    bool offer = true;
    TaskDetailsPage::Services s;
    s.makeNotes = [](QWidget* parent, bool, std::function<void()>, std::function<void(kit::editor::DocumentEditorView*)>) -> QWidget* { return new QLabel(QStringLiteral("notes"), parent); };
    s.makeWriterButtons = [&made, &offer](QWidget* notes) -> QWidget* {
        if (!offer) return nullptr;
        auto* buttons = new QLabel(QStringLiteral("Make"));
        made.push_back({notes, buttons});
        return buttons;
    };
    TaskDetailsPage* page = open(std::move(s), QSize(600, 500));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].notes.data(), page->notes());
    EXPECT_EQ(page->writerButtons(), made[0].buttons.data());
    QWidget* more = page->moreOptions()->button();
    const auto rectIn = [this](const QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    const auto besideMore = [&] {
        const QRect buttons = rectIn(page->writerButtons());
        return page->writerButtons()->isVisible() && buttons.right() + 1 + 8 == rectIn(more).left() &&
               std::abs(buttons.center().y() - rectIn(more).center().y()) <= 2;
    };
    EXPECT_TRUE(besideMore()) << rectIn(page->writerButtons()).x() << " " << rectIn(more).x();
    // Wider (as "Stop" unfolds while making): still 8 left of more options.
    const int narrow = page->writerButtons()->width();
    made[0].buttons->setText(QStringLiteral("Make with a much longer label"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.elapse(16ms);  // the page's frames
        return page->writerButtons()->width() > narrow && besideMore();
    }, 5000))
        << rectIn(page->writerButtons()).x() << " " << page->writerButtons()->width();

    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].notes.data(), page->notes()) << "made for the new notes";
    EXPECT_TRUE(made[0].buttons.isNull()) << "the old notes' buttons are gone";
    EXPECT_EQ(page->writerButtons(), made[1].buttons.data());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        clock.elapse(16ms);
        return besideMore();
    }, 5000));

    offer = false;
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(page->writerButtons(), nullptr);
    EXPECT_TRUE(made[1].buttons.isNull());
    const QWidget* slot = page->findChild<QWidget*>(QStringLiteral("taskDetailsWriterSlot"));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isHidden()) << "no room kept for buttons that are not there";
}

// The notes scroll with the page: their view, made once the page shows (the notes' editor comes
// once the signed-in user is known), joins the place held for it between the header and the
// page's end. The page's extent holds the notes', the view covers only what shows of them and
// builds only that, the page's end follows them, and once the header has scrolled away the bar
// shows the title. Before, the room under the (empty) notes filled the page, and a press there
// asked for the caret at the notes' end.
TEST_F(TaskDetailsPageNotesTest, TheNotesScrollWithThePageBetweenTheHeaderAndItsEnd) {
    std::vector<kit::editor::NodePtr> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(std::make_shared<kit::editor::ParagraphNode>(QStringLiteral("n%1").arg(i),
                                                                     kit::editor::AttributedText(QStringLiteral("line %1").arg(i))));
    auto document = std::make_shared<kit::editor::MutableDocument>(std::move(lines));
    kit::editor::Editor editor(kit::editor::EditContext(document, std::make_shared<kit::editor::DocumentComposer>()),
                               kit::editor::defaultRequestHandlers());
    std::function<void(kit::editor::DocumentEditorView*)> viewShown;
    QStringList pressed;
    TaskDetailsPage::Services s;
    s.makeNotes = [&viewShown](QWidget* parent, bool, std::function<void()>,
                               std::function<void(kit::editor::DocumentEditorView*)> onViewShown) -> QWidget* {
        auto* notes = new QWidget(parent);
        notes->setObjectName(QStringLiteral("made"));
        (new QVBoxLayout(notes))->setContentsMargins(0, 0, 0, 0);
        viewShown = std::move(onViewShown);
        return notes;
    };
    s.focusNotesEnd = [&pressed](QWidget* notes) { pressed << notes->objectName(); };
    int closes = 0;
    s.close = [&closes] { ++closes; };
    TaskDetailsPage* page = open(std::move(s), QSize(500, 600));
    kit::sliver::SliverScrollView* scroll = page->scrollView();
    const auto settle = [&] {
        for (int i = 0; i < 4; ++i) {
            clock.elapse(16ms);
            QApplication::processEvents();
        }
    };
    settle();
    const auto inScroll = [scroll](const QWidget* w) { return QRect(w->mapTo(scroll, QPoint()), w->size()); };
    auto* footer = page->findChild<QWidget*>(QStringLiteral("taskDetailsFooter"));
    ASSERT_NE(footer, nullptr);
    const int headerBottom = inScroll(page->toolbar()).bottom() + 1;
    EXPECT_GT(headerBottom, inScroll(page->titleField()).bottom()) << "the header is the toolbar's content";
    EXPECT_EQ(inScroll(footer), QRect(0, headerBottom, scroll->width(), scroll->height() - headerBottom)) << "the end fills the page";
    EXPECT_DOUBLE_EQ(scroll->viewport().maxScrollExtent(), 0);
    QWidget* below = page->findChild<QWidget*>(QStringLiteral("taskDetailsBelowNotes"));
    ASSERT_NE(below, nullptr);
    QTest::mouseClick(below, Qt::LeftButton, {}, QPoint(below->width() / 2, 10));
    EXPECT_EQ(pressed, QStringList{"taskDetailsNotes"});

    kit::editor::DocumentEditorView::Props props;
    props.editor = &editor;
    props.stylesheet = kit::editor::Stylesheet::defaults();
    QPointer<kit::editor::DocumentEditorView> view = new kit::editor::DocumentEditorView(std::move(props));
    page->notes()->layout()->addWidget(view);
    ASSERT_TRUE(bool(viewShown));
    viewShown(view);
    settle();
    ASSERT_TRUE(view->isPageSegment());
    const double footerHeight = footer->height();
    EXPECT_NEAR(scroll->viewport().maxScrollExtent(), headerBottom + view->contentHeight() + footerHeight - scroll->height(), 1);
    EXPECT_EQ(inScroll(view).top(), headerBottom) << "under the header";
    EXPECT_EQ(inScroll(view).bottom() + 1, scroll->height()) << "as far as the page shows";
    EXPECT_GT(inScroll(footer).top(), scroll->height()) << "the end below the notes";
    EXPECT_NE(view->widgetForNode("n0"), nullptr);
    EXPECT_EQ(view->widgetForNode("n199"), nullptr);
    EXPECT_FALSE(page->toolbar()->values().collapsed);

    scroll->animateTo(scroll->viewport().maxScrollExtent(), 0, kit::Curve{});
    settle();
    EXPECT_EQ(inScroll(footer).bottom() + 1, scroll->height());
    EXPECT_EQ(inScroll(view).bottom() + 1, inScroll(footer).top()) << "the end right after the notes";
    EXPECT_NE(view->widgetForNode("n199"), nullptr);
    EXPECT_EQ(view->widgetForNode("n0"), nullptr) << "only what shows is built";
    EXPECT_TRUE(page->toolbar()->values().collapsed);
    EXPECT_EQ(page->toolbar()->title(), "Trip");
    // QUILLANE_GRAB_DIR keeps the collapsed bar over the notes in both themes (dark below).
    const QString grabDir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
    if (!grabDir.isEmpty()) window.grab().save(grabDir + "/details-collapsed-light.png");
    clock.elapse(300ms);
    EXPECT_DOUBLE_EQ(page->inputDividerOpacity(), 0.0) << "nothing below the end: the line has faded out";
    // Halfway up, the page goes on below the box: the line over it shows.
    scroll->animateTo(scroll->viewport().maxScrollExtent() / 2, 0, kit::Curve{});
    settle();
    EXPECT_DOUBLE_EQ(page->inputDividerOpacity(), 1.0);
    // Notes made again for the dark theme: the page comes back to where it stood once their
    // view has joined it.
    const double stood = scroll->viewport().pixels();
    ASSERT_GT(stood, 0);
    viewShown = nullptr;
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();  // frames run before the new notes' editor comes
    ASSERT_TRUE(bool(viewShown));
    EXPECT_TRUE(view.isNull()) << "the old view went with its notes";
    kit::editor::DocumentEditorView::Props darkProps;
    darkProps.editor = &editor;
    darkProps.stylesheet = kit::editor::Stylesheet::defaults(true);
    view = new kit::editor::DocumentEditorView(std::move(darkProps));
    page->notes()->layout()->addWidget(view);
    viewShown(view);
    settle();
    EXPECT_TRUE(view->isPageSegment());
    EXPECT_NEAR(scroll->viewport().pixels(), stood, 1);
    EXPECT_TRUE(page->toolbar()->values().collapsed);
    if (!grabDir.isEmpty()) window.grab().save(grabDir + "/details-collapsed-dark.png");
    // Escape in the notes (which pass it on) gives the page the keyboard; the next one closes it.
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(page->hasFocus());
    EXPECT_EQ(closes, 0);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    delete page;
}

// The header's content keeps to 670 from its inset in a wide page and fills a narrow one; the
// bar's title of a completed task is in the secondary colour, an open one's in the primary.
TEST_F(TaskDetailsPageNotesTest, TheHeaderKeepsTo670AndTheBarsTitleShowsTheTaskCompleted) {
    TaskDetailsPage* page = open(TaskDetailsPage::Services{}, QSize(1200, 500));
    const auto rightOf = [page](const QWidget* w) { return w->mapTo(page->header(), QPoint(w->width(), 0)).x(); };
    for (const int width : {1200, 500}) {
        SCOPED_TRACE(width);
        window.resize(width, 500);
        page->setGeometry(window.rect());
        QApplication::processEvents();
        const int most = std::min(width - TaskDetailsPage::kHeaderInset, TaskDetailsPage::kHeaderInset + TaskDetailsPage::kHeaderMaxWidth);
        EXPECT_EQ(rightOf(page->titleField()), most);
        EXPECT_LE(rightOf(page->subHeader()), most);
    }
    const auto* bar = qobject_cast<zyn::ToolbarBarLayer*>(page->toolbar()->bar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->look().title, "Trip");
    EXPECT_FALSE(bar->look().titleSecondary);
    TaskItemModel done;
    done.id = "t1";
    done.title = "Trip";
    done.completedAt = zyn::UtcDateTime(2026, 12, 30, 9, 0);
    task.add(done);
    QApplication::processEvents();
    EXPECT_TRUE(bar->look().titleSecondary);
}

TEST_F(TaskDetailsPageTest, MarkAllIncompleteRunsOnlyAfterItsDialogConfirms) {
    task.add(model("Trip"));
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        openOptions();
        pressOption("markAllIncomplete");
        MarkAllIncompleteDialog* dialog = shownDialog<MarkAllIncompleteDialog>();
        ASSERT_NE(dialog, nullptr);
        clickOver(confirm ? dialog->confirmButton() : dialog->cancelButton());
        clock.elapse(std::chrono::seconds(1));
        EXPECT_EQ(calls, confirm ? QStringList{"mark incomplete t1"} : QStringList{});
    }
}

TEST_F(TaskDetailsPageTest, DeleteStartsBeforeThePageClosesAndAsksFirstForATaskWithNotes) {
    const QString started = QStringLiteral("delete t1 from TaskDetailsPage/context menu");
    // Without notes: at once, the delete started before the page closes.
    task.add(model("Buy milk"));
    openOptions();
    pressOption("delete");
    EXPECT_EQ(calls, (QStringList{started, "close"}));
    EXPECT_EQ(shownDialog<ConfirmationDialog>(), nullptr);
    deleting.add(true);
    EXPECT_EQ(calls.last(), "deleted");

    // With notes: "Delete this task?" first; a cancel keeps the page, a confirmation deletes.
    calls.clear();
    task.add(model("Plan trip", false, true));
    openOptions();
    pressOption("delete");
    ConfirmationDialog* ask = shownDialog<ConfirmationDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->props().title, "Delete this task?");
    ask->cancel();
    clock.elapse(std::chrono::seconds(1));
    EXPECT_TRUE(calls.isEmpty());
    openOptions();
    pressOption("delete");
    ask = shownDialog<ConfirmationDialog>();
    ASSERT_NE(ask, nullptr);
    ask->confirm();
    clock.elapse(std::chrono::seconds(1));
    EXPECT_EQ(calls, (QStringList{started, "close"}));
    // The page goes while the delete is still on its way; the delete still ends.
    delete page;
    page = nullptr;
    deleting.add(true);
    EXPECT_EQ(calls.last(), "deleted");
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The toolbar's favicon and source app on a page of their own: the favicon asks wait for the test,
// the source apps are looked up at once.
TEST(TaskDetailsPageLinksTest, TheTitlesLastLinkAndTheSourceAppOpenOnlyWebAddresses) {
    QWidget window;
    window.resize(600, 400);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    kit::PublishSubject<std::optional<TaskItemModel>> task;
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}}};
    std::map<QString, std::shared_ptr<kit::PublishSubject<QString>>> favicons;
    QStringList asked, opened, errors;
    TaskDetailsPage::Services s;
    s.taskId = "t1";
    TaskDetailsViewModel::Services watches;
    watches.watchTask = [&task](QString) { return task.stream(); };
    watches.watchUsers = [&users] { return users.stream(); };
    watches.getSourceApp = [](QString id) -> QCoro::Task<SourceApp> {
        if (id == "unknown") throw kit::StateError("No source app found for unknown");
        SourceApp app;
        app.id = id;
        app.names = {{"de", "Post"}, {"default", id == "mail" ? "Mail" : "Chat"}};
        if (id == "mail") app.appIcons = {{"64x64", "https://icons.example.org/mail.png"}};
        co_return app;
    };
    s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
    s.links.linkPatterns = std::make_shared<const AutoStyleTextPatterns>();
    s.links.getFavicon = [&](QString link) -> QCoro::Task<std::optional<QString>> {
        asked << link;
        auto& answer = favicons[link];
        if (!answer) answer = std::make_shared<kit::PublishSubject<QString>>();
        kit::Stream<QString> answered = answer->stream();
        co_return co_await kit::first(answered);
    };
    s.links.openUrl = [&opened](const QString& url) { opened << url; };
    s.showError = [&errors](const QString& message) { errors << message; };
    auto* page = new TaskDetailsPage(std::move(s), &window);
    page->setGeometry(window.rect());
    window.show();
    const auto shown = [&](const QString& title, std::optional<QString> sourceAppId, std::optional<QString> url) {
        TaskItemModel t;
        t.id = "t1";
        t.title = title;
        if (sourceAppId) t.externalSource = ExternalSource{*sourceAppId, std::nullopt, url, std::nullopt};
        task.add(t);
        QCoreApplication::processEvents();
    };
    const auto answer = [&](const QString& link) {
        ASSERT_TRUE(favicons[link]) << link.toStdString();
        favicons[link]->add("https://icons.example.org/" + link);
        QCoreApplication::processEvents();
    };

    // A title with two links shows the favicon of the second; an answer for an older link is dropped.
    shown("Read https://a.example.org/x and b.example.org/y", "mail", QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(asked, QStringList{"b.example.org/y"});
    shown("Read c.example.org", "mail", QStringLiteral("javascript:alert(1)"));
    answer("b.example.org/y");
    EXPECT_EQ(page->links()->favicon(), nullptr) << "the title no longer ends with that link";
    answer("c.example.org");
    ASSERT_NE(page->links()->favicon(), nullptr);
    EXPECT_TRUE(page->links()->favicon()->isVisible());
    QTest::mouseClick(page->links()->favicon()->findChild<zyn::ZynButton*>(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"https://c.example.org"}) << "a bare domain opens with https";

    // The source app: its icon and default name; an address that is no web address is refused.
    ASSERT_NE(page->links()->sourceApp(), nullptr);
    const auto* name = page->links()->sourceApp()->findChild<QLabel*>("taskDetailsSourceAppName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Mail");
    EXPECT_GT(page->links()->sourceApp()->mapTo(page, QPoint()).x(), page->links()->favicon()->mapTo(page, QPoint()).x());
    QTest::mouseClick(page->links()->sourceApp(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1) << "nothing handed to the desktop";
    EXPECT_EQ(errors, QStringList{"Could not open javascript:alert(1)"});
    // QUILLANE_GRAB_DIR keeps the toolbar's pictures in both themes.
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) {
        window.grab().save(dir + "/details-links-light.png");
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        QCoreApplication::processEvents();
        window.grab().save(dir + "/details-links-dark.png");
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    }

    struct Case {
        const char* name;
        std::optional<QString> sourceAppId;
        std::optional<QString> url;
        bool button;
        QString label;
        bool enabled;
    };
    for (const Case& c : {Case{"a pill without an icon, opening its page", "chat", QStringLiteral("https://chat.example.org/m/1"), true, "Chat", true},
                          Case{"inert without an address", "chat", std::nullopt, true, "Chat", false},
                          Case{"a failed lookup keeps the app shown", "unknown", QStringLiteral("https://x.example.org"), true, "Chat", true},
                          Case{"none without a source", std::nullopt, std::nullopt, false, {}, false}}) {
        shown("Read c.example.org", c.sourceAppId, c.url);
        zyn::ZynButton* button = page->links()->sourceApp();
        ASSERT_EQ(button != nullptr, c.button) << c.name;
        if (!button) continue;
        EXPECT_EQ(button->props().label, c.label) << c.name;
        EXPECT_EQ(bool(button->props().onPressed), c.enabled) << c.name;
        if (c.enabled) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(opened.last(), *c.url) << c.name;
        }
    }
    delete page;
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The route's autofocus: once the task shows (not before), the page takes the keyboard from the
// line that opened it, unless the route asked for nothing.
TEST_F(TaskDetailsPageNotesTest, TheRoutesAutofocusGivesThePageTheKeyboardOnceTheTaskShows) {
    struct Case {
        TaskDetailsAutofocus mode;
        bool pageFocused;
    };
    for (const Case& c : {Case{TaskDetailsAutofocus::none, false}, Case{TaskDetailsAutofocus::root, true}}) {
        window.resize(500, 500);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        auto* line = new QLineEdit(&window);
        line->show();
        window.show();
        QApplication::setActiveWindow(&window);
        line->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(line->hasFocus());
        TaskDetailsPage::Services s;
        s.taskId = "t1";
        s.autofocus = c.mode;
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        auto* page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(0, 40, 500, 460);
        page->show();
        QApplication::processEvents();
        EXPECT_TRUE(line->hasFocus()) << "nothing is taken while the task is unknown";
        TaskItemModel t;
        t.id = "t1";
        t.title = "Trip";
        task.add(t);
        QApplication::processEvents();
        EXPECT_EQ(page->hasFocus(), c.pageFocused) << int(c.mode);
        EXPECT_EQ(line->hasFocus(), !c.pageFocused) << int(c.mode);
        // A later update of the task takes nothing again.
        line->setFocus();
        t.title = "Trip to Rome";
        task.add(t);
        QApplication::processEvents();
        EXPECT_TRUE(line->hasFocus()) << int(c.mode);
        delete page;
        delete line;
    }
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The conversation under the lines and the box below it, on a page of task "t1" whose messages
// come from `messages`; what the box sends is recorded.
class TaskDetailsPageChatTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::BehaviorSubject<std::optional<TaskItemModel>> task{std::optional<TaskItemModel>(TaskItemModel{.id = "t1", .title = "Trip"})};
    kit::BehaviorSubject<std::vector<User>> users{std::vector<User>{User{.id = "me", .firstName = "Me"}}};
    kit::BehaviorSubject<std::vector<ChatMessage>> messages{std::vector<ChatMessage>{}};
    QStringList sent;
    QStringList completions;
    TaskDetailsPage* page = nullptr;

    static ChatMessage message(const QString& id, bool own, zyn::Iso8601Value at, const QString& text = QStringLiteral("Hi")) {
        ChatMessage m;
        m.id = id;
        m.message = text;
        m.isAuthorCurrentUser = own;
        m.displayName = own ? QStringLiteral("Me Myself") : QStringLiteral("Anna Smith");
        m.authorId = own ? QStringLiteral("me") : QStringLiteral("anna");
        m.createdAt = at;
        return m;
    }
    // Enough messages of one day that the conversation goes on below what shows.
    static std::vector<ChatMessage> many(int count) {
        std::vector<ChatMessage> all;
        for (int i = 0; i < count; ++i)
            all.push_back(message("m" + QString::number(i), i % 2 == 0, zyn::UtcDateTime(2026, 12, 29, 9, i), "Line " + QString::number(i)));
        return all;
    }

    void open(TaskDetailsAutofocus autofocus, QSize size = QSize(500, 600)) {
        window.resize(size);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        TaskDetailsPage::Services s;
        s.taskId = "t1";
        s.autofocus = autofocus;
        s.close = [this] { sent << "closed"; };
        s.setCompleted = [this](QString id, bool done) -> QCoro::Task<> {
            completions << id + (done ? " done" : " open");
            co_return;
        };
        TaskDetailsViewModel::Services watches;
        watches.watchTask = [this](QString) { return task.stream(); };
        watches.watchUsers = [this] { return users.stream(); };
        watches.watchMessages = [this](QString) { return messages.stream(); };
        watches.sendMessage = [this](QString id, QString text, std::optional<QStringList>) -> QCoro::Task<> {
            sent << id + ": " + text;
            co_return;
        };
        s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
        page = new TaskDetailsPage(std::move(s), &window);
        page->setGeometry(window.rect());
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    void TearDown() override {
        delete page;
        clock.elapse(std::chrono::seconds(1));
    }
    QWidget* box() const { return &page->messageInput()->editor(); }
    // The page's scrolling: how far down it is, and how far it goes.
    double offset() const { return page->scrollView()->viewport().pixels(); }
    double end() const { return page->scrollView()->viewport().maxScrollExtent(); }
    void scrollTo(double y) const {
        page->scrollView()->animateTo(y, 0, kit::Curve{});
        page->scrollView()->layoutNow();
    }
};

// The messages by day, oldest day first, each day in the delivered order; the signed-in person's
// own on the right, other people's on the left with the author's first name; no rule, no area
// without messages.
TEST_F(TaskDetailsPageChatTest, TheConversationShowsByDayOwnMessagesOnTheRight) {
    open(TaskDetailsAutofocus::none);
    EXPECT_FALSE(page->messages()->isVisible()) << "nothing without messages";
    messages.add({message("b", false, zyn::UtcDateTime(2026, 12, 30, 10, 0)), message("a", true, zyn::UtcDateTime(2026, 12, 29, 9, 0)),
                  message("c", true, zyn::UtcDateTime(2026, 12, 30, 11, 0))});
    QApplication::processEvents();
    ASSERT_TRUE(page->messages()->isVisible());
    const QStringList rows = page->messages()->shownRows();
    ASSERT_EQ(rows.size(), 5) << rows.join(" | ").toStdString();
    EXPECT_EQ(rows[0], "Tuesday, December 29");
    EXPECT_TRUE(rows[1].startsWith("a mine ")) << rows[1].toStdString();
    EXPECT_EQ(rows[2], "Wednesday, December 30");
    EXPECT_TRUE(rows[3].startsWith("b theirs ")) << rows[3].toStdString();
    EXPECT_TRUE(rows[4].startsWith("c mine ")) << rows[4].toStdString();
    QWidget* mine = page->messages()->bubbleOf("c");
    QWidget* theirs = page->messages()->bubbleOf("b");
    ASSERT_TRUE(mine && theirs);
    // Every row stands 24 in from the page's sides (the lines above it 28).
    for (QWidget* row : page->messages()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (row->isHidden()) continue;
        const QRect box(row->mapTo(page, QPoint()), row->size());
        EXPECT_EQ(box.left(), 24) << row->objectName().toStdString();
        EXPECT_EQ(page->width() - 1 - box.right(), 24) << row->objectName().toStdString();
    }
    const QWidget* ruleAbove = page->findChild<QWidget*>(QStringLiteral("taskDetailsMessagesRule"));
    ASSERT_NE(ruleAbove, nullptr);
    EXPECT_EQ(ruleAbove->mapTo(page, QPoint()).x(), 28);
    const int middle = page->messages()->width() / 2;
    EXPECT_GT(mine->mapTo(page->messages(), mine->rect().center()).x(), middle) << "own on the right";
    EXPECT_LT(theirs->mapTo(page->messages(), theirs->rect().center()).x(), middle) << "others' on the left";
    auto* author = theirs->findChild<QLabel*>("taskDetailsMessageAuthor");
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->text(), "Anna") << "the first word of the name";
    EXPECT_EQ(mine->findChild<QLabel*>("taskDetailsMessageAuthor"), nullptr);
    EXPECT_GT(page->messages()->mapTo(page, QPoint()).y(), page->accessLine()->mapTo(page, QPoint()).y()) << "under the lines";
    auto* rule = page->findChild<QWidget*>(QStringLiteral("taskDetailsMessagesRule"));
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->isVisible());
    EXPECT_LT(rule->mapTo(page, QPoint()).y(), page->messages()->mapTo(page, QPoint()).y());
    for (const QWidget* line : {page->authorRow(), static_cast<QWidget*>(page->accessLine())})
        if (line->isVisible()) {
            EXPECT_LT(rule->mapTo(page, QPoint()).y(), line->mapTo(page, QPoint()).y()) << "the rule above the lines";
        }
    const QRect conversation(page->messages()->mapTo(page, QPoint()), page->messages()->size());
    EXPECT_LE(conversation.bottom(), page->messageInput()->mapTo(page, QPoint()).y()) << "the box below, the page's end above it";
    // Made again for another theme on the shown page: as tall as before (it was measured before
    // its new rows showed, a sliver).
    const int tall = page->messages()->height();
    EXPECT_GT(tall, 100);
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    QApplication::processEvents();
    page->scrollView()->layoutNow();
    EXPECT_EQ(page->messages()->height(), tall);
    EXPECT_EQ(page->messages()->shownRows(), rows);
    messages.add({});
    EXPECT_FALSE(page->messages()->isVisible());
    EXPECT_FALSE(rule->isVisible()) << "no rule without messages";
}

// Enter sends the trimmed text and empties the box; blanks are not sent and stay; Shift+Enter
// breaks the line; the send button shows with text, sends, and goes even when blanks stay.
TEST_F(TaskDetailsPageChatTest, EnterOrTheSendButtonSendsTheTrimmedTextAndNeverBlanks) {
    open(TaskDetailsAutofocus::none);
    page->messageInput()->focusInput();
    EXPECT_FALSE(page->messageInput()->sendButton()->isVisible());
    QTest::keyClicks(box(), "  Ship it ");
    EXPECT_TRUE(page->messageInput()->sendButton()->isVisible());
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{"t1: Ship it"});
    EXPECT_EQ(page->messageInput()->text(), "");
    EXPECT_FALSE(page->messageInput()->sendButton()->isVisible());
    QTest::keyClicks(box(), "   ");
    QTest::keyClick(box(), Qt::Key_Enter);
    EXPECT_EQ(sent.size(), 1) << "blanks are never sent";
    EXPECT_EQ(page->messageInput()->text(), "   ");
    QTest::mouseClick(page->messageInput()->sendButton(), Qt::LeftButton, {}, page->messageInput()->sendButton()->rect().center());
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(page->messageInput()->sendButton()->isVisible()) << "the button goes, the blanks stay";
    EXPECT_EQ(page->messageInput()->text(), "   ");
    page->messageInput()->clear();
    const int oneLine = page->messageInput()->height();
    QTest::keyClicks(box(), "first");
    QTest::keyClick(box(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box(), "second");
    EXPECT_EQ(sent.size(), 1) << "Shift+Enter breaks the line";
    EXPECT_GT(page->messageInput()->height(), oneLine) << "the box grows with its lines";
    QTest::mouseClick(page->messageInput()->sendButton(), Qt::LeftButton, {}, page->messageInput()->sendButton()->rect().center());
    EXPECT_EQ(sent, (QStringList{"t1: Ship it", "t1: first\nsecond"}));
    EXPECT_TRUE(page->messageInput()->hasInputFocus());
}

// "message": the conversation scrolls to its newest message (after 300 ms, over 240 ms), then the
// box takes the keyboard; Escape gives it to the page, a second Escape closes; Ctrl+D in the box
// completes the task. The line over the box shows while the conversation goes on below.
TEST_F(TaskDetailsPageChatTest, OpenedForAMessageItScrollsToTheNewestThenTheBoxTakesTheKeyboard) {
    messages.add(many(40));
    // Scrolled away from its end, as a page whose conversation was read up.
    open(TaskDetailsAutofocus::message);
    ASSERT_TRUE(page->messages()->isVisible());
    ASSERT_GT(end(), 0) << "the page is taller than what shows";
    EXPECT_EQ(offset(), 0);
    EXPECT_FALSE(page->messageInput()->hasInputFocus());
    EXPECT_DOUBLE_EQ(page->inputDividerOpacity(), 1.0) << "the page goes on below";
    EXPECT_DOUBLE_EQ(page->inputBackdropOpacity(), 1.0) << "blurred behind the box";
    // The box lies over the page, which goes on under it.
    const QWidget* scroll = page->scrollView();
    EXPECT_GT(scroll->mapTo(page, QPoint(0, scroll->height())).y(), page->messageInput()->mapTo(page, QPoint()).y());
    EXPECT_FALSE(page->toolbar()->values().collapsed);
    clock.elapse(std::chrono::milliseconds(299));
    EXPECT_EQ(offset(), 0) << "not before 300 ms";
    clock.elapse(std::chrono::milliseconds(120));
    EXPECT_GT(offset(), 0);
    EXPECT_LT(offset(), end()) << "on its way";
    EXPECT_FALSE(page->messageInput()->hasInputFocus());
    clock.elapse(std::chrono::milliseconds(200));
    EXPECT_EQ(offset(), end());
    EXPECT_TRUE(page->messageInput()->hasInputFocus());
    // The header has scrolled away under the bar, which shows the task's title.
    EXPECT_TRUE(page->toolbar()->values().collapsed);
    EXPECT_EQ(page->toolbar()->title(), "Trip");
    EXPECT_GT(page->toolbar()->values().titleOpacity, 0.9);
    // At the end with an empty box, the line fades out over 300 ms.
    clock.elapse(std::chrono::milliseconds(150));
    EXPECT_GT(page->inputDividerOpacity(), 0.0);
    EXPECT_LT(page->inputDividerOpacity(), 1.0);
    clock.elapse(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(page->inputDividerOpacity(), 0.0);
    EXPECT_DOUBLE_EQ(page->inputBackdropOpacity(), 0.0) << "the blur goes with the line";
    // At the end the conversation's last message stands above the box.
    const QWidget* last = page->messages()->bubbleOf("m39");
    ASSERT_NE(last, nullptr);
    EXPECT_LE(last->mapTo(page, QPoint(0, last->height())).y(), page->messageInput()->mapTo(page, QPoint()).y());
    QTest::keyClicks(box(), "x");
    EXPECT_DOUBLE_EQ(page->inputDividerOpacity(), 1.0) << "shown at once while the box holds text";

    QTest::keyClick(box(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(completions, QStringList{"t1 done"});
    EXPECT_EQ(page->messageInput()->text(), "x") << "the key is the page's";
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_TRUE(page->hasFocus());
    EXPECT_FALSE(sent.contains("closed"));
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(sent.contains("closed"));
}

// The page opens at its top (the header); read down to its end it keeps there as messages
// arrive, read up it stays; a message sent scrolls to it.
TEST_F(TaskDetailsPageChatTest, TheNewestMessageStaysInSightAsMessagesArrive) {
    messages.add(many(40));
    open(TaskDetailsAutofocus::none);
    ASSERT_GT(end(), 0);
    EXPECT_EQ(offset(), 0) << "the page opens at its header";
    scrollTo(end());
    const double before = end();
    messages.add(many(45));
    QApplication::processEvents();
    EXPECT_GT(end(), before);
    EXPECT_EQ(offset(), end());
    // Read up: another message leaves the page where it is.
    scrollTo(100);
    messages.add(many(46));
    QApplication::processEvents();
    EXPECT_EQ(offset(), 100);
    // A message sent: the page scrolls down to it.
    page->messageInput()->focusInput();
    QTest::keyClicks(box(), "Done");
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(sent, QStringList{"t1: Done"});
    messages.add(many(47));
    clock.elapse(std::chrono::milliseconds(600));
    EXPECT_EQ(offset(), end());
}

// Read up into the conversation, the message at the top of the view stays where it shows, the same
// widget, while rows above it come and go; one arriving below moves nothing.
TEST_F(TaskDetailsPageChatTest, ReadUpTheMessageAtTheTopStaysWhereItShowsAsRowsAboveChange) {
    std::vector<ChatMessage> shown = many(40);
    messages.add(shown);
    open(TaskDetailsAutofocus::none);
    QWidget* reading = page->messages()->bubbleOf("m20");
    ASSERT_NE(reading, nullptr);
    // Its top 40 below the view's, the row above it cut by the view's top.
    scrollTo(offset() + reading->mapTo(page->scrollView(), QPoint()).y() - 40);
    ASSERT_LT(offset(), end()) << "read up, not at the end";
    const int y = reading->mapTo(page, QPoint()).y();
    ASSERT_GT(y, 0);
    ASSERT_LT(y, page->height() / 2);
    const auto suggestion = [] {
        ChatMessage m = message("s", true, zyn::UtcDateTime(2026, 12, 29, 9, 4), "259200");
        m.messageType = MessageType::dueDateChangeSuggested;
        return m;
    };
    struct Change {
        const char* what;
        std::function<void()> change;
        int moves;  // the offset's change: > 0 down, < 0 up, 0 none
    };
    const std::vector<Change> changes{
        {"an earlier day's message", [&] { shown.insert(shown.begin(), message("e", false, zyn::UtcDateTime(2026, 12, 28, 9, 0))); }, 1},
        {"a late suggestion above", [&] { shown.insert(shown.begin() + 5, suggestion()); }, 1},
        {"a message above removed", [&] { shown.erase(shown.begin() + 8); }, -1},
        {"a message above edited longer", [&] { shown[10].message = QString("A much longer line ").repeated(20); }, 1},
        {"a message below arrives", [&] { shown.push_back(message("m40", false, zyn::UtcDateTime(2026, 12, 29, 9, 40))); }, 0},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const double was = offset();
        c.change();
        messages.add(shown);
        QApplication::processEvents();
        EXPECT_EQ(page->messages()->bubbleOf("m20"), reading) << "the same widget";
        EXPECT_EQ(reading->mapTo(page, QPoint()).y(), y) << "where it showed";
        if (c.moves > 0) EXPECT_GT(offset(), was);
        else if (c.moves < 0) EXPECT_LT(offset(), was);
        else EXPECT_EQ(offset(), was);
    }
    // Read down to the end, the page follows the newest.
    scrollTo(end());
    shown.push_back(message("m41", true, zyn::UtcDateTime(2026, 12, 29, 9, 41)));
    messages.add(shown);
    QApplication::processEvents();
    EXPECT_EQ(offset(), end());
    const QWidget* newest = page->messages()->bubbleOf("m41");
    ASSERT_NE(newest, nullptr);
    EXPECT_LE(newest->mapTo(page, QPoint(0, newest->height())).y(), page->messageInput()->mapTo(page, QPoint()).y()) << "in sight above the box";
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// While the title is edited, the page's action-bar overlay holds the title's bar with the task's
// due date, assignee and labels (the desktop's overlay shows none of it); leaving the title takes
// it back; the next edit gets a bar of the task as it is then.
TEST_F(TaskDetailsPageNotesTest, TheTitleBeingEditedHandsTheOverlayTheTasksBar) {
    window.resize(500, 500);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    users.add({User{.id = "me", .firstName = "Me"}, User{.id = "ben", .firstName = "Ben", .lastName = "Bell"}});
    TaskDetailsPage::Services s;
    s.taskId = "t1";
    s.autofocus = TaskDetailsAutofocus::none;
    s.recognizers = testing::sharedRecognizers();
    TaskDetailsViewModel::Services watches;
    watches.watchTask = [this](QString) { return task.stream(); };
    watches.watchUsers = [this] { return users.stream(); };
    s.viewModel = std::make_shared<TaskDetailsViewModel>(std::move(watches));
    auto* page = new TaskDetailsPage(std::move(s), nullptr);
    auto* overlay = new ActionBarOverlay(page, &window);
    overlay->setGeometry(window.rect());
    window.show();
    QApplication::setActiveWindow(&window);
    TaskItemModel t;
    t.id = "t1";
    t.title = "Trip";
    t.assigneeId = "ben";
    t.labels = {"errand"};
    task.add(t);
    QApplication::processEvents();
    EXPECT_EQ(overlay->bar(), nullptr);
    page->titleField()->focusTitle();
    QApplication::processEvents();
    ASSERT_NE(page->titleActionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), page->titleActionBar());
    EXPECT_EQ(overlay->tapRegionGroupId(), std::optional<QString>(TaskDetailsPage::kTitleTapGroup));
    EXPECT_EQ(page->titleActionBar()->dueText(), "Due date");
    EXPECT_EQ(page->titleActionBar()->assigneeText(), "Ben Bell");
    EXPECT_EQ(page->titleActionBar()->labelsText(), "errand");
    EXPECT_FALSE(page->titleActionBar()->isVisible()) << "the desktop shows no floating bar";
    page->setFocus(Qt::OtherFocusReason);
    clock.elapse(std::chrono::milliseconds(300));
    QApplication::processEvents();
    EXPECT_EQ(overlay->bar(), nullptr) << "taken back when the title is left";
    t.labels = {"errand", "home"};
    task.add(t);
    page->titleField()->focusTitle();
    QApplication::processEvents();
    ASSERT_NE(overlay->bar(), nullptr);
    EXPECT_EQ(page->titleActionBar()->labelsText(), "errand, home");
    delete overlay;
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// Under a phone's compact layout the page registers its bottom bar under its route path: the
// row of block types ("New task" first), which never takes the keyboard, cross-fades with a
// list's bar and slides in over others; a press puts a new line of its type into the notes; the
// registration goes with the page.
TEST_F(TaskDetailsPageNotesTest, InTheCompactLayoutThePageRegistersItsBlockTypesBar) {
    zyn::HostPlatformScope phone(zyn::HostPlatform{.isIOS = true});
    std::vector<std::function<void()>> posted;
    GlobalBottomNavigationBarScope scope(&window, {}, [&posted](std::function<void()> f) { posted.push_back(std::move(f)); }, true);
    QStringList added;
    TaskDetailsPage::Services s;
    s.bottomBarPath = QStringLiteral("/inbox/tasks/t1");
    s.makeNotes = [](QWidget* parent, bool, std::function<void()>, std::function<void(kit::editor::DocumentEditorView*)>) -> QWidget* { return new QLabel(QStringLiteral("notes"), parent); };
    s.addNotesLine = [&added](QWidget* notes, BlockType type) { added << notes->objectName() + " " + blockTypeName(type); };
    std::vector<QRectF> talks;
    s.openTalk = [&talks](QWidget*, QRectF button) { talks.push_back(button); };
    TaskDetailsPage* page = open(std::move(s), QSize(400, 700));
    for (auto& f : std::exchange(posted, {})) f();
    ASSERT_EQ(scope.contentBuilders().count("/inbox/tasks/t1"), 1u);
    const GlobalBottomNavigationBarContent content = scope.contentBuilders().at("/inbox/tasks/t1")();
    EXPECT_EQ(content.type, BottomBarContentType::taskDetails);
    EXPECT_EQ(content.animationFrom(BottomBarContentType::document), BottomBarContentAnimation::fade);
    EXPECT_EQ(content.animationFrom(std::nullopt), BottomBarContentAnimation::slide);
    ASSERT_TRUE(bool(content.child));
    QWidget host;
    auto* bar = qobject_cast<TaskDetailsBottomNavigationBar*>(content.child(&host));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    const std::vector<BlockType>& types = TaskDetailsBottomNavigationBar::blockTypes();
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), BlockType::task);
    auto* task = static_cast<zyn::ZynButton*>(bar->button(BlockType::task));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->props().label, "New task");
    for (BlockType type : types) {
        QWidget* button = bar->button(type);
        ASSERT_NE(button, nullptr) << blockTypeName(type).toStdString();
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    host.resize(600, 52);
    bar->setGeometry(host.rect());
    zyn::QuillaneTheme::provide(&host, zyn::QuillaneThemeData());
    host.show();
    QApplication::processEvents();
    if (const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR"); !dir.isEmpty()) {
        host.grab().save(dir + "/details-bottom-bar-light.png");
        zyn::QuillaneTheme::provide(&host, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        QApplication::processEvents();
        host.grab().save(dir + "/details-bottom-bar-dark.png");
    }
    for (BlockType type : {BlockType::heading2, BlockType::task}) {
        QWidget* button = bar->button(type);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(added, (QStringList{"taskDetailsNotes heading2", "taskDetailsNotes task"}));
    // Talk, second, opens the dictation from its button and adds no line.
    EXPECT_EQ(types[1], BlockType::talk);
    auto* talk = static_cast<zyn::ZynButton*>(bar->button(BlockType::talk));
    QTest::mouseClick(talk, Qt::LeftButton, {}, talk->boxRect().center().toPoint());
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0], QRectF(talk->mapTo(&host, talk->boxRect().topLeft().toPoint()), talk->boxRect().size()));
    EXPECT_EQ(added.size(), 2);
    delete page;
    EXPECT_EQ(scope.contentBuilders().count("/inbox/tasks/t1"), 0u) << "gone with the page";
}

}  // namespace
}  // namespace quillane
