/*
 * Reaches everything outside the page through the functions in Collaborators, which fromContainer
 * fills from the container and a caller may also fill by hand. The constructor takes only these
 * functions; the list id, the access token and the callbacks arrive with initialize, so until then
 * the getters answer from the field defaults. The state, the watch subscriptions and the liveness
 * flag are all members of the one object. Simple getters return fields directly, while the space,
 * owner and collaborator values are returned by value as computed results.
 */
#pragma once

// The view model of one open list page: whether the list exists and may be shown, its title,
// owner, share and star state, parent and ancestors, the collaborators and who of them is present,
// and the commands of the page's title, toolbar and menus. Views read it; every watch reaction
// that changes what they show notifies.

#include "kit/async/completer.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/design_system/components/avatar/user_stub.h"
#include "ui/quillane/ui/document/page/meeting_stub.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/zyn_utils/ordered_children_forest.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

class DIContainer;
class PendingTitleSends;

// No field holds this value: state() answers from the other fields, so there is no stored state to
// keep in step with them.
enum class DocumentViewModelState { loading, notFound, spaceDisabled, filteredTasksLoaded };
// "DocumentViewModelState.loading", ...
QString toString(DocumentViewModelState state);

// Equality covers the title and emoji as well as the id, so a renamed ancestor compares unequal to
// its earlier self and a changed list can be told from an unchanged one.
struct DocumentAncestor {
    QString id;
    QString title;
    std::optional<QString> emoji;
    friend bool operator==(const DocumentAncestor&, const DocumentAncestor&) = default;
    QString toString() const;
};

// Presence takes part in equality: the same user with isPresent false and then true gives two
// unequal values.
struct DocumentCollaborator {
    UserStub userStub;
    bool isPresent = false;
    friend bool operator==(const DocumentCollaborator&, const DocumentCollaborator&) = default;
};

// Carries no data, so two of them are always equal and the variant's alternative is the whole
// message. As the first alternative, it is also what a default-constructed DocumentSpaceModel
// holds.
struct DocumentPersonalSpaceModel {
    friend bool operator==(const DocumentPersonalSpaceModel&, const DocumentPersonalSpaceModel&) = default;
};
struct DocumentTeamSpaceModel {
    QString spaceId;
    QString spaceName;
    std::optional<QString> spaceAvatarUrl;
    // Starts as false, so a model built without setting it denies access instead of granting it.
    bool hasAccess = false;
    friend bool operator==(const DocumentTeamSpaceModel&, const DocumentTeamSpaceModel&) = default;
};
using DocumentSpaceModel = std::variant<DocumentPersonalSpaceModel, DocumentTeamSpaceModel>;

enum class DocumentSnackbarKind { success, error };

class DocumentViewModel final : public DisposeAwareChangeNotifier {
public:
    using Forest = zyn::OrderedChildrenForest<QString>;
    // Calling an empty std::function throws std::bad_function_call, so a member that may be left
    // unset has to be tested before use. fromContainer leaves updateEmoji unset when the container
    // has no use case for it.
    struct Collaborators {
        std::function<QCoro::Task<std::optional<QString>>()> accountId;
        std::function<kit::Stream<std::optional<Document>>(const QString& id)> watchDocument;
        std::function<kit::Stream<std::vector<Document>>(const QStringList& ids)> watchDocumentsByIds;
        std::function<kit::Stream<DocumentStarState>(const QString& id)> watchStarState;
        std::function<kit::Stream<QStringList>(const QString& id)> watchFilteredTaskIds;
        std::function<kit::Stream<std::vector<User>>()> watchAllUsers;
        std::function<kit::Stream<QStringList>(const QString& id)> watchSubscriberIds;
        std::function<kit::Stream<QSet<QString>>()> watchDisabledSpaces;
        std::function<kit::Stream<bool>()> watchLoading;
        std::function<kit::Stream<std::optional<QString>>(const QString& id)> watchParentId;
        std::function<kit::Stream<std::vector<TeamModel>>()> watchTeams;
        std::function<kit::Stream<Forest>()> watchForest;
        // The meeting recorded into the list, or none (not given: none).
        std::function<kit::Stream<std::optional<MeetingStub>>(const QString& id)> watchMeeting;
        // The functions that return tasks take their strings by value, since a task may still run
        // after the caller's own strings are gone. The watches above take references because they
        // need the id only to create the stream.
        std::function<QCoro::Task<RequestDocumentAccessResult>(QString id, QString token)> requestAccess;
        std::function<QCoro::Task<>(QString id, QString title)> updateTitle;
        std::function<QCoro::Task<>(QString id, QString emoji)> updateEmoji;
        std::function<QCoro::Task<>(QString id, bool shown)> updateShowCompletedTasks;
        std::function<QCoro::Task<>(QString id)> star;
        std::function<QCoro::Task<>(QString id)> unstar;
        std::function<QCoro::Task<>(QString id)> markTasksIncomplete;
        std::function<void(const QString& eventName)> track;
        std::function<QCoro::Task<>(QString id, std::function<void(const QString& message)> showError)> print;
        std::function<QCoro::Task<>(QString id, QString origin)> deleteDocument;
        std::function<QCoro::Task<>(QString id)> leave;
        // The hidden task ids for the live document's filter (may be empty).
        std::function<void(const QStringList& hiddenTaskIds)> setActiveFilter;
        std::function<void(std::exception_ptr)> reportError;
        // Held by the window, shared by its pages; see PendingTitleSends.
        std::shared_ptr<PendingTitleSends> titleSends;
    };
    // The engine's domains; `titleSends` is the window's.
    static Collaborators fromContainer(DIContainer& container, std::shared_ptr<PendingTitleSends> titleSends);
    using ShowSnackbar = std::function<void(DocumentSnackbarKind kind, const QString& message)>;

