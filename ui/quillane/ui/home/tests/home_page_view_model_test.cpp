/*
 * Runs HomePageViewModel against in-memory subjects and callbacks instead of the real services.
 * HomeFakes hands the model a Collaborators whose functions capture the fakes; a test then pushes
 * a value into a subject, or calls the registered listener, and reads the model's getters straight
 * afterwards. The fakes are declared before the model in each test, so the model is destroyed
 * first, while the captured pointers are still valid. initialize() comes before any route or value
 * is sent.
 */
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/l10n/app_localizations.h"

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

namespace quillane {
namespace {

// Overriding toString() is enough to make a notification that can be queued. Two Notes have the
// same text, so a test tells them apart by shared_ptr identity.
struct Note final : UserNotification {
    QString toString() const override { return QStringLiteral("UserNotification(nextDue: x)"); }
};

// The lambdas capture `this`, so the object must stay where it is and outlive the model. A copy's
// fetchLanguages would still use the original's completer.
struct HomeFakes {
    kit::PublishSubject<bool> pending, connection, unread, cover, autoHide, forceHide;
    // A subject is made when its id is first watched, so the presence of a key shows that the
    // model asked for that list. Reading an unwatched id with operator[] inserts a null pointer.
    std::map<QString, std::shared_ptr<kit::PublishSubject<std::optional<HomeDocument>>>> documents;
    int sidebarToggles = 0;
    int languageFetches = 0;
    // The languages' fetch: answered when the test completes `languagesAnswer`.
    kit::Completer<void> languagesAnswer;
    // A test can replace this even after collaborators() was called, because fetchTalkLanguages
    // looks the member up at each call.
    std::function<QCoro::Task<>()> fetchLanguages = [this] { return languagesAnswer.future(); };
    std::vector<UserNotificationService::Listener> listeners;
    kit::PublishSubject<QString> refused;
    kit::PublishSubject<QString> storage;

    HomePageViewModel::Collaborators collaborators() {
        HomePageViewModel::Collaborators c;
        c.watchPendingAppUpdate = [this] { return pending.stream(); };
        c.watchConnectionState = [this] { return connection.stream(); };
        c.watchHasUnreadUpdates = [this] { return unread.stream(); };
        c.watchShowCoverImage = [this] { return cover.stream(); };
        c.watchAutoHideSidebar = [this] { return autoHide.stream(); };
        c.watchForceHideSidebar = [this] { return forceHide.stream(); };
        // `subject` is a reference into the map, so the new subject is stored there and a second
        // watch of the same id gets a stream of the same subject.
        c.watchDocument = [this](const QString& id) {
            auto& subject = documents[id];
            if (!subject) subject = std::make_shared<kit::PublishSubject<std::optional<HomeDocument>>>();
            return subject->stream();
        };
        // There is no co_await before the answer, so the tests can expect true right after
        // initialize().
        c.appUpdateInstalled = []() -> QCoro::Task<bool> { co_return true; };
        // The call is counted before the answer is made, so a fetch that never finishes still
        // counts.
        c.fetchTalkLanguages = [this] {
            ++languageFetches;
            return fetchLanguages();
        };
        c.toggleSidebarVisibility = [this] { ++sidebarToggles; };
        c.watchRefusedChanges = [this] { return refused.stream(); };
        c.watchStorageProblem = [this] { return storage.stream(); };
        // The remover empties the whole vector, which is enough for the single listener the tests
        // expect, and lets a test see the removal as an empty vector.
        c.addNotificationListener = [this](UserNotificationService::Listener listener) {
            listeners.push_back(std::move(listener));
            return std::function<void()>([this] { listeners.clear(); });
        };
        return c;
    }
};

// The path is taken from the parsed request, so the two fields agree as they would for one
// location.
kit::router::RouteData route(const char* path) {
    kit::router::RouteData data;
    data.request = kit::router::RouteLocation::parse(path);
    data.path = data.request.path;
    return data;
}

TEST(HomePageViewModel, PageTitlesByPath) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    model.initialize();
    // A deeper path keeps the title of its section (`/inbox/tasks/x` gives Inbox), and a path
    // without a title of its own falls back to Go Home. `/all-lists` names no single list, so it
    // too leaves documentId() empty.
    const std::pair<const char*, const char*> table[] = {
        {"/inbox", "Inbox"}, {"/inbox/tasks/x", "Inbox"}, {"/all-tasks", "Tasks"}, {"/settings/profile", "Settings"},
        {"/all-lists", "Lists"}, {"/today", "Go Home"},       {"/updates", "Go Home"}, {"/search", "Go Home"},
    };
    for (const auto& [path, title] : table) {
        model.routeChanged(route(path));
        EXPECT_EQ(model.title(), QString(title)) << path;
        EXPECT_FALSE(model.documentId()) << path;
    }
    EXPECT_EQ(model.appUpdateInstalled(), true);
}

// Opening the home screen asks for the dictation languages once, without waiting for them: a
// fetch that never answers, or one that fails, holds up nothing else.
TEST(HomePageViewModel, OpeningStartsTheDictationLanguagesFetchOnce) {
    // The same expectations hold in both runs: up to complete() the two fetches are equally
    // unanswered, and only the second one then throws.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "unanswered");
        HomeFakes fakes;
        // The inner coroutine takes the future as a parameter, which is moved into the coroutine
        // frame. A capture would live in the temporary lambda, which is gone by the time the
        // coroutine resumes.
        if (fails) fakes.fetchLanguages = [&fakes] {
            return [](QCoro::Task<> answered) -> QCoro::Task<> {
                co_await std::move(answered);
                throw std::runtime_error("No supported languages available");
            }(fakes.languagesAnswer.future());
        };
        HomePageViewModel model(fakes.collaborators());
        model.initialize();
        EXPECT_EQ(fakes.languageFetches, 1);
        EXPECT_EQ(model.appUpdateInstalled(), true);
        EXPECT_EQ(fakes.listeners.size(), 1u) << "the notifications are listened to after it";
        fakes.connection.add(false);
        EXPECT_TRUE(model.isOffline());
        model.routeChanged(route("/inbox"));
        EXPECT_EQ(fakes.languageFetches, 1) << "routes fetch nothing";
        // In the failing run this lets the coroutine go on to its throw; the count staying at 1
        // shows that a failure brings no second attempt.
        fakes.languagesAnswer.complete();
        EXPECT_EQ(fakes.languageFetches, 1);
    }
}

