#pragma once

// The state behind one open share popover: who has access to the list (its author, the users and
// teams it is shared with), the people and teams a search finds, an address to invite, and the
// list's link with who may use it. Every change goes through the domains' use cases; the view
// model keeps only what the popover shows and notifies after each change of it.

#include "kit/async/debouncer.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/teams/teams_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"
#include "ui/quillane/database/document.h"
#include "ui/quillane/database/user.h"
#include "ui/quillane/ui/common/search/search_items.h"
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

enum class ShareLinkSetting { anyoneWithLink, collaboratorsOnly };
// "ShareLinkSetting.anyoneWithLink", "ShareLinkSetting.collaboratorsOnly"
QString toString(ShareLinkSetting setting);

enum class ShareSnackbarType { neutral, success, error };

// The people search's quiet period, one per engine: every share popover of the engine restarts
// the same timer, so only the last text typed within 100 ms is searched.
class ShareSearchDebouncer {
public:
    static constexpr std::chrono::milliseconds delay{100};
    explicit ShareSearchDebouncer(kit::TimerFactory* timers = nullptr) : debouncer(delay, timers) {}
    kit::Debouncer debouncer;
};

class ShareDocumentViewModel final : public DisposeAwareChangeNotifier {
public:
    using Item = std::shared_ptr<const SearchItem>;
    using Items = std::vector<Item>;
    struct Collaborators {
        std::function<QCoro::Task<std::optional<QString>>()> accountId;
        std::function<QString(const QString& id)> listUrl;
        std::function<kit::Stream<std::optional<Document>>(const QString& id)> watchDocument;
        std::function<kit::Stream<std::optional<QString>>(const QString& id)> watchParentId;
        std::function<kit::Stream<QStringList>(const QString& id)> watchDirectUserIds;
        std::function<kit::Stream<QStringList>(const QString& id)> watchTeamIds;
        // Service accounts left out.
        std::function<kit::Stream<std::vector<User>>()> watchAllUsers;
        std::function<kit::Stream<std::vector<TeamModel>>()> watchAllTeams;
        std::function<kit::Stream<std::optional<QString>>(const QString& teamId)> watchTeamAvatarUrl;
        std::function<QCoro::Task<std::vector<User>>(QString query)> searchUsers;
        std::function<QCoro::Task<std::optional<User>>(QString id)> getUserById;
        std::function<QCoro::Task<std::optional<UserInviteCheckResult>>(QString email)> checkEmail;
        std::function<QCoro::Task<std::optional<QString>>(QString email)> inviteUser;
        std::function<QCoro::Task<>(QString documentId, User user)> shareWithUser;
        std::function<QCoro::Task<>(QString documentId, QString userId)> unshareWithUser;
        std::function<QCoro::Task<>(QString documentId, QString teamId)> shareWithTeam;
        std::function<QCoro::Task<>(QString documentId, QString teamId)> unshareWithTeam;
        std::function<QCoro::Task<>(QString documentId)> enableShareLink;
        std::function<QCoro::Task<>(QString documentId)> disableShareLink;
        std::function<void(std::exception_ptr)> reportError;
        // The engine's; see ShareSearchDebouncer.
        std::shared_ptr<ShareSearchDebouncer> searchDebouncer;
    };
    // The engine's domains and its one search debouncer.
    static Collaborators fromContainer(DIContainer& container);
    using ShowSnackbar = std::function<void(const QString& message, ShareSnackbarType type)>;

    explicit ShareDocumentViewModel(Collaborators collaborators);
    ~ShareDocumentViewModel() override;

    // Once per view model (a second call throws std::logic_error); completes when the watches
    // have started.
    QCoro::Task<> initialize(QString documentId, ShowSnackbar showSnackbar);
    void dispose() override;

    const QString& documentId() const { return documentId_; }
    const QString& documentTitle() const { return documentTitle_; }
    void search(const QString& text);
    const std::optional<QString>& searchQuery() const { return searchQuery_; }
    // The last results without the list's author.
    Items searchResultItems() const;
    // The users then the teams with access, known ones only, each once; empty while searching.
    Items subscriberItems() const;
    std::shared_ptr<const SearchUser> authorItem() const;
    bool isSubscribed(const SearchItem& item) const;
    bool isCurrentUser(const SearchItem& item) const;
    void onSubscriptionToggled(const Item& item);
    QCoro::Task<> inviteUser(QString email);
    bool canInviteToQuillane() const;
    const std::optional<UserInviteCheckResult>& userInviteCheckResult() const { return userInviteCheckResult_; }
    const std::optional<Document>& parentDocument() const { return parentDocument_; }
    const std::optional<QString>& shareLinkToken() const { return shareLinkToken_; }
    ShareLinkSetting shareLinkSetting() const {
        return shareLinkToken_ ? ShareLinkSetting::anyoneWithLink : ShareLinkSetting::collaboratorsOnly;
    }
    QString documentLink() const;
    void changeShareLinkSetting(ShareLinkSetting setting);

private:
    QCoro::Task<> startWatches();
    QCoro::Task<> runSearch();
    QCoro::Task<> grant(Item item);
    QCoro::Task<> revoke(Item item);
    QCoro::Task<std::optional<User>> resolveUser(QString id);
    void syncTeamAvatars();
    std::shared_ptr<const SearchTeam> teamItem(const TeamModel& team) const;
    void run(QCoro::Task<> task);
    void snackbar(const QString& message, ShareSnackbarType type) const;
    template <class T, class F>
    kit::Subscription watch(const kit::Stream<T>& stream, F onData);

    Collaborators c_;
    bool initialized_ = false;
    QString documentId_, listUrl_, documentTitle_;
    std::optional<QString> signedInUserId_, authorId_, shareLinkToken_, searchQuery_;
    ShowSnackbar showSnackbar_;
    std::optional<Document> parentDocument_;
    QStringList subscribedUserIds_, subscribedTeamIds_;
    QHash<QString, User> usersById_;
    std::vector<TeamModel> teams_;  // the watch's order
    TeamAvatarWatches teamAvatars_;
    Items searchResults_;
    std::optional<UserInviteCheckResult> userInviteCheckResult_;
    std::vector<kit::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
