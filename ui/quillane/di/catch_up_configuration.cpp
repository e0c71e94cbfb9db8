#include "ui/quillane/di/catch_up_configuration.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/account/account_use_cases.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/app_state/clear_data_use_case.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_synchronizer.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integrations_service.h"
#include "ui/quillane/business_logic/notifications/app_link_use_cases.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"
#include "ui/zyn_image_cache/image_cache_service.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/app_state/sync_engine_catch_up.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/boxes/box_event.h"
#include "ui/quillane/business_logic/boxes/boxes_repository.h"
#include "ui/quillane/business_logic/delta_documents/clear_invalid_persisted_delta_documents_use_case.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/updates/update_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_event.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/teams/team_event.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/di_container.h"

#include <sqlite3.h>

#include <exception>

namespace quillane {

namespace {

// A row the container may not hold in every build of the program (a domain still to come):
// nothing then; a row that exists but cannot be built still fails.
template <class T>
std::shared_ptr<T> ifRegistered(DIContainer& c) {
    return c.isRegistered<T>() ? c.get<T>() : nullptr;
}

class SynchronizerCatchUp final : public CatchUpSynchronizer {
public:
    explicit SynchronizerCatchUp(std::shared_ptr<DeltaDocumentSynchronizer> synchronizer) : synchronizer_(std::move(synchronizer)) {}
    QCoro::Task<> join() override { return synchronizer_->join(); }
    QCoro::Task<> startSynchronizing() override { return synchronizer_->startSynchronizing(); }
    QCoro::Task<> stopSynchronizing() override { return synchronizer_->stopSynchronizing(); }

private:
    std::shared_ptr<DeltaDocumentSynchronizer> synchronizer_;
};

class IntegrationsCatchUp final : public CatchUpChannel {
public:
    explicit IntegrationsCatchUp(std::shared_ptr<IntegrationsService> service) : service_(std::move(service)) {}
    QCoro::Task<> join() override { return service_->join(); }
    QCoro::Task<> leave() override { return service_->leave(); }

private:
    std::shared_ptr<IntegrationsService> service_;
};

// A post-sync or set-up step over a use case of the container, resolved when the step runs (a
// missing optional one does nothing).
template <class UseCase>
NamedStep stepOf(EngineContext* engine, QString name, bool optional = false) {
    return NamedStep{std::move(name), [engine, optional]() -> QCoro::Task<> {
                         auto& c = DIContainer::of(*engine);
                         auto useCase = optional ? ifRegistered<UseCase>(c) : c.get<UseCase>();
                         if (useCase) co_await useCase->call();
                     }};
}

// A clearing step over a repository of the container (a missing optional one does nothing).
template <class Repository>
NamedStep clearOf(EngineContext* engine, QString name, bool optional = false) {
    return NamedStep{std::move(name), [engine, optional]() -> QCoro::Task<> {
                         auto& c = DIContainer::of(*engine);
                         auto repository = optional ? ifRegistered<Repository>(c) : c.get<Repository>();
                         if (repository) co_await repository->clear();
                     }};
}

}  // namespace

std::shared_ptr<CatchUpDomains> catchUpDomainsOf(DIContainer& c) {
    auto d = std::make_shared<CatchUpDomains>();
    d->account = catchUpOf(c.get<SyncEngine<AccountEvent>>());
    d->attachment = catchUpOf(c.get<SyncEngine<AttachmentEvent>>());
    d->box = catchUpOf(ifRegistered<SyncEngine<BoxEvent>>(c));
    d->document = catchUpOf(c.get<SyncEngine<DocumentEvent>>());
    d->sidebar = catchUpOf(ifRegistered<SyncEngine<SidebarEvent>>(c));
    d->task = catchUpOf(c.get<SyncEngine<TaskEvent>>());
    d->team = catchUpOf(c.get<SyncEngine<TeamEvent>>());
    d->update = catchUpOf(ifRegistered<SyncEngine<UpdateEvent>>(c));
    d->collaborators = std::make_shared<CollaboratorsCatchUp>(c.get<CollaboratorsService>());
    if (auto integrations = ifRegistered<IntegrationsService>(c)) d->integrations = std::make_shared<IntegrationsCatchUp>(std::move(integrations));
    // The rich-text synchroniser joins the catch-up once the container has its row.
    if (auto synchronizer = ifRegistered<DeltaDocumentSynchronizer>(c)) d->richText = std::make_shared<SynchronizerCatchUp>(std::move(synchronizer));
    return d;
}

QCoro::Task<> inCatchUpTransaction(EngineContext& context, std::function<QCoro::Task<>()> steps) {
    auto database = DIContainer::of(context).get<ZynDatabase>();
    // A first catch-up writes the whole account in this one transaction. With SQLite's default
    // page cache (2 MiB) its changed pages spill into the log long before the commit, and every
    // spill writes pages out that later rows change again (at 100,000 tasks, more than the rows'
    // own inserts cost). The cache may grow for the transaction and gives the memory back after.
    kit::SqlDatabase& sql = database->sql();
    sql.execute(QStringLiteral("PRAGMA cache_size = -262144"));
    std::exception_ptr failure;
    try {
        co_await sql.awaitingTransaction(std::move(steps));
    } catch (...) {
        failure = std::current_exception();
    }
    sql.execute(QStringLiteral("PRAGMA cache_size = -2000"));
    sqlite3_db_release_memory(sql.handle());
    if (failure) std::rethrow_exception(failure);
}

std::function<QCoro::Task<>()> makeClearAccount(EngineContext& context, std::shared_ptr<ErrorReportingService> errorReporting) {
    EngineContext* engine = &context;
    return [engine, errorReporting]() -> QCoro::Task<> {
        auto& c = DIContainer::of(*engine);
        auto images = c.get<zyn::ImageCacheService>();
        auto clear = std::make_shared<ClearDataUseCase>(c.get<AuthRepository>(), [images] { images->emptyCache(); },
                                                        std::vector<NamedStep>{clearOf<AccountRepository>(engine, QStringLiteral("AccountRepository")),
                                                                               clearOf<SettingsRepository>(engine, QStringLiteral("SettingsRepository")),
                                                                               clearOf<SidebarRepository>(engine, QStringLiteral("SidebarRepository"), true),
                                                                               clearOf<SpacesRepository>(engine, QStringLiteral("SpacesRepository")),
                                                                               clearOf<IntercomRepository>(engine, QStringLiteral("IntercomRepository")),
                                                                               clearOf<AnalyticsRepository>(engine, QStringLiteral("AnalyticsRepository")),
                                                                               clearOf<DeltaDocumentPersistence>(engine, QStringLiteral("DeltaDocumentPersistence")),
                                                                               clearOf<InAppReviewRepository>(engine, QStringLiteral("InAppReviewRepository"))});
        auto push = c.get<PushNotificationsService>();
        auto notifications = c.get<LocalNotificationsService>();
        const ClearAccountUseCase clearAccount([clear]() { return clear->call(); }, std::move(push), errorReporting, std::move(notifications));
        co_await clearAccount.call();
    };
}

CatchUpUseCases makeCatchUpUseCases(EngineContext& context, std::shared_ptr<ErrorReportingService> errorReporting,
                                    std::shared_ptr<AuthService> auth) {
    EngineContext* engine = &context;
    auto gathered = std::make_shared<std::shared_ptr<CatchUpDomains>>();
    CatchUpDomainsSource domains = [engine, gathered] {
        if (!*gathered) *gathered = catchUpDomainsOf(DIContainer::of(*engine));
        return *gathered;
    };

    ZynSyncWithServerUseCase::Parts sync;
    sync.domains = domains;
    sync.clearInvalidPersistedDeltaDocuments = [engine, errorReporting]() -> QCoro::Task<> {
        auto& c = DIContainer::of(*engine);
        auto database = c.get<ZynDatabase>();
        ClearInvalidPersistedDeltaDocumentsUseCase clear(c.get<DeltaDocumentsRepository>(), database.get(), errorReporting);
        co_await clear.call();
    };
    sync.transaction = [engine](std::function<QCoro::Task<>()> steps) { return inCatchUpTransaction(*engine, std::move(steps)); };
    sync.postSyncSteps = {
        stepOf<MarkInitialSyncAsDoneUseCase>(engine, QStringLiteral("MarkInitialSyncAsDoneUseCase")),
        stepOf<MaybeMigrateItemsFromMoreToTopItemsUseCase>(engine, QStringLiteral("MaybeMigrateItemsFromMoreToTopItemsUseCase"), true),
        stepOf<GetPredefinedImagesUseCase>(engine, QStringLiteral("GetPredefinedImagesUseCase")),
        stepOf<SyncAllSourceAppsUseCase>(engine, QStringLiteral("SyncAllSourceAppsUseCase")),
        stepOf<AddDeviceToAccountUseCase>(engine, QStringLiteral("AddDeviceToAccountUseCase")),
    };
    sync.errorReporting = errorReporting;

    std::vector<NamedStep> setup{
        NamedStep{QStringLiteral("MaybeCreateInboxUseCase"), [engine]() -> QCoro::Task<> {
                      auto boxes = ifRegistered<BoxesRepository>(DIContainer::of(*engine));
                      if (!boxes) co_return;
                      MaybeCreateInboxUseCase inbox(std::move(boxes));
                      co_await inbox.call();
                  }},
        stepOf<RequestNotificationPermissionsUseCase>(engine, QStringLiteral("RequestNotificationPermissionsUseCase")),
        stepOf<EnableIntercomIdentityVerificationUseCase>(engine, QStringLiteral("EnableIntercomIdentityVerificationUseCase")),
    };

    CatchUpUseCases result;
    result.joinChannels = std::make_shared<ZynJoinChannelsUseCase>(domains);
    result.leaveChannels = std::make_shared<ZynLeaveChannelsUseCase>(domains);
    result.syncWithServer = std::make_shared<ZynSyncWithServerUseCase>(std::move(sync));
    result.setupUser = std::make_shared<ZynSetupUserUseCase>(std::move(setup), errorReporting);
    result.logout = std::make_shared<TrackedLogoutUseCase>(
        [engine] {
            auto track = DIContainer::of(*engine).get<TrackEventUseCase>();
            kit::startDetached([](std::shared_ptr<TrackEventUseCase> t) -> QCoro::Task<> {
                AnalyticsEvent logout{QStringLiteral("Logout"), std::nullopt};
                co_await t->call(std::move(logout));
            }(std::move(track)));
        },
        [auth] { return auth->logout(); });
    return result;
}

}  // namespace quillane