TEST(HomePageViewModel, AListPathWatchesItsRowAndLeavingItClearsTheId) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    model.initialize();
    model.routeChanged(route("/sidebar/lists/x"));
    // This must stop the test on failure: the next line would otherwise insert a null subject for
    // `x` and call through it.
    ASSERT_TRUE(fakes.documents.count("x"));
    fakes.documents["x"]->add(HomeDocument{"x", QString("🍋"), "Groceries"});
    EXPECT_EQ(model.documentId(), QString("x"));
    EXPECT_EQ(model.title(), QString("Groceries"));
    fakes.documents["x"]->add(HomeDocument{"x", QString("🍋"), "Market"});
    EXPECT_EQ(model.title(), QString("Market")) << "a rename follows without a route change";
    model.routeChanged(route("/inbox"));
    EXPECT_FALSE(model.documentId());
    EXPECT_EQ(model.emoji(), QString("🍋")) << "the emoji keeps its last value";
    // The subject still exists after the model stopped watching it, so the value is sent but must
    // reach nobody; a watch left over would turn the title into Late.
    fakes.documents["x"]->add(HomeDocument{"x", QString("🍋"), "Late"});
    EXPECT_EQ(model.title(), QString("Inbox")) << "the left list's row is no longer watched";
    // A list above another page is that list.
    model.routeChanged(route("/inbox/lists/y"));
    // The path alone does not set the id: the row has to arrive first, and nullopt stands for a
    // row that is not there.
    fakes.documents["y"]->add(std::nullopt);
    EXPECT_FALSE(model.documentId()) << "a list not in the database leaves the id none";
}

TEST(HomePageViewModel, TheAutoHideToggleFlipsAtOnceAndTheEqualStoredValueIsDropped) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    int notified = 0;
    model.addListener([&] { ++notified; });
    model.initialize();
    model.toggleAutoHideSidebar();
    EXPECT_TRUE(model.autoHideSidebar());
    EXPECT_EQ(fakes.sidebarToggles, 1);
    // Taken after the toggle, so the notifications of initialize() and of the toggle itself stay
    // out of the comparison.
    const int before = notified;
    fakes.autoHide.add(true);  // the stored value comes back equal
    EXPECT_EQ(notified, before);
    fakes.forceHide.add(true);
    EXPECT_TRUE(model.forceHideSidebar());
    fakes.connection.add(false);
    EXPECT_TRUE(model.isOffline());
    fakes.unread.add(true);
    fakes.unread.add(true);
    EXPECT_TRUE(model.hasUnreadUpdates());
}

