// The sharing, access and list property use cases over a recording engine and a real file.
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"

#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/app_services/testing/recording_marketing_service.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using E = DocumentEvent;

using RecordingEngine = RecordingDocumentsSyncEngine;


// Runs the sharing, access and property use cases against an engine that records the events it is
// given, so a test can read both the event and the way it went. Changes of access and ownership
// and requests for access land in the synchronous log, while title, emoji, cover, completed tasks
// and share link changes land in the queued one. Setting the engine's failure before a call makes
// the synchronous sends fail with that exception. The repositories are real ones over a temporary
// database file, which shows what is stored after a success and after a refusal.
class DocumentSharingUseCasesTest : public ::testing::Test {
protected:
    // Drives the coroutine to its end and returns its value. An exception thrown inside the task
    // comes out here, which the EXPECT_THROW checks rely on.
    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Declared before the database because members are built in order and destroyed in reverse:
    // the directory exists when the file is opened and is removed after the database is gone.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<RecordingEngine> engine = std::make_shared<RecordingEngine>();
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(database);
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
};

TEST_F(DocumentSharingUseCasesTest, EachUseCaseSendsItsOneEventTheWayItsChangeNeeds) {
    // The account id becomes the owner when ownership is changed without a team, so the nullopt
    // call below must yield the owner "me" of type account.
    account->setAccountId("me");
    User bob;
    bob.id = "bob";
    bob.email = "bob@example.com";
    const auto marketing = std::make_shared<RecordingMarketingService>();
    const auto track = std::make_shared<TrackMarketingShareEventsUseCase>(marketing, account);
    run(ShareDocumentWithUserUseCase(users, engine, track).call("d", bob));
    run(UnshareDocumentWithUserUseCase(engine).call("d", "bob"));
    run(ShareDocumentWithTeamUseCase(engine).call("d", "t1"));
    run(UnshareDocumentWithTeamUseCase(engine).call("d", "t1"));
    run(ChangeDocumentOwnershipUseCase(account, engine).call("d", std::nullopt));
    run(ChangeDocumentOwnershipUseCase(account, engine).call("d", QStringLiteral("t1")));
    EXPECT_EQ(engine->synchronous, (std::vector<E>{
                                       E::accessGranted({.id = "d", .subscriberId = "bob"}),
                                       E::accessRevoked({.id = "d", .subscriberId = "bob"}),
                                       E::teamAccessGranted({.id = "d", .teamId = "t1"}),
                                       E::teamAccessRevoked({.id = "d", .teamId = "t1"}),
                                       E::ownershipChanged({.id = "d", .owner = {"me", OwnerType::account}}),
                                       E::ownershipChanged({.id = "d", .owner = {"t1", OwnerType::team}}),
                                   }));
    EXPECT_TRUE(run(users->getUserById("bob")).has_value());
    // Tracking is not finished when the share call returns. The event loop has to run once before
    // the marketing report and the shared list count can be read.
    QCoreApplication::processEvents();
    EXPECT_EQ(marketing->reports, QStringList{"listShared"}) << "the stored share is reported";
    EXPECT_EQ(run(account->getSharedListCount()), 1) << "and its list counted as shared";

    const auto time = zyn::UtcDateTime(2025, 3, 1, 9);
    // The same use case with and without a time: the first event must carry it as its timestamp,
    // the second must equal an event built with none.
    run(UpdateDocumentTitleUseCase(engine).call("d", "T", time));
    run(UpdateDocumentTitleUseCase(engine).call("d", "U"));
    run(UpdateDocumentEmojiUseCase(engine).call("d", "x"));
    run(UpdateDocumentCoverImageUseCase(engine).call("d", "a"));
    run(UpdateDocumentShowCompletedTasksUseCase(engine).call("d", true));
    run(DisableDocumentShareLinkUseCase(engine).call("d"));
    EXPECT_EQ(engine->queued, (std::vector<E>{
                                  E::titleChanged({.id = "d", .timestamp = time, .title = "T"}),
                                  E::titleChanged({.id = "d", .title = "U"}),
                                  E::emojiChanged({.id = "d", .emoji = "x"}),
                                  E::coverImageChanged({.id = "d", .attachmentId = "a"}),
                                  E::showCompletedTasksChanged({.id = "d", .showCompletedTasks = true}),
                                  E::shareLinkDisabled({.id = "d"}),
                              }));

    // Called twice on the same list to show that the token is made anew per call and not derived
    // from the list id.
    run(EnableDocumentShareLinkUseCase(engine).call("d"));
    run(EnableDocumentShareLinkUseCase(engine).call("d"));
    // The queue still holds the six events checked above, so the two new ones are read from its
    // end.
    const QString first = engine->queued[engine->queued.size() - 2].as<E::ShareLinkEnabled>()->token;
    const QString second = engine->queued.back().as<E::ShareLinkEnabled>()->token;
    // Sixteen bytes are 128 bits, which base64 writes as 22 characters of six bits plus two
    // padding signs. The class takes "-" and "_" in place of "+" and "/", as a token in a URL
    // needs.
    static const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{22}==$"));
    EXPECT_TRUE(base64Url.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(base64Url.match(second).hasMatch());
    EXPECT_NE(first, second);
}

TEST_F(DocumentSharingUseCasesTest, ARefusedShareStoresNoUserAndReachesTheCaller) {
    // Stays set until replaced, so the share below meets a refusal by the server.
    engine->failure = std::make_exception_ptr(ServerRejectedEventException(403));
    User bob;
    bob.id = "bob";
    const auto marketing = std::make_shared<RecordingMarketingService>();
    const auto track = std::make_shared<TrackMarketingShareEventsUseCase>(marketing, account);
    EXPECT_THROW(run(ShareDocumentWithUserUseCase(users, engine, track).call("d", bob)), ServerRejectedEventException);
    // The user is stored after the server has accepted the share. Storing first would leave bob in
    // the database with no access to go with him.
    EXPECT_FALSE(run(users->getUserById("bob")).has_value());
    // Gives tracking the same chance to run as in the successful case; without it the empty report
    // list would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(marketing->reports.isEmpty());
    EXPECT_EQ(run(account->getSharedListCount()), 0) << "a refused share counts no list";
    engine->failure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_THROW(run(ShareDocumentWithTeamUseCase(engine).call("d", "t")), CannotReachServerException);
}

TEST_F(DocumentSharingUseCasesTest, AccessRequestsBecomeResults) {
    RequestDocumentAccessUseCase request(documents, engine, errors);
    const struct {
        std::exception_ptr failure;
        RequestDocumentAccessResult expected;
        // How many error reports the case must leave. Expected refusals and a lost connection
        // leave none, and neither does the unknown status 404; the StateError, which is no answer
        // from the server, leaves one.
        std::size_t reports;
    } cases[] = {
        {nullptr, RequestDocumentAccessResult::granted, 0},
        {std::make_exception_ptr(CannotReachServerException()), RequestDocumentAccessResult::cannotReachServer, 0},
        {std::make_exception_ptr(ServerRejectedEventException(403)), RequestDocumentAccessResult::deniedOnlyCollaborators, 0},
        {std::make_exception_ptr(ServerRejectedEventException(432)), RequestDocumentAccessResult::deniedInvalidToken, 0},
        {std::make_exception_ptr(ServerRejectedEventException(404)), RequestDocumentAccessResult::errorUnknown, 0},
        {std::make_exception_ptr(kit::StateError(QStringLiteral("odd"))), RequestDocumentAccessResult::errorUnknown, 1},
    };
    for (const auto& c : cases) {
        engine->failure = c.failure;
        // The reporting service is shared by the cases, so its log is emptied to count the reports
        // of one case alone.
        errors->reports.clear();
        EXPECT_EQ(run(request.call("unseen", "tok")), c.expected) << toString(c.expected).toStdString();
        EXPECT_EQ(errors->reports.size(), c.reports);
    }
    // Six requests were made, yet one event is in the log: the engine records a synchronous event
    // when it succeeds, and here that was the first case with its null failure.
    ASSERT_EQ(engine->synchronous.size(), 1u);
    EXPECT_EQ(engine->synchronous[0], E::requestAccessWithToken({.id = "unseen", .token = "tok"}));

    // A list already stored: nothing is sent, even without a connection.
    Document stored;
    stored.id = "known";
    stored.title = "K";
    run(documents->upsertDocument(stored));
    // Had the use case asked the engine, the result would be cannotReachServer. Getting
    // alreadyHasAccess shows that the stored row decided it before any send.
    engine->failure = std::make_exception_ptr(CannotReachServerException());
    EXPECT_EQ(run(request.call("known", "tok")), RequestDocumentAccessResult::alreadyHasAccess);
    EXPECT_EQ(engine->synchronous.size(), 1u);
}

}  // namespace
}  // namespace quillane::testing
