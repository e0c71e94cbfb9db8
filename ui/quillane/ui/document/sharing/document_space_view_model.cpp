/*
 * Tracks which space a document belongs to and carries out moving it or sharing it with its owner
 * team. `initialize` must run once; it subscribes to the collaborators' streams, whose callbacks
 * fill the cached fields and notify listeners. The getters only read those fields, so their
 * answers change as rows arrive. The commands send through the collaborators and report by
 * snackbar, leaving the cached fields alone. `dispose` ends the watches.
 */
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"

#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/page/document_watches.h"

#include <stdexcept>
#include <utility>

namespace quillane {

DocumentSpaceViewModel::DocumentSpaceViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

// An owner may have called `dispose` already, so the destructor only does it when that hasn't
// happened.
DocumentSpaceViewModel::~DocumentSpaceViewModel() {
    if (!isDisposed()) dispose();
}

// Routes each stream's errors to the same `reportError`, so the callers below only deal with data.
template <class T, class F>
kit::Subscription DocumentSpaceViewModel::watch(const kit::Stream<T>& stream, F onData) {
    return document_watches::listenReporting(stream, std::move(onData), c_.reportError);
}

void DocumentSpaceViewModel::initialize(QString documentId, ShowSnackbar showSnackbar) {
    // The flag is set and tested in one step, before anything is stored, so a second call throws
    // without replacing the id or doubling the subscriptions.
    if (std::exchange(initialized_, true)) throw std::logic_error("DocumentSpaceViewModel initialised twice");
    documentId_ = std::move(documentId);
    showSnackbar_ = std::move(showSnackbar);
    const QString id = documentId_;
    // Each watch is optional; an empty collaborator just leaves its fields as they were. Without
    // this one nothing here sets `spaceId_`, and the getters that depend on it stay false.
    if (c_.watchDocument) {
        subscriptions_.push_back(watch(c_.watchDocument(id), [this](const std::optional<Document>& row) {
            // A list that is gone keeps the space it was last seen in.
            if (!row) return;
            // Any owner that isn't a team maps to `personalSpaceId`, and its own id is dropped. A
            // list owned by team "A" gives "A".
            spaceId_ = row->ownerType == OwnerType::team ? row->ownerId : personalSpaceId;
            documentTitle_ = row->title;
            notifyListeners();
        }));
    }
    if (c_.watchTeamIds) {
        subscriptions_.push_back(watch(c_.watchTeamIds(id), [this](const QStringList& ids) {
            subscribedTeamIds_ = ids;
            notifyListeners();
        }));
    }
    if (c_.watchUserTeams) {
        subscriptions_.push_back(watch(c_.watchUserTeams(), [this](const std::vector<TeamModel>& teams) {
            userTeams_ = teams;
            // Must follow the assignment above, since the sync reads `userTeams_`.
            syncTeamAvatars();
            notifyListeners();
        }));
    }
    if (c_.watchCollaboratorTeams) {
        subscriptions_.push_back(watch(c_.watchCollaboratorTeams(), [this](const std::vector<CollaboratorTeam>& teams) {
            collaboratorTeams_ = teams;
            notifyListeners();
        }));
    }
}

// One avatar watch per team of the user; an address that adds nothing is not kept.
void DocumentSpaceViewModel::syncTeamAvatars() {
    teamAvatars_.sync(userTeams_, c_.watchTeamAvatarUrl, [this](const QString& teamId, const std::optional<QString>& url) {
        // A missing or empty address doesn't erase one already held. The comparison goes through
        // the getter, so an address already known from a collaborator team is neither stored again
        // nor announced.
        if (!url || url->isEmpty() || getTeamAvatarUrl(teamId) == url) return;
        teamAvatars_.urls.insert(teamId, url);
        notifyListeners();
    }, c_.reportError);
}

// The watches hold `this` and end by notifying, so they are stopped before the notifier itself is
// disposed.
void DocumentSpaceViewModel::dispose() {
    subscriptions_.clear();
    teamAvatars_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

// Looks only at the user's own teams; a team known just through `collaboratorTeams_` doesn't
// count.
bool DocumentSpaceViewModel::isUserTeam(const QString& id) const {
    for (const TeamModel& team : userTeams_)
        if (team.id == id) return true;
    return false;
}

// False until the first document row arrives, and false for a list owned by a team the user isn't
// in. For a team space it can turn true later, when the user's teams come in.
bool DocumentSpaceViewModel::enabled() const {
    return spaceId_ && (*spaceId_ == personalSpaceId || isUserTeam(*spaceId_));
}

// Stricter than `enabled()`: the personal space has no team to share with.
bool DocumentSpaceViewModel::canChangeSettings() const {
    return spaceId_ && isUserTeam(*spaceId_);
}

bool DocumentSpaceViewModel::documentSharedWithOwnerTeam() const {
    // The order matters: `canChangeSettings()` being true guarantees that `spaceId_` holds a value
    // before it is read.
    return canChangeSettings() && subscribedTeamIds_.contains(*spaceId_);
}

QStringList DocumentSpaceViewModel::getSelectableTeamIds() const {
    QStringList ids;
    for (const TeamModel& team : userTeams_) ids << team.id;
    return ids;
}

// The user's own teams are searched first, so a team in both lists gets its name from there.
std::optional<QString> DocumentSpaceViewModel::getTeamName(const QString& teamId) const {
    for (const TeamModel& team : userTeams_)
        if (team.id == teamId) return team.name;
    for (const CollaboratorTeam& team : collaboratorTeams_)
        if (team.id == teamId) return team.name;
    return std::nullopt;
}

std::optional<QString> DocumentSpaceViewModel::getTeamAvatarUrl(const QString& teamId) const {
    // A watched address wins over the collaborator's. An entry that holds no value is skipped, so
    // the fallback below is still tried.
    if (const auto it = teamAvatars_.urls.constFind(teamId); it != teamAvatars_.urls.constEnd() && *it) return *it;
    for (const CollaboratorTeam& team : collaboratorTeams_)
        if (team.id == teamId) return team.avatarUrl.isEmpty() ? std::nullopt : std::optional<QString>(team.avatarUrl);
    return std::nullopt;
}

// The commands hold copies of what they use: the popover, and with it the view model, may close
// while a send is on its way.
QCoro::Task<> DocumentSpaceViewModel::selectSpace(QString spaceId) {
    const auto change = c_.changeOwnership;
    const ShowSnackbar show = showSnackbar_;
    const QString documentId = documentId_;
    const auto& t = AppLocalizations::current();
    if (!change) co_return;
    std::optional<QString> teamId;
    // The personal space is sent as no team: `personalSpaceId` gives an empty optional, while "A"
    // is passed on as "A".
    if (spaceId != personalSpaceId) teamId = spaceId;
    try {
        // Only the two sync failures become messages; another exception reaches whoever awaits the
        // task. Success shows nothing here.
        co_await change(documentId, teamId);
    } catch (const CannotReachServerException&) {
        if (show) show(t.documentSpacePopoverFailedCannotReachServer(), ShareSnackbarType::error);
    } catch (const ServerRejectedEventException&) {
        if (show) show(t.documentSpacePopoverFailedServerRejects(), ShareSnackbarType::error);
    }
}

QCoro::Task<> DocumentSpaceViewModel::shareDocumentWithOwnerTeam() {
    // Checked before the first suspension, while the members can still be read; this also ensures
    // that `spaceId_` has a value for the copy below.
    if (!canChangeSettings() || !c_.shareWithTeam) co_return;
    const auto share = c_.shareWithTeam;
    const ShowSnackbar show = showSnackbar_;
    // Title and name are fixed before the send, so the success message describes the list as it
    // was when sharing began, even if a new row arrives meanwhile.
    const QString documentId = documentId_, teamId = *spaceId_, title = documentTitle_;
    const QString name = getTeamName(teamId).value_or(QString());
    const auto& t = AppLocalizations::current();
    try {
        co_await share(documentId, teamId);
    } catch (const CannotReachServerException&) {
        if (show) show(t.shareListShareFailedCannotReachServer(), ShareSnackbarType::error);
        // Ends the command here, otherwise the success message would follow the error.
        co_return;
    } catch (const ServerRejectedEventException&) {
        if (show) show(t.shareListShareFailedServerRejects(), ShareSnackbarType::error);
        co_return;
    }
    if (show) show(t.shareListDocumentShared(title, name), ShareSnackbarType::success);
}

// Built like sharing, but success is silent, so neither the title nor the team's name is copied.
QCoro::Task<> DocumentSpaceViewModel::unshareDocumentWithOwnerTeam() {
    if (!canChangeSettings() || !c_.unshareWithTeam) co_return;
    const auto unshare = c_.unshareWithTeam;
    const ShowSnackbar show = showSnackbar_;
    const QString documentId = documentId_, teamId = *spaceId_;
    const auto& t = AppLocalizations::current();
    try {
        co_await unshare(documentId, teamId);
    } catch (const CannotReachServerException&) {
        if (show) show(t.shareListUnshareFailedCannotReachServer(), ShareSnackbarType::error);
    } catch (const ServerRejectedEventException&) {
        if (show) show(t.shareListUnshareFailedServerRejects(), ShareSnackbarType::error);
    }
}

}  // namespace quillane