TEST(HomePageViewModel, NotificationsQueueInOrderAndAreConsumedOneByOne) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    model.initialize();
    auto first = std::make_shared<Note>();
    auto second = std::make_shared<Note>();
    ASSERT_EQ(fakes.listeners.size(), 1u);
    // Calling the registered listener directly plays the part of the notification service.
    fakes.listeners[0](first);
    fakes.listeners[0](second);
    ASSERT_EQ(model.userNotifications().size(), 2u);
    EXPECT_EQ(model.userNotifications()[0], first);
    // Both notes read the same, so only the pointer comparison below proves that the right one was
    // taken out and the later one moved to the front.
    model.consumeNotification(first);
    ASSERT_EQ(model.userNotifications().size(), 1u);
    EXPECT_EQ(model.userNotifications()[0], second);
    // Disposed by hand, not by leaving the scope, so that the fakes can still be examined after
    // the remover ran.
    model.dispose();
    EXPECT_TRUE(fakes.listeners.empty()) << "disposing removes the listener";
}

TEST(HomePageViewModel, EachStorageProblemOfTheHelperThatComesQueuesItsOneLineOnce) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    model.initialize();
    // Reads the queue anew at each call. Nothing is consumed in this test, so the lines pile up
    // and the indexes below count from the first problem.
    const auto texts = [&] {
        std::vector<QString> shown;
        for (const auto& note : model.userNotifications()) shown.push_back(note->toString());
        return shown;
    };
    // With no problem before it, `none` is no recovery and queues nothing.
    fakes.storage.add(QStringLiteral("none"));
    EXPECT_TRUE(texts().empty());
    fakes.storage.add(QStringLiteral("cannotWrite"));
    fakes.storage.add(QStringLiteral("cannotWrite"));  // the same again (a helper restart): not told again
    fakes.storage.add(QStringLiteral("gone"));
    EXPECT_EQ(texts(), (std::vector<QString>{
                           QStringLiteral("The app's data folder cannot be written: what you change now is kept in memory until it can be saved."),
                           QStringLiteral("The app's data folder was removed: what you change now cannot be kept on this device.")}));
    // The helper wrote its database back into the folder made again.
    fakes.storage.add(QStringLiteral("none"));
    fakes.storage.add(QStringLiteral("gone"));  // it came again: told again
    // The four lines are cannotWrite, gone, the recovery and gone again; the first `none` and the
    // repeated cannotWrite added nothing.
    ASSERT_EQ(texts().size(), 4u);
    EXPECT_EQ(texts()[2], QStringLiteral("The app's data folder was made again: what you had and what you change now are kept on this device."));
    EXPECT_EQ(texts()[3], texts()[1]);
    // A full disk, then room again: what was kept is saved, and the line says so.
    fakes.storage.add(QStringLiteral("full"));
    // The recovery line depends on the problem that ended. The latest one here is `full`, not
    // `gone`, so the line speaks of saving again and not of a folder made again.
    fakes.storage.add(QStringLiteral("none"));
    ASSERT_EQ(texts().size(), 6u);
    EXPECT_EQ(texts()[4], QStringLiteral("The disk is full: what you change now is kept in memory until there is room to save it."));
    EXPECT_EQ(texts()[5], QStringLiteral("The app can save again: what you changed meanwhile is saved."));
    model.dispose();
}

TEST(HomePageViewModel, EachChangeTheBackendRefusedForGoodQueuesItsOneLine) {
    HomeFakes fakes;
    HomePageViewModel model(fakes.collaborators());
    model.initialize();
    int changes = 0;
    // Added after initialize(), so `changes` counts the refusals alone: two refusals, two
    // notifications.
    model.addListener([&] { ++changes; });
    fakes.refused.add(QStringLiteral("TaskEvent"));
    fakes.refused.add(QStringLiteral("DocumentEvent"));
    ASSERT_EQ(model.userNotifications().size(), 2u);
    EXPECT_EQ(changes, 2);
    // The refused event's name does not enter the text: TaskEvent and DocumentEvent give the same
    // line.
    for (const auto& note : model.userNotifications())
        EXPECT_EQ(note->toString(), QStringLiteral("A change could not be saved: it is larger than the server accepts."));
    // The line is the catalogue's, where a translation would take its place.
    EXPECT_EQ(AppLocalizations::english().lookup(QStringLiteral("changeTooLargeMessage")),
              QStringLiteral("A change could not be saved: it is larger than the server accepts."));
    model.dispose();
    // Disposing leaves the two queued lines readable; a third would mean that the subscription was
    // still there.
    fakes.refused.add(QStringLiteral("TaskEvent"));
    EXPECT_EQ(model.userNotifications().size(), 2u) << "disposed, it no longer listens";
}

}  // namespace
}  // namespace quillane