    static constexpr int maxNestingDepth = 10;
    static inline const QString personalSpaceId = QStringLiteral("personal_space");

    explicit DocumentViewModel(Collaborators collaborators);
    ~DocumentViewModel() override;

    // Once per view model; completes when the watches have started.
    QCoro::Task<> initialize(QString documentId, std::function<void()> onSublistNestingLimitReached,
                             std::optional<QString> token, ShowSnackbar showSnackbar);
    void dispose() override;

    // The getters that return references point into this object, so copy the value if it must
    // outlast the view model or a later change.
    const QString& documentId() const { return documentId_; }
    const std::optional<QString>& title() const { return title_; }
    const std::optional<QString>& currentUserId() const { return currentUserId_; }
    DocumentViewModelState state() const;
    bool isStarred() const { return isStarred_; }
    bool completedTasksAreShown() const { return completedTasksAreShown_; }
    const std::vector<DocumentAncestor>& ancestors() const { return ancestors_; }
    const std::optional<Document>& parentDocument() const { return parentDocument_; }
    const std::optional<MeetingStub>& meeting() const { return meeting_; }
    std::optional<DocumentSpaceModel> documentSpaceModel() const;
    // The owner for content the page creates; nullopt while the list's owner is unknown.
    std::optional<DocumentOwner> determineOwner() const;
    // The test for a known author comes first because two empty optionals compare equal: with
    // neither the author nor the account known, the comparison alone would give true.
    bool currentUserIsAuthor() const { return authorId_ && authorId_ == currentUserId_; }
    // An unknown current user never matches, as an empty optional is unequal to any string.
    bool authorIdMatchesCurrentUser(const QString& authorId) const { return currentUserId_ == authorId; }
    bool hasCollaborators() const { return !subscriberIds_.isEmpty(); }
    // Not the opposite of hasCollaborators: with no subscribers but a share link, both return
    // false. With the initial fields, an empty subscriber list and no link, this returns true, so
    // it says little before the list has loaded.
    bool isPrivate() const { return subscriberIds_.isEmpty() && !hasShareLink_; }
    std::vector<DocumentCollaborator> documentCollaborators() const;
    // Returns a copy, so the result stays valid when the user list changes; nullopt means the id
    // is unknown.
    std::optional<User> getUserById(const QString& userId) const;

    // The live document's presence callback.
    void handlePresentUsersChanged(const QStringList& userIds);

    bool validateAddingSublist(const std::optional<QString>& sublistId = std::nullopt);
    void updateTitle(const QString& title);
    void updateEmoji(const QString& emoji);
    void toggleDocumentStarState();
    void setCompletedTasksAreShown(bool shown);
    // The more menu's commands.
    void markTasksInDocumentIncomplete();
    void printDocument();
    void deleteDocument();
    // Hands its task back so that the caller can await the end, while printDocument and
    // deleteDocument return void and give no sign of completion.
    QCoro::Task<> leave();

    static inline const QString deleteOrigin = QStringLiteral("DocumentPage/DeleteDocumentPopoverTile/popover item");
    static inline const QString markAllIncompleteEvent = QStringLiteral("Mark all incomplete");

private:
    void onDocumentRow(const std::optional<Document>& row);
    void onForest(const Forest& forest);
    bool spaceDisabled() const;
    const TeamModel* teamOf(const QString& id) const;
    QCoro::Task<> maybeRequestDocumentAccess(std::optional<QString> token);
    void run(QCoro::Task<> task);
    void snackbar(DocumentSnackbarKind kind, const QString& message) const;
    template <class T, class F>
    kit::Subscription watch(const kit::Stream<T>& stream, F onData);

    Collaborators c_;
    QString documentId_;
    bool initialized_ = false;
    std::optional<QString> currentUserId_, title_, authorId_;
    bool hasShareLink_ = false, completedTasksAreShown_ = true;
    std::optional<Owner> owner_;
    // The starting values describe a list that is presumed available but not yet loaded, which
    // keeps "not known yet" apart from "not found".
    bool documentAvailable_ = true, documentLoaded_ = false, wasDeleted_ = false, isLoading_ = true;
    bool isRequestingAccess_ = false, filteredTaskIdsLoaded_ = false, isStarred_ = false;
    kit::Completer<void> loadedSignal_;
    std::optional<Document> parentDocument_;
    std::optional<MeetingStub> meeting_;
    // The optional separates a forest that has not arrived from one that arrived empty.
    std::optional<Forest> forest_;
    std::vector<DocumentAncestor> ancestors_;
    QStringList ancestorIds_;
    std::vector<TeamModel> teams_;
    QHash<QString, User> usersById_;
    // Two independent lists: subscribers are stored apart from those present, so one can change
    // without the other.
    QStringList subscriberIds_, presentUserIds_;
    // Unset differs from an empty set, which says that no space is disabled.
    std::optional<QSet<QString>> disabledSpaceIds_;
    std::function<void()> onNestingLimitReached_;
    ShowSnackbar showSnackbar_;
    // Members are destroyed in reverse order of declaration, so the subscriptions go before the
    // state above them. Declare new state that a watch reaction writes above this line to keep
    // that order.
    std::vector<kit::Subscription> subscriptions_;
    kit::Subscription ancestorsSubscription_;
    bool ancestorsStarted_ = false;
    // Lives in its own allocation, so a callback or coroutine that holds a copy of the pointer can
    // still read the flag after the view model is gone, without touching the object itself.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
