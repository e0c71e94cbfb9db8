// What list pages read: the loading state over the sync engines' statuses, the hidden
// completed tasks of a list on a real database file, the star from the stored sidebar, the
// print page through the stand-in backend, and the AI writer's analytics events.
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/behavior_subject.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/realtime/testing/socket_params_sources.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/di_container.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

// Runs a fixed number of rounds because one delivered event may post the next. Work that chains
// through up to twenty such steps is finished on return; nothing here waits for time to pass.
void pump() {
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The values and the flag live behind shared pointers because the listener's callbacks hold them
// as well. Returning or moving the struct then leaves the callbacks writing to the same storage
// the test reads.
template <class T>
struct Recorded {
    std::shared_ptr<std::vector<T>> values = std::make_shared<std::vector<T>>();
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    kit::Subscription subscription;
};

// Starts listening at once and copies the pointers, not the struct, into the callbacks. The flag
// turns true when the stream ends, which lets a test tell a finished stream from a silent one.
template <class T>
Recorded<T> record(const kit::Stream<T>& stream) {
    Recorded<T> recorded;
    recorded.subscription = stream.listen([values = recorded.values](const T& value) { values->push_back(value); }, {},
                                          [done = recorded.done] { *done = true; });
    return recorded;
}

// A sync engine seen only through its status.
template <class E>
class StatusOf final : public SyncEngine<E> {
public:
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit StatusOf(SyncingStatus status) : status(status) {}
    // Public so that a test can push a status at any moment. The subject hands its latest value to
    // a new listener, so a status added before the use case is called still counts.
    kit::BehaviorSubject<SyncingStatus> status;
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(E, std::optional<QString>) override { co_return; }
    QCoro::Task<> sendSynchronousEvent(E, std::optional<QString>) override { co_return; }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<E>> requestSyncEvents() override { co_return std::vector<E>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<E>) override { co_return; }
    void resetSyncingStatus() override {}
};

// A separate class because the collaborators service is no SyncEngine of some event type: it
// exchanges a whole CollaboratorsUpdate where the engines exchange lists of events.
class CollaboratorsStatus final : public CollaboratorsService {
public:
    explicit CollaboratorsStatus(SyncingStatus status) : status(status) {}
    kit::BehaviorSubject<SyncingStatus> status;
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<CollaboratorsUpdate> requestSyncEvents() override { co_return CollaboratorsUpdate{}; }
    QCoro::Task<> handleSyncEvents(CollaboratorsUpdate) override { co_return; }
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    void resetSyncingStatus() override {}
};

TEST(DocumentLoadingState, TrueWhileAnythingLoadsThenOneFalseAndDone) {
    using S = SyncingStatus;
    auto tasks = std::make_shared<StatusOf<TaskEvent>>(S::notSyncing);
    auto documents = std::make_shared<StatusOf<DocumentEvent>>(S::notSyncing);
    auto account = std::make_shared<StatusOf<AccountEvent>>(S::notSyncing);
    auto collaborators = std::make_shared<CollaboratorsStatus>(S::notSyncing);
    WatchDocumentLoadingStateUseCase useCase(tasks, documents, account, collaborators);

    // With all four sources idle from the start the stream gives a single false and ends, without
    // a true before it.
    auto synced = record(useCase.call());
    pump();
    EXPECT_EQ(*synced.values, std::vector<bool>{false});
    EXPECT_TRUE(*synced.done);

    // Two sources load at once and in different ways, initial and syncing. Both have to count as
    // loading.
    documents->status.add(S::initial);
    collaborators->status.add(S::syncing);
    auto loading = record(useCase.call());
    pump();
    // One of the two finishes. The combined answer is still true, so no second true may be
    // recorded.
    documents->status.add(S::notSyncing);
    pump();
    EXPECT_EQ(*loading.values, std::vector<bool>{true}) << "the collaborators still load; a repeat is dropped";
    EXPECT_FALSE(*loading.done);
    collaborators->status.add(S::notSyncing);
    pump();
    // A source that starts again after the first false must not bring the loading state back: the
    // recorded values stay true, false.
    tasks->status.add(S::syncing);
    pump();
    EXPECT_EQ(*loading.values, (std::vector<bool>{true, false}));
    EXPECT_TRUE(*loading.done) << "nothing after the first false";
}

class DocumentReadsOnAFile : public ::testing::Test {
protected:
    // Runs posted work until the coroutine is done, so a test can use its result on the next line
    // like that of a plain call.
    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Stores the list l with its flag off and three linked tasks: done is completed, open is not,
    // and gone is both completed and deleted.
    void SetUp() override {
        Document list;
        list.id = QStringLiteral("l");
        list.title = QStringLiteral("L");
        list.authorId = list.ownerId = QStringLiteral("me");
        list.emoji = QStringLiteral("x");
        list.showCompletedTasks = false;
        database.insert(Companion::of(QStringLiteral("documents"), list.toColumns()));
        for (const char* id : {"done", "open", "gone"}) {
            Task task;
            task.id = QString::fromLatin1(id);
            task.authorId = task.title = task.id;
            if (task.id != QStringLiteral("open")) task.completedAt = zyn::UtcDateTime(2025, 3, 1);
            // Since gone is completed too, a filter that looked at completion alone would report
            // it as hidden; the deletion time is what has to keep it out.
            if (task.id == QStringLiteral("gone")) task.deletedAt = zyn::UtcDateTime(2025, 3, 2);
            database.insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
            database.sql().execute(QStringLiteral("INSERT INTO documents_tasks (document_id, task_id) VALUES ('l', ?1)"), {task.id});
        }
    }
    // Takes three states: true, false and no value. The last is passed as an explicitly empty
    // column value, not by leaving the field out of the update. The pump at the end delivers the
    // new result to open streams before the caller looks at it.
    void showCompleted(const std::optional<bool>& shows) {
        DocumentRowUpdate update;
        update.showCompletedTasks = shows ? ColumnValue<bool>(*shows) : ColumnValue<bool>::empty();
        run(documents->update(QStringLiteral("l"), update));
        pump();
    }

    // Declared before the database, which takes its path from here. Destruction runs the other way
    // round, so the database is gone before the directory is removed.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    // Holds a plain pointer to the database, so it has to stay below it and be destroyed first.
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
};

TEST_F(DocumentReadsOnAFile, AListHidesItsLiveCompletedTasksUnlessItShowsThem) {
    auto hidden = record(WatchFilteredTaskIdsInDocumentUseCase(documents).call(QStringLiteral("l")));
    pump();
    ASSERT_EQ(hidden.values->size(), 1u);
    // Of the three linked tasks only done is left: open is not completed and gone is deleted.
    EXPECT_EQ(hidden.values->back(), QStringList{"done"});
    // The same stream has to follow the flag. Showing completed tasks empties the hidden list, and
    // clearing the flag fills it again.
    showCompleted(true);
    EXPECT_EQ(hidden.values->back(), QStringList{});
    showCompleted(std::nullopt);
    EXPECT_EQ(hidden.values->back(), QStringList{"done"}) << "an unset flag does not show completed tasks";

    // A list with no row (deleted locally) does not show completed tasks.
    auto missing = record(WatchFilteredTaskIdsInDocumentUseCase(documents).call(QStringLiteral("nothing")));
    pump();
    EXPECT_EQ(*missing.values, std::vector<QStringList>{QStringList{}});
}

TEST_F(DocumentReadsOnAFile, ForwardingReadsPassOnTheRepositorysValues) {
    EXPECT_EQ(run(GetDocumentUseCase(documents).call(QStringLiteral("l"))), run(documents->getDocumentById(QStringLiteral("l"))));
    auto all = record(WatchAllDocumentsUseCase(documents).call());
    // The id other has no row, so it is left out without an error or a gap, and the result equals
    // that of watching all lists.
    auto byIds = record(WatchDocumentsByIdsUseCase(documents).call({QStringLiteral("l"), QStringLiteral("other")}));
    pump();
    ASSERT_EQ(all.values->size(), 1u);
    ASSERT_EQ(all.values->back().size(), 1u);
    EXPECT_EQ(all.values->back()[0].id, QStringLiteral("l"));
    // Compares everything recorded, so both streams must also have given the same number of
    // results, here one each.
    EXPECT_EQ(*byIds.values, *all.values);
}

TEST_F(DocumentReadsOnAFile, ACoverImageShowsOnlyOnceUploadedWithAnAddress) {
    // The row already has an address while its upload is half done, so the address alone must not
    // be enough to show the cover.
    database.sql().execute(QStringLiteral("INSERT INTO attachments (id, author_id, file_name, mime_type, size, upload_state, url) "
                                          "VALUES ('c', 'me', 'c.png', 'image/png', 1, ?1, 'https://files.example/c.png')"),
                           {kit::dumpJsonText(uploadStateToJson(AttachmentUploadState::uploading(0.5)))});
    database.sql().execute(QStringLiteral("UPDATE documents SET cover_image_id = 'c' WHERE id = 'l'"));
    // Names the attachments table as changed, so that the open cover stream reads again; the pump
    // then delivers the result. The setup above uses plain execute, as no stream is listening yet.
    const auto setState = [&](const AttachmentUploadState& state) {
        database.sql().write(QStringLiteral("UPDATE attachments SET upload_state = ?1 WHERE id = 'c'"),
                             {kit::dumpJsonText(uploadStateToJson(state))}, {kit::TableUpdate{QStringLiteral("attachments")}});
        pump();
    };
    const CoverImage image{"c", "https://files.example/c.png"};
    EXPECT_EQ(image.toString(), QStringLiteral("CoverImage{attachmentId: c, url: https://files.example/c.png}"));

    auto cover = record(WatchCoverImageByDocumentIdUseCase(documents).call(QStringLiteral("l")));
    pump();
    // The stream answers at once with no cover instead of staying silent until the upload ends.
    EXPECT_EQ(*cover.values, std::vector<std::optional<CoverImage>>{std::nullopt}) << "still uploading";
    EXPECT_EQ(run(GetCoverImageByDocumentIdUseCase(documents).call(QStringLiteral("l"))), std::nullopt);
    setState(AttachmentUploadState::success());
    EXPECT_EQ(cover.values->back(), image);
    EXPECT_EQ(run(GetCoverImageByDocumentIdUseCase(documents).call(QStringLiteral("l"))), image);
    // A cover that was already shown has to disappear again when its attachment's state turns to
    // failure, even though the address is still stored.
    setState(AttachmentUploadState::failure());
    EXPECT_EQ(cover.values->back(), std::nullopt);

    // Checks the other half of the condition: the upload succeeded but there is no address. Plain
    // execute will do, as only one-time reads follow.
    database.sql().execute(QStringLiteral("UPDATE attachments SET upload_state = ?1, url = NULL WHERE id = 'c'"),
                           {kit::dumpJsonText(uploadStateToJson(AttachmentUploadState::success()))});
    EXPECT_EQ(run(GetCoverImageByDocumentIdUseCase(documents).call(QStringLiteral("l"))), std::nullopt) << "no address, no cover";
    // A list without a row gives no cover rather than an error.
    EXPECT_EQ(run(GetCoverImageByDocumentIdUseCase(documents).call(QStringLiteral("nothing"))), std::nullopt);
}

TEST(DocumentStarState, StarredOnlyWhenAGroupOtherThanTheLastViewedHoldsTheList) {
    auto preferences = std::make_shared<SidebarSharedPreferences>(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>()),
                                                                  nullptr);
    auto sidebar = std::make_shared<ZynSidebarRepository>(preferences);
    // Sets just the identifier and the items; the group's other fields keep their defaults.
    const auto groupOf = [](SidebarGroupIdentifier identifier, std::vector<SidebarItem> items) {
        SidebarGroup group;
        group.identifier = std::move(identifier);
        group.items = std::move(items);
        return group;
    };
    // The list l is only in the last-viewed group, and the other group holds a page, so it counts
    // as unstarred.
    sidebar->setSidebarGroups({groupOf(SidebarGroupIdentifier::lastViewed(), {SidebarItem::document("l")}),
                               groupOf(SidebarGroupIdentifier::topItems(), {SidebarItem::page(SidebarPageType::inbox)})});
    auto star = record(WatchDocumentStarStateUseCase(sidebar).call(QStringLiteral("l")));
    pump();
    EXPECT_EQ(*star.values, std::vector<DocumentStarState>{DocumentStarState::unstarred});
    // Now a custom group holds l as well. The layout after this one drops the last-viewed group
    // and adds m, but l stays starred, so the stream must give starred once and not twice.
    sidebar->setSidebarGroups({groupOf(SidebarGroupIdentifier::lastViewed(), {SidebarItem::document("l")}),
                               groupOf(SidebarGroupIdentifier::custom("c"), {SidebarItem::document("l")})});
    sidebar->setSidebarGroups({groupOf(SidebarGroupIdentifier::custom("c"), {SidebarItem::document("l"), SidebarItem::document("m")})});
    pump();
    EXPECT_EQ(*star.values, (std::vector<DocumentStarState>{DocumentStarState::unstarred, DocumentStarState::starred}));
}

