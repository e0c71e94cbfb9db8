#pragma once

#include "kit/async/stream.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/user.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ClientMethodChannel;
class EngineContext;
class ServerMethodChannel;
class ZynDatabase;

// One live team as the screens read it.
struct TeamModel {
    QString id;
    QString authorId;
    QString name;
    QString avatarImageId;
    QString coverImageId;
    std::int64_t memberCount = 0;
    std::optional<QString> avatarImageUrl;
    friend bool operator==(const TeamModel&, const TeamModel&) = default;
    // The keys in field order; "memberCount" read from any number, cut toward zero.
    kit::Json toJson() const;
    static TeamModel fromJson(const kit::Json& json);
    // "TeamModel{id: t1, authorId: a, ..., avatarImageUrl: null}"
    QString toString() const;
};

// One membership of a team: a member, or a pending invitation.
struct TeamMember {
    QString id;
    bool acceptedInvitation = false;
    friend bool operator==(const TeamMember&, const TeamMember&) = default;
    kit::Json toJson() const;
    static TeamMember fromJson(const kit::Json& json);
    // "TeamMember{id: u1, acceptedInvitation: true}"
    QString toString() const;
};

// The columns of a team row that an update sets; absent ones stay. A present empty deletion
// time clears it.
struct TeamUpdate {
    std::optional<std::int64_t> sequenceId;
    std::optional<QString> name;
    std::optional<QString> avatarImageId;
    std::optional<QString> coverImageId;
    std::optional<std::optional<DateTime>> deletedAt;
};

// Teams and their memberships (tables teams and teams_users). Every write runs in one
// transaction.
class TeamsRepository {
public:
    virtual ~TeamsRepository() = default;
    virtual QCoro::Task<std::optional<TeamModel>> getTeamById(QString id) = 0;
    // The live teams in which the account is an accepted member; each model counts only that
    // membership (memberCount 1).
    virtual QCoro::Task<std::vector<TeamModel>> getTeamsByMemberId(QString accountId) = 0;
    // The live teams, each with its number of membership rows (pending ones included).
    virtual kit::Stream<std::vector<TeamModel>> watchAllTeams() = 0;
    virtual kit::Stream<std::optional<TeamModel>> watchTeamById(QString id) = 0;
    virtual kit::Stream<std::vector<TeamModel>> watchTeamsByMemberId(QString accountId) = 0;
    virtual kit::Stream<std::vector<TeamMember>> watchMembersByTeamId(QString teamId) = 0;
    // The team's cover attachment while it is stored and not deleted, else nothing; a value
    // equal to the one before is dropped.
    virtual kit::Stream<std::optional<Attachment>> watchCoverImageByTeamId(QString teamId) = 0;
    // Every stored team with a sequence id, deleted ones included.
    virtual QCoro::Task<std::vector<EventReference>> getAllTeamsReferences() = 0;
    // The row inserted or replaced; its author an accepted member.
    virtual QCoro::Task<> createTeam(Team row) = 0;
    // The server's full state of a team: the row as createTeam writes it, the author and
    // `memberIds` accepted (pending rows promoted), `invitedMemberIds` pending unless accepted
    // already, and every other membership of the team removed.
    virtual QCoro::Task<> replaceTeamState(Team row, QStringList memberIds, QStringList invitedMemberIds) = 0;
    // The sequence id set (when given), then `memberIds` as accepted and `invitedIds` as pending
    // members, each only where the pair has no membership yet.
    virtual QCoro::Task<> addMembers(QStringList invitedIds, QString teamId, QStringList memberIds = {},
                                     std::optional<std::int64_t> sequenceId = std::nullopt) = 0;
    virtual QCoro::Task<> removeMember(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) = 0;
    // Marks an existing membership accepted; creates none.
    virtual QCoro::Task<> memberAcceptedInvitation(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) = 0;
    virtual QCoro::Task<> update(QString teamId, TeamUpdate changes) = 0;
    // The row and all its memberships.
    virtual QCoro::Task<> deleteTeam(QString teamId) = 0;
};

