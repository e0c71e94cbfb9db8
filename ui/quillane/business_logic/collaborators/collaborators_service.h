#pragma once

#include "kit/async/behavior_subject.h"
#include "ui/quillane/business_logic/collaborators/collaborators_update.h"
#include "ui/quillane/business_logic/event_sourcing/event_response.h"

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

namespace quillane {

class AccountRepository;
class ClientMethodChannel;
class CollaboratorTeamsRepository;
class EngineContext;
class ErrorReportingService;
class QuillaneChannel;
class QuillaneUserSocket;
class ServerMethodChannel;
class UsersRepository;

// The people and teams the signed-in user shares with, kept by the server on the channel
// "collaborators:<account id>". No sequence ids: every message is the current state of some
// rows, written over the local ones.
class CollaboratorsService {
public:
    virtual ~CollaboratorsService() = default;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    // Everything changed since the newest stored person's `updatedAt`.
    virtual QCoro::Task<CollaboratorsUpdate> requestSyncEvents() = 0;
    virtual QCoro::Task<> handleSyncEvents(CollaboratorsUpdate update) = 0;
    // The current status first, then every change.
    virtual kit::Stream<SyncingStatus> syncingStatus() = 0;
    virtual void resetSyncingStatus() = 0;
};

// The server engine's service over the realtime socket.
class ZynCollaboratorsService final : public CollaboratorsService {
public:
    ZynCollaboratorsService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<AccountRepository> accountRepository,
                            std::shared_ptr<CollaboratorTeamsRepository> teams, std::shared_ptr<UsersRepository> users,
                            std::shared_ptr<ErrorReportingService> errorReporting);
    ~ZynCollaboratorsService() override;

    // Joins once with the since point as "timestamp"; the reply's people and teams are stored,
    // then every "Updates" event's. A join that fails releases the channel, so the next join
    // tries again.
    QCoro::Task<> join() override;
    // Never fails: a failed leave is reported; the channel and the listener are dropped.
    QCoro::Task<> leave() override;
    QCoro::Task<CollaboratorsUpdate> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(CollaboratorsUpdate update) override;
    kit::Stream<SyncingStatus> syncingStatus() override;
    void resetSyncingStatus() override { status_.add(SyncingStatus::notSyncing); }

private:
    QCoro::Task<kit::Json> sincePoint();
    QCoro::Task<> store(CollaboratorsUpdate update);

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<AccountRepository> accountRepository_;
    std::shared_ptr<CollaboratorTeamsRepository> teams_;
    std::shared_ptr<UsersRepository> users_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<QuillaneChannel> channel_;
    kit::Subscription updates_;
    kit::BehaviorSubject<SyncingStatus> status_{SyncingStatus::initial};
};

inline const QString kCollaboratorsServiceChannel = QStringLiteral("CollaboratorsService");

// A window's service: every operation goes to the server engine's over "CollaboratorsService".
class IpcCollaboratorsService final : public CollaboratorsService {
public:
    explicit IpcCollaboratorsService(EngineContext& context);
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<CollaboratorsUpdate> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(CollaboratorsUpdate update) override;
    kit::Stream<SyncingStatus> syncingStatus() override;
    // The status lives in the server engine: fails with "resetSyncingStatus() is not supported
    // over IPC".
    void resetSyncingStatus() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the service that `service` gives at each call on "CollaboratorsService".
class IpcCollaboratorsServiceHandler {
public:
    using ServiceProvider = std::function<std::shared_ptr<CollaboratorsService>()>;
    IpcCollaboratorsServiceHandler(EngineContext& context, ServiceProvider service);
    ~IpcCollaboratorsServiceHandler();
    IpcCollaboratorsServiceHandler(const IpcCollaboratorsServiceHandler&) = delete;
    IpcCollaboratorsServiceHandler& operator=(const IpcCollaboratorsServiceHandler&) = delete;

private:
    ServiceProvider service_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

}  // namespace quillane