TEST(MakeAnalytics, EventsNameTheirTriggerAndLocation) {
    const auto initialized = MakeAnalyticsEvent::commandInitialized(MakeLocation::task, MakeTrigger::button);
    EXPECT_EQ(initialized.name, QStringLiteral("Make Command Initialized"));
    // Compares the JSON as text, so the order of the keys counts too: trigger comes before
    // location.
    EXPECT_EQ(kit::dumpJsonText(*initialized.properties), QStringLiteral(R"({"trigger":"button","location":"task"})"));
    // Each row pairs a built event with its expected name and properties. Only the initialized
    // event has a trigger; the other three carry just the location.
    const struct {
        AnalyticsEvent event;
        const char* name;
        const char* properties;
    } cases[] = {
        {MakeAnalyticsEvent::makeSubmitted(MakeLocation::list), "Make Submitted", R"({"location":"list"})"},
        {MakeAnalyticsEvent::makeAborted(MakeLocation::task), "Make Aborted", R"({"location":"task"})"},
        {MakeAnalyticsEvent::makeUndone(MakeLocation::list), "Make Undone", R"({"location":"list"})"},
        {MakeAnalyticsEvent::commandInitialized(MakeLocation::list, MakeTrigger::bottomNavigationBar), "Make Command Initialized",
         R"({"trigger":"bottomNavigationBar","location":"list"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.event.name, QString::fromLatin1(c.name));
        EXPECT_EQ(kit::dumpJsonText(*c.event.properties), QString::fromLatin1(c.properties));
    }
    // The text form puts the type's name in front, MakeLocation.list, whereas the events above
    // send the bare value, list.
    EXPECT_EQ(toString(MakeLocation::list), QStringLiteral("MakeLocation.list"));
    EXPECT_EQ(toString(MakeTrigger::bottomNavigationBar), QStringLiteral("MakeTrigger.bottomNavigationBar"));
}

// Records the addresses the use case hands to the desktop instead of launching them.
class OpenedPages : public QObject {
    Q_OBJECT
public:
    // The javascript scheme is included so that such an address would be recorded if it were ever
    // passed on. Without a handler for it, the l3 case below could not notice.
    static constexpr const char* schemes[] = {"http", "https", "file", "javascript"};
    // Qt calls the handler by the slot's name, given as a string, so it must match the open slot
    // below, and the class needs its meta-object.
    OpenedPages() {
        for (const char* scheme : schemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // URL handlers are registered for the whole process. Left in place, they would still refer to
    // this object after it is gone.
    ~OpenedPages() override {
        for (const char* scheme : schemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList urls;
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

TEST(PrintDocument, OpensTheListsWebPageAndShowsTheErrorOtherwise) {
    devserver::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    DIContainer registry;
    // Registered before the backend is created, since the registry is passed into that call.
    registry.registerSingleton<ErrorReportingService>(std::make_shared<RecordingErrorReporting>());
    auto signedIn = std::make_shared<ScriptedTokenSource>();
    signedIn->afterwards = alice->token;
    auto backend = createZynBackend(registry, httpClientFactory(), QUrl(server.baseUrl()), {signedIn, nullptr});
    OpenedPages opened;
    const QStringList error{QStringLiteral("Unable to fetch the print page!")};
    // Four replies: a web address, an answer without one, an address with a scheme that must not
    // be opened, and a list the server does not know. Only the first may open a page.
    const struct {
        const char* list;
        int status;  // 0: the stand-in answers itself (it knows no such list)
        std::string body;
        QStringList opened;
    } cases[] = {
        {"l1", 200, R"({"url":"https://print.example/l/1"})", {"https://print.example/l/1"}},
        {"l2", 200, R"({})", {}},
        {"l3", 200, R"x({"url":"javascript:alert(1)"})x", {}},
        {"l4", 0, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        if (c.status != 0) {
            // Sets the reply for this list's short link only, and has to be in place before the
            // use case sends its request.
            const auto reply = server.control(QStringLiteral("rest-fault"),
                                              nlohmann::ordered_json{{"path", std::string("/short-link/list/") + c.list},
                                                                     {"method", "GET"},
                                                                     {"status", c.status},
                                                                     {"body", c.body}});
            ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        }
        // The recorder is shared by all cases, so the page opened for l1 would otherwise still be
        // listed when l2 is checked.
        opened.urls.clear();
        QStringList shown;
        // The callback refers to the local list shown, which works because the wait returns only
        // within this round of the loop, while that list still exists.
        kit::testing::awaitNetwork(PrintDocumentUseCase(backend, std::make_shared<UrlHandlerImpl>())
                                       .call(QString::fromLatin1(c.list), [&shown](const QString& message) { shown << message; }));
        EXPECT_EQ(opened.urls, c.opened);
        // Exactly one of the two outcomes is allowed: a page opened and no message, or no page and
        // the message once.
        EXPECT_EQ(shown, c.opened.isEmpty() ? error : QStringList());
    }
}

}  // namespace
}  // namespace quillane::testing

#include "document_read_use_cases_test.moc"