class ZynTeamsRepository final : public TeamsRepository {
public:
    explicit ZynTeamsRepository(ZynDatabase& database) : database_(database) {}
    QCoro::Task<std::optional<TeamModel>> getTeamById(QString id) override;
    QCoro::Task<std::vector<TeamModel>> getTeamsByMemberId(QString accountId) override;
    kit::Stream<std::vector<TeamModel>> watchAllTeams() override;
    kit::Stream<std::optional<TeamModel>> watchTeamById(QString id) override;
    kit::Stream<std::vector<TeamModel>> watchTeamsByMemberId(QString accountId) override;
    kit::Stream<std::vector<TeamMember>> watchMembersByTeamId(QString teamId) override;
    kit::Stream<std::optional<Attachment>> watchCoverImageByTeamId(QString teamId) override;
    QCoro::Task<std::vector<EventReference>> getAllTeamsReferences() override;
    QCoro::Task<> createTeam(Team row) override;
    QCoro::Task<> replaceTeamState(Team row, QStringList memberIds, QStringList invitedMemberIds) override;
    QCoro::Task<> addMembers(QStringList invitedIds, QString teamId, QStringList memberIds,
                             std::optional<std::int64_t> sequenceId) override;
    QCoro::Task<> removeMember(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) override;
    QCoro::Task<> memberAcceptedInvitation(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) override;
    QCoro::Task<> update(QString teamId, TeamUpdate changes) override;
    QCoro::Task<> deleteTeam(QString teamId) override;

private:
    void writeTeam(const Team& row);
    void updateRow(const QString& teamId, const TeamUpdate& changes);
    void addMember(const QString& teamId, const QString& accountId, bool accepted);

    ZynDatabase& database_;
};

inline const QString kTeamsRepositoryChannel = QStringLiteral("TeamsRepository");

// A client engine's teams over "TeamsRepository": the reads and watches; every write (and the
// references) fails at once with kit::UnsupportedError "<operation>() is not supported over IPC".
class IpcTeamsRepository final : public TeamsRepository {
public:
    explicit IpcTeamsRepository(EngineContext& context);
    QCoro::Task<std::optional<TeamModel>> getTeamById(QString id) override;
    QCoro::Task<std::vector<TeamModel>> getTeamsByMemberId(QString accountId) override;
    kit::Stream<std::vector<TeamModel>> watchAllTeams() override;
    kit::Stream<std::optional<TeamModel>> watchTeamById(QString id) override;
    kit::Stream<std::vector<TeamModel>> watchTeamsByMemberId(QString accountId) override;
    kit::Stream<std::vector<TeamMember>> watchMembersByTeamId(QString teamId) override;
    kit::Stream<std::optional<Attachment>> watchCoverImageByTeamId(QString teamId) override;
    QCoro::Task<std::vector<EventReference>> getAllTeamsReferences() override;
    QCoro::Task<> createTeam(Team row) override;
    QCoro::Task<> replaceTeamState(Team row, QStringList memberIds, QStringList invitedMemberIds) override;
    QCoro::Task<> addMembers(QStringList invitedIds, QString teamId, QStringList memberIds,
                             std::optional<std::int64_t> sequenceId) override;
    QCoro::Task<> removeMember(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) override;
    QCoro::Task<> memberAcceptedInvitation(QString accountId, std::optional<std::int64_t> sequenceId, QString teamId) override;
    QCoro::Task<> update(QString teamId, TeamUpdate changes) override;
    QCoro::Task<> deleteTeam(QString teamId) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's teams on "TeamsRepository": the calls "getTeamById" and
// "getTeamsByMemberId" and the five watches, each with one text argument (none for
// "watchAllTeams"). Another method fails with "Cannot handle method call!", another stream with
// "Cannot register event sink handler!", an argument that is not text with a type error.
class IpcTeamsRepositoryHandler {
public:
    IpcTeamsRepositoryHandler(EngineContext& context, std::shared_ptr<TeamsRepository> repository);
    ~IpcTeamsRepositoryHandler();
    IpcTeamsRepositoryHandler(const IpcTeamsRepositoryHandler&) = delete;
    IpcTeamsRepositoryHandler& operator=(const IpcTeamsRepositoryHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
