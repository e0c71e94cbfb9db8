/*
 * Runs SharedContentViewModel and acceptSharedText without a page, each service replaced by a
 * lambda that answers from the fixture or records what it was given. A test sets the share to hand
 * out, initializes a model, edits it and reads back the pending task, the created tasks and the
 * inbox. The pending task belongs to the fixture and not to a model, so it carries over from one
 * model to the next until initialize replaces it. Link titles are answered by hand, which lets a
 * test choose when an answer arrives relative to a newer share or a disposal.
 */
#include "ui/quillane/ui/shared_content/shared_content_view_model.h"

#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillane {
namespace {

User user(const QString& id) {
    User u;
    u.id = id;
    return u;
}

// The service lambdas capture this fixture, so a model must not be used after it. The clock stands
// before the scope because the scope is built from it.
struct SharedContentFixture : ::testing::Test {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    SharedContentPendingTask pending;
    SharedContentService shared{QStringLiteral("Buy milk"), SharedContentKind::text};
    kit::PublishSubject<std::vector<User>> users;
    std::vector<NewTask> created;
    QStringList inbox;
    int notifications = 0;

    // The share is read when the model asks for it, so assigning `shared` before an initialize is
    // enough to change what that initialize sees. No urlTitle is given: a link shared through this
    // model must initialize without one.
    std::shared_ptr<SharedContentViewModel> make() {
        SharedContentViewModel::Services s;
        s.pending = &pending;
        s.sharedContent = [this] { return shared; };
        s.accountId = [] { return QStringLiteral("alice"); };
        s.watchUsers = [this] { return users.stream(); };
        // The id follows the number of tasks recorded so far, so the first one after a clear is
        // "t1".
        s.createTask = [this](NewTask task) -> QCoro::Task<QString> {
            created.push_back(task);
            co_return QStringLiteral("t%1").arg(created.size());
        };
        s.addToInbox = [this](QString id) -> QCoro::Task<> {
            inbox << id;
            co_return;
        };
        auto model = std::make_shared<SharedContentViewModel>(std::move(s));
        model->addListener([this] { ++notifications; });
        return model;
    }
    // Runs the creation to its end and returns its result, so `created` and `inbox` can be checked
    // right after it.
    bool create(SharedContentViewModel& model) { return kit::runPostedUntilDone(model.createTask()); }
};

// A shared link's page title is read once per share; the answer shows only for the share it was
// asked for, and only while the view model lives.
TEST_F(SharedContentFixture, ASharedLinksPageTitleIsReadForItsShareOnly) {
    QStringList asked;
    // One completer per title request, in the order asked: 0 is the post, 1 is page a, 2 is page b
    // and 3 is the request cut off by dispose.
    std::vector<kit::Completer<std::optional<QString>>> answers;
    const auto withTitles = [&](SharedContentViewModel::Services& s) {
        s.urlTitle = [&](QString url) -> QCoro::Task<std::optional<QString>> {
            asked << url;
            answers.emplace_back();
            co_return co_await answers.back().future();
        };
    };
    // Hides the fixture's make to add urlTitle. The account, creation and inbox services stay
    // empty, so a model from here can be initialized and read but must not create a task. The
    // fixture's notification count does not follow it either.
    const auto make = [&] {
        SharedContentViewModel::Services s;
        s.pending = &pending;
        s.sharedContent = [this] { return shared; };
        s.watchUsers = [this] { return users.stream(); };
        withTitles(s);
        return std::make_shared<SharedContentViewModel>(std::move(s));
    };
    // An answer resumes the waiting coroutine through the event loop, and one resumption can post
    // another, hence several passes.
    const auto settle = [] {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    };

    // Text: nothing is read.
    auto model = make();
    model->initialize();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(model->linkTitle(), QString());

    // A link, its title answered.
    shared = SharedContentService{QStringLiteral(" https://example.com/post "), SharedContentKind::url};
    model->initialize();
    // The spaces around the shared address are gone from the request. Stopping here on a mismatch
    // also keeps answers.back() from being called on an empty list.
    ASSERT_EQ(asked, QStringList{QStringLiteral("https://example.com/post")});
    int notified = 0;
    // Added after initialize, so the count holds just the title's arrival.
    model->addListener([&] { ++notified; });
    answers.back().complete(std::optional<QString>(QStringLiteral("A post")));
    settle();
    EXPECT_EQ(model->linkTitle(), QStringLiteral("A post"));
    EXPECT_EQ(notified, 1);

    // A new share before the older answer comes: the older answer is dropped; a page without a
    // title, or one that cannot be read, leaves none.
    shared = SharedContentService{QStringLiteral("https://example.com/a"), SharedContentKind::url};
    model->initialize();
    EXPECT_EQ(model->linkTitle(), QString()) << "the earlier share's title goes with it";
    shared = SharedContentService{QStringLiteral("https://example.com/b"), SharedContentKind::url};
    model->initialize();
    ASSERT_EQ(answers.size(), 3u);
    // Page a answers while page b is the current share. Without the check of the request number
    // its title would appear under b's link.
    answers[1].complete(std::optional<QString>(QStringLiteral("Page A")));
    settle();
    EXPECT_EQ(model->linkTitle(), QString());
    // The failure must end inside the view model: the title stays empty and nothing is thrown into
    // the event loop.
    answers[2].completeError(std::make_exception_ptr(std::runtime_error("refused")));
    settle();
    EXPECT_EQ(model->linkTitle(), QString());

    // Disposed before the answer: nothing of it is kept or told.
    model->initialize();
    model->dispose();
    // Read after dispose, so a notification from the initialize or the dispose itself is not
    // mistaken for one caused by the late answer.
    const int before = notified;
    answers.back().complete(std::optional<QString>(QStringLiteral("Late")));
    settle();
    EXPECT_EQ(model->linkTitle(), QString());
    EXPECT_EQ(notified, before);
}

TEST_F(SharedContentFixture, TheSharedTextBecomesAPendingTaskThatOutlivesItsPage) {
    bool initialized = false;
    {
        // The block destroys the first model, so what the second one sees can come only from the
        // fixture's pending task.
        auto first = make();
        first->initialize([&] { initialized = true; });
        // The callback has already run when initialize returns.
        EXPECT_TRUE(initialized);
        ASSERT_TRUE(first->pendingTask());
        EXPECT_EQ(first->pendingTask()->title, QStringLiteral("Buy milk"));
        EXPECT_TRUE(first->pendingTask()->id.isEmpty());
        EXPECT_TRUE(first->pendingTask()->isSeen);
        first->addLabel(QStringLiteral("home"));
        first->dispose();
    }
    // Another page of the engine sees the same pending task until it initializes.
    auto second = make();
    // No initialize yet: the second model shows what the first one left, label included.
    ASSERT_TRUE(second->pendingTask());
    EXPECT_EQ(second->pendingTask()->labels, QStringList{"home"});
    shared = {QStringLiteral("https://example.com/a"), SharedContentKind::url};
    second->initialize();
    EXPECT_EQ(second->pendingTask()->title, QStringLiteral("https://example.com/a"));
    // Initialize replaces the whole task and not just its title, so the label "home" does not pass
    // to the next share.
    EXPECT_TRUE(second->pendingTask()->labels.isEmpty());
    EXPECT_EQ(second->mediaType(), SharedContentKind::url);
    second->dispose();
}

TEST_F(SharedContentFixture, EditsChangeThePendingTaskAndEachNotifies) {
    auto model = make();
    model->initialize();
    // Sent after initialize, which is where the model begins to watch the users, and before the
    // count is read, so it does not add to the nine below.
    users.add({user("alice"), user("bob")});
    const int before = notifications;
    model->changeTitle(QStringLiteral("Buy oat milk"));
    model->addLabel(QStringLiteral("a"));
    model->addLabel(QStringLiteral("b"));
    model->addLabel(QStringLiteral("a"));
    model->removeLabel(QStringLiteral("a"));
    model->changeAssignee(user("bob"));
    const DueDate due{TaskDue::date(zyn::LocalDate(2027, 1, 5)), std::nullopt};
    model->changeDueDate(due);
    model->changeReminder(ReminderOffset{ReminderOffsetType::day, -1});
    model->changeDueDate(due);
    // Nine calls, nine notifications: one title, three labels added, one removed, one assignee,
    // two due dates and one reminder. Adding "a" a second time and setting the same due date again
    // count too, as edits are not compared with the old value.
    EXPECT_EQ(notifications, before + 9);
    const TaskItemModel& task = *model->pendingTask();
    EXPECT_EQ(task.title, QStringLiteral("Buy oat milk"));
    // The labels went a, b, a; removing "a" takes one occurrence and leaves b, a.
    EXPECT_EQ(task.labels, (QStringList{"b", "a"})) << "the first occurrence goes";
    ASSERT_TRUE(model->taskAssignee());
    EXPECT_EQ(model->taskAssignee()->id, QStringLiteral("bob"));
    EXPECT_TRUE(task.reminderOffset.has_value()) << "a new due keeps the reminder";
    // Clearing the due date leaves the reminder offset in place, so the two are cleared
    // separately.
    model->changeDueDate(std::nullopt);
    EXPECT_FALSE(model->pendingTask()->due);
    EXPECT_TRUE(model->pendingTask()->reminderOffset.has_value());
    model->clearLabels();
    model->changeAssignee(std::nullopt);
    EXPECT_TRUE(model->pendingTask()->labels.isEmpty());
    EXPECT_FALSE(model->taskAssignee());
    model->dispose();
}

TEST_F(SharedContentFixture, CreatingMakesTheTaskAndPutsItIntoTheInboxUnlessItIsSomeoneElses) {
    // The signed-in account is "alice". A task for "bob" is therefore made but kept out of the
    // inbox, while one without an assignee counts as one's own. Two spaces are a title; only the
    // empty string stops the creation.
    const struct {
        const char* name;
        QString title;
        std::optional<QString> assignee;
        bool made;
        bool inInbox;
    } cases[] = {
        {"plain", QStringLiteral("Buy milk"), std::nullopt, true, true},
        {"a blank title is kept as it is", QStringLiteral("  "), std::nullopt, true, true},
        {"assigned to oneself", QStringLiteral("Buy milk"), QStringLiteral("alice"), true, true},
        {"assigned to someone else", QStringLiteral("Buy milk"), QStringLiteral("bob"), true, false},
        {"empty title", QString(), std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the created id is "t1" every time and the inbox check can name
        // it.
        created.clear();
        inbox.clear();
        auto model = make();
        // The cases share one pending task; initialize drops the label and assignee left by the
        // case before. It also sets the title to "Buy milk", so the case's own title has to follow
        // it.
        model->initialize();
        model->changeTitle(c.title);
        if (c.assignee) model->changeAssignee(user(*c.assignee));
        model->addLabel(QStringLiteral("home"));
        EXPECT_EQ(create(*model), c.made) << c.name;
        // Stops the test before created[0] is read from an empty list.
        ASSERT_EQ(created.size(), c.made ? 1u : 0u) << c.name;
        if (c.made) {
            EXPECT_EQ(created[0].title, c.title) << c.name;
            EXPECT_EQ(created[0].scope, TaskCreationScope::sharedContent) << c.name;
            EXPECT_EQ(created[0].assigneeId, c.assignee) << c.name;
            EXPECT_EQ(created[0].labels, QStringList{"home"}) << c.name;
        }
        EXPECT_EQ(inbox, c.inInbox ? QStringList{"t1"} : QStringList{}) << c.name;
        model->dispose();
    }
}

TEST(SharedText, TextIsTakenAsALinkOnlyWhenItIsOneWebAddressAndTooLongTextIsRefused) {
    const IsValidSharedContentUseCase isValid(QStringLiteral("app.quillane.example"));
    // A kind of none means the text is refused. The last two rows stand on either side of the
    // limit: 10,000 units are taken, 10,001 are not. An address after other words, or one with
    // another scheme such as ftp, is still accepted, but as text.
    const struct {
        QString text;
        std::optional<SharedContentKind> kind;
    } cases[] = {
        {QStringLiteral("Buy milk"), SharedContentKind::text},
        {QStringLiteral("https://example.com/recipe?x=1"), SharedContentKind::url},
        {QStringLiteral("http://example.com"), SharedContentKind::url},
        {QStringLiteral("see https://example.com"), SharedContentKind::text},
        {QStringLiteral("ftp://example.com/file"), SharedContentKind::text},
        {QString(10'000, QLatin1Char('x')), SharedContentKind::text},
        {QString(10'001, QLatin1Char('x')), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<SharedContentService> taken = acceptSharedText(c.text, isValid);
        // Both sides must agree on refusal before *c.kind is read. The message is cut to 40
        // characters because two of the texts are thousands long.
        ASSERT_EQ(taken.has_value(), c.kind.has_value()) << c.text.left(40).toStdString();
        if (taken) {
            EXPECT_EQ(taken->kind, *c.kind) << c.text.left(40).toStdString();
            EXPECT_EQ(taken->text, c.text);
        }
    }
}

}  // namespace
}  // namespace quillane
