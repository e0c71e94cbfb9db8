#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/database/link_rows.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class EngineContext;
class ZynDatabase;
class ClientMethodChannel;
class ServerMethodChannel;

// The teams the signed-in user shares with, as the collaborators channel reports them. A team
// reported deleted keeps its row (status "deleted") and leaves both watches.
class CollaboratorTeamsRepository {
public:
    virtual ~CollaboratorTeamsRepository() = default;
    // The active teams; again only when the list changes.
    virtual kit::Stream<std::vector<CollaboratorTeam>> watchCollaboratorTeams() = 0;
    // The active team of that id, or none.
    virtual kit::Stream<std::optional<CollaboratorTeam>> watchCollaboratorTeamById(QString id) = 0;
    // One batch: every row inserted, or replaced whole where its id exists.
    virtual QCoro::Task<> upsertCollaboratorTeams(std::vector<CollaboratorTeam> teams) = 0;
};

class ZynDatabaseCollaboratorTeamsRepository final : public CollaboratorTeamsRepository {
public:
    explicit ZynDatabaseCollaboratorTeamsRepository(ZynDatabase& database) : database_(database) {}
    kit::Stream<std::vector<CollaboratorTeam>> watchCollaboratorTeams() override;
    kit::Stream<std::optional<CollaboratorTeam>> watchCollaboratorTeamById(QString id) override;
    QCoro::Task<> upsertCollaboratorTeams(std::vector<CollaboratorTeam> teams) override;

private:
    ZynDatabase& database_;
};

inline const QString kCollaboratorTeamsRepositoryChannel = QStringLiteral("CollaboratorTeamsRepository");

// A window's proxy on "CollaboratorTeamsRepository".
class IpcCollaboratorTeamsRepository final : public CollaboratorTeamsRepository {
public:
    explicit IpcCollaboratorTeamsRepository(EngineContext& context);
    kit::Stream<std::vector<CollaboratorTeam>> watchCollaboratorTeams() override;
    kit::Stream<std::optional<CollaboratorTeam>> watchCollaboratorTeamById(QString id) override;
    QCoro::Task<> upsertCollaboratorTeams(std::vector<CollaboratorTeam> teams) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's repository on "CollaboratorTeamsRepository": the method
// "upsertCollaboratorTeams" and the streams "watchCollaboratorTeams" and
// "watchCollaboratorTeamById"; other names fail with "Cannot handle method call!" and "Cannot
// handle event sink method!".
class IpcCollaboratorTeamsRepositoryHandler {
public:
    IpcCollaboratorTeamsRepositoryHandler(EngineContext& context, std::shared_ptr<CollaboratorTeamsRepository> repository);
    ~IpcCollaboratorTeamsRepositoryHandler();
    IpcCollaboratorTeamsRepositoryHandler(const IpcCollaboratorTeamsRepositoryHandler&) = delete;
    IpcCollaboratorTeamsRepositoryHandler& operator=(const IpcCollaboratorTeamsRepositoryHandler&) = delete;

private:
    std::shared_ptr<CollaboratorTeamsRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    std::unique_ptr<ServerMethodChannel> channel_;
};

// The active teams, for the sharing screens.
class WatchCollaboratorTeamsUseCase {
public:
    explicit WatchCollaboratorTeamsUseCase(std::shared_ptr<CollaboratorTeamsRepository> repository)
        : repository_(std::move(repository)) {}
    kit::Stream<std::vector<CollaboratorTeam>> call() const { return repository_->watchCollaboratorTeams(); }

private:
    std::shared_ptr<CollaboratorTeamsRepository> repository_;
};

}  // namespace quillane
