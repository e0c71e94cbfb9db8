#pragma once

// The state behind the space row of a list's share popover: which space the list is in (the
// signed-in user's personal space or a team), the spaces it may move to (the user's teams), and
// whether a team-owned list is shared with all of its owner team. Moves and team sharing go
// through the domains' use cases; the row follows the watched rows, not what was asked.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"
#include "ui/quillane/ui/document/sharing/team_avatar_watches.h"
#include "ui/quillane/utils/change_notifier.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;

class DocumentSpaceViewModel final : public DisposeAwareChangeNotifier {
public:
    // The id of the personal space wherever spaces are named.
    static inline const QString personalSpaceId = QStringLiteral("personal_space");

    struct Collaborators {
        std::function<kit::Stream<std::optional<Document>>(const QString& id)> watchDocument;
        std::function<kit::Stream<QStringList>(const QString& id)> watchTeamIds;
        // The teams the signed-in user is a member of.
        std::function<kit::Stream<std::vector<TeamModel>>()> watchUserTeams;
        std::function<kit::Stream<std::vector<CollaboratorTeam>>()> watchCollaboratorTeams;
        std::function<kit::Stream<std::optional<QString>>(const QString& teamId)> watchTeamAvatarUrl;
        // No team: the signed-in account becomes the owner.
        std::function<QCoro::Task<>(QString documentId, std::optional<QString> teamId)> changeOwnership;
        std::function<QCoro::Task<>(QString documentId, QString teamId)> shareWithTeam;
        std::function<QCoro::Task<>(QString documentId, QString teamId)> unshareWithTeam;
        // Failures the row does not report itself.
        std::function<void(std::exception_ptr)> reportError;
    };
    static Collaborators fromContainer(DIContainer& container);
    using ShowSnackbar = ShareDocumentViewModel::ShowSnackbar;

    explicit DocumentSpaceViewModel(Collaborators collaborators);
    ~DocumentSpaceViewModel() override;

    // Once per view model (a second call throws std::logic_error).
    void initialize(QString documentId, ShowSnackbar showSnackbar);
    void dispose() override;

    const QString& documentId() const { return documentId_; }
    const QString& documentTitle() const { return documentTitle_; }
    // "personal_space", the owner team's id, or nothing until the list's row has come.
    const std::optional<QString>& spaceId() const { return spaceId_; }
    // The personal space or one of the user's teams: the row may be used.
    bool enabled() const;
    bool ownedByATeam() const { return spaceId_ && *spaceId_ != personalSpaceId; }
    bool documentSharedWithOwnerTeam() const;
    QStringList getSelectableTeamIds() const;
    std::optional<QString> getTeamName(const QString& teamId) const;
    std::optional<QString> getTeamAvatarUrl(const QString& teamId) const;

    // Moves the list, even to the space it is in.
    QCoro::Task<> selectSpace(QString spaceId);
    // Nothing unless the user belongs to the owner team.
    QCoro::Task<> shareDocumentWithOwnerTeam();
    QCoro::Task<> unshareDocumentWithOwnerTeam();

private:
    bool canChangeSettings() const;
    bool isUserTeam(const QString& id) const;
    void syncTeamAvatars();
    template <class T, class F>
    kit::Subscription watch(const kit::Stream<T>& stream, F onData);

    Collaborators c_;
    bool initialized_ = false;
    QString documentId_, documentTitle_;
    ShowSnackbar showSnackbar_;
    std::optional<QString> spaceId_;
    std::vector<TeamModel> userTeams_;
    std::vector<CollaboratorTeam> collaboratorTeams_;
    QStringList subscribedTeamIds_;
    TeamAvatarWatches teamAvatars_;
    std::vector<kit::Subscription> subscriptions_;
};

}  // namespace quillane
