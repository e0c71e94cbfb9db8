/*
 * Declares a view model that reaches the rest of the application solely through the functions in
 * its Services, so a test can fill them with fakes. Functions returning a Stream feed the private
 * fields, and functions returning a Task carry out the actions. The page calls initialize or
 * initializeDraft once it has a team id, listens for notifications and reads the accessors again
 * after each one. At the end it calls dispose, which cancels the subscriptions.
 */
#pragma once

// One team page's state: a draft (a team being named, made with a random built-in avatar and the
// chosen cover) or an existing team, whose row, membership, hidden spaces, avatar, cover and
// lists are watched and give the page state. Renames wait for the typing to pause in the
// engine's TeamNameSaver (still sent after the page went); deletion needs the confirmation tick
// and the author; every snackbar goes through the page's showing function.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/document/models/cover_image.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/database/attachment.h"
#include "ui/zyn_design/src/widgets/snackbar/snackbar_entry.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class EngineInstance;
}

namespace quillane {

class DIContainer;
class TeamNameSaver;
// A declaration is enough while the type is merely named in a std::function signature; code that
// builds or passes a delegate needs its definition.
struct AvatarUploadDelegate;

// Worked out by teamState() from the current facts on each call and never stored. loading also
// covers a team or membership that is missing before the first successful synchronisation.
enum class TeamState { ok, loading, teamNotFound, userNotMember, spaceDisabled };

class TeamViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    using ShowSnackbar = std::function<void(zyn::SnackbarType type, const QString& message, std::chrono::milliseconds duration, zyn::SnackbarPlacement placement)>;
    static constexpr std::chrono::milliseconds kSnackbarDuration{4000};

    // One use case of the domains each.
    struct Services {
        std::function<QString()> accountId;
        std::function<kit::Stream<bool>(QString teamId)> watchIsUserTeamMember;
        std::function<kit::Stream<std::vector<PredefinedAvatarImage>>()> watchPredefinedAvatarImages;
        std::function<kit::Stream<std::optional<TeamModel>>(QString teamId)> watchTeamById;
        std::function<kit::Stream<Attachment>(QString teamId)> watchTeamAvatar;
        std::function<kit::Stream<std::optional<CoverImage>>(QString teamId)> watchCoverImage;
        std::function<kit::Stream<QSet<QString>>()> watchDisabledSpaces;
        std::function<kit::Stream<std::vector<ShareableDocumentModel>>(QString teamId)> watchDocumentsOwnedByTeam;
        // Started when the team row or the membership is missing. Its completion is what lets
        // teamState report either as really absent.
        std::function<QCoro::Task<>()> syncTeamsWithServer;
        // The returned id is not used: the view model goes on with the teamId it passed in.
        std::function<QCoro::Task<QString>(QString teamId, QString name, QString avatarImageId, QString coverImageId, QStringList memberIds)> createTeam;
        std::function<QCoro::Task<>(QString teamId, QString name)> changeTeamName;
        // Upload failures come through onFailed and are shown as a snackbar; an exception from the
        // task goes to the caller of changeAvatar.
        std::function<QCoro::Task<>(AvatarUploadDelegate delegate, std::function<void(AttachmentUploadFailure)> onFailed)> changeAvatar;
        std::function<QCoro::Task<>(QString teamId)> deleteTeam;
        std::function<QCoro::Task<QString>(DocumentOwner owner)> createNewDocument;
        std::function<void(QString message, QStringList fingerprint)> logWarning;
        std::function<void(std::exception_ptr)> logException;
        // Where renames wait (the engine's); none: a saver of this view model's own.
        std::shared_ptr<TeamNameSaver> nameSaver;
    };

    explicit TeamViewModel(Services services);
    ~TeamViewModel() override;
    static Services fromContainer(DIContainer& container, kit::EngineInstance& engine);

    void initialize(ShowSnackbar showSnackbar, QString teamId);
    void initializeDraft(QString teamId, std::function<void(const QString&)> onTeamCreated, ShowSnackbar showSnackbar);
    void changeName(const QString& text);
    QCoro::Task<> createTeam();
    QCoro::Task<> changeAvatar();
    void setDeletionConfirmed(bool confirmed);
    QCoro::Task<> deleteTeam();
    QCoro::Task<QString> createNewDocument();
    // The draft's cover (set by the draft's cover delegate).
    void setDraftCoverImage(std::optional<CoverImage> cover);
    void dispose() override;

    const QString& name() const { return name_; }
    const std::optional<QString>& teamId() const { return teamId_; }
    bool isDraft() const { return isDraft_; }
    const std::optional<QString>& avatarImageUrl() const { return avatarImageUrl_; }
    // Also false before the first list has arrived, so it can't tell "none" from "not known yet".
    bool hasDocuments() const { return hasDocuments_; }
    const std::vector<PredefinedAvatarImage>& predefinedAvatarImages() const { return predefinedAvatars_; }
    const std::optional<CoverImage>& coverImage() const { return coverImage_; }
    const std::optional<CoverImage>& draftCoverImage() const { return draftCoverImage_; }
    bool isChangingAvatar() const { return isChangingAvatar_; }
    bool isCreatingTeam() const { return isCreatingTeam_; }
    bool isDeletionConfirmed() const { return isDeletionConfirmed_; }
    bool hasSyncedWithServer() const { return hasSynced_; }
    bool isTeamAuthor() const { return isTeamAuthor_; }
    TeamState teamState() const;
    bool canCreateTeam() const;
    // Leaves out the confirmation tick, so a page can offer deletion before it is given;
    // deleteTeam checks both.
    bool canDeleteTeam() const { return !isDraft_ && isTeamAuthor_; }

private:
    template <class T>
    void watch(kit::Subscription& slot, kit::Stream<T> stream, std::function<void(const T&)> onValue);
    void watchPredefinedAvatars();
    void onTeam(const std::optional<TeamModel>& team);
    void startSync();
    QCoro::Task<> sync();
    void show(zyn::SnackbarType type, const QString& message) const;

    Services s_;
    // Holds the sole strong reference, and callbacks and coroutines keep weak ones that expire
    // with this object. Storing a shared copy elsewhere would make a destroyed view model look
    // alive.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Empty until one of the two initialize methods has run; actions that need a team return, or
    // throw in createNewDocument, while it is.
    std::optional<QString> teamId_;
    bool isDraft_ = false;
    QString name_;
    // nullopt means no value has arrived yet, which teamState treats differently from false.
    std::optional<bool> teamExists_, isUserMember_, isSpaceEnabled_;
    // hasSynced_ goes to true once and stays there. isSyncing_ keeps a second synchronisation from
    // starting beside a running one.
    bool hasSynced_ = false, isSyncing_ = false;
    bool isTeamAuthor_ = false, isCreatingTeam_ = false, isChangingAvatar_ = false, isDeletionConfirmed_ = false;
    std::optional<QString> avatarImageUrl_;
    // coverImage_ follows the stream of an existing team; draftCoverImage_ is set by the page and
    // read when the team is created.
    std::optional<CoverImage> coverImage_, draftCoverImage_;
    std::vector<PredefinedAvatarImage> predefinedAvatars_;
    bool hasDocuments_ = false;
    ShowSnackbar showSnackbar_;
    std::function<void(const QString&)> onTeamCreated_;
    // One slot per watched stream. dispose() names each slot, so a new one has to be added there
    // as well.
    kit::Subscription membershipSub_, avatarsSub_, teamSub_, avatarSub_, coverSub_, spacesSub_, documentsSub_;
};

}  // namespace quillane
