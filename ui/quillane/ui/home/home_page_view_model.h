#pragma once

// The state the home screen shares: the list or page the route shows, the update notices, the
// queue of user notifications, the offline flag, unread updates, the sidebar's auto-hide and
// force-hide flags and the cover-image setting. Opening it also asks the voice backend for its
// dictation languages, so that every window's dictation knows them.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/router/route.h"
#include "ui/quillane/business_logic/app_services/user_notification_service.h"
#include "ui/quillane/utils/change_notifier.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class DIContainer;

// What the view model reads of a list's row.
struct HomeDocument {
    QString id;
    std::optional<QString> emoji;
    QString title;
    bool operator==(const HomeDocument&) const = default;
};

class HomePageViewModel final : public DisposeAwareChangeNotifier {
public:
    using Notification = std::shared_ptr<const UserNotification>;
    struct Collaborators {
        std::function<kit::Stream<bool>()> watchPendingAppUpdate;
        std::function<kit::Stream<bool>()> watchConnectionState;
        std::function<kit::Stream<bool>()> watchHasUnreadUpdates;
        std::function<kit::Stream<bool>()> watchShowCoverImage;
        std::function<kit::Stream<bool>()> watchAutoHideSidebar;
        std::function<kit::Stream<bool>()> watchForceHideSidebar;
        std::function<kit::Stream<std::optional<HomeDocument>>(const QString& id)> watchDocument;
        std::function<QCoro::Task<bool>()> appUpdateInstalled;
        // Fetches and stores the dictation languages (started, not waited for).
        std::function<QCoro::Task<>()> fetchTalkLanguages;
        std::function<QCoro::Task<>()> dismissAppUpdateInstalled;
        std::function<void()> snoozePendingAppUpdate;
        std::function<QCoro::Task<>()> updateApp;
        std::function<void()> toggleSidebarVisibility;
        // The stored force-hide flag takes the current visible flag.
        std::function<void()> updateForceHideSidebar;
        std::function<void()> toggleShowCoverImage;
        std::function<QCoro::Task<>(QString id, QString emoji)> updateDocumentEmoji;
        std::function<std::function<void()>(UserNotificationService::Listener)> addNotificationListener;
        // The event name of each change the backend could never take, given up for good (optional).
        std::function<kit::Stream<QString>()> watchRefusedChanges;
        // What keeps the helper's database from holding what the user does, by name ("none",
        // "cannotWrite", "gone", "full"): the present one, then each change (optional).
        std::function<kit::Stream<QString>()> watchStorageProblem;
        std::function<void(std::exception_ptr)> reportError;
    };
    static Collaborators fromContainer(DIContainer& container);

    explicit HomePageViewModel(Collaborators collaborators);
    ~HomePageViewModel() override;

    void initialize();
    void routeChanged(const kit::router::RouteData& route);

    void dismissAppUpdateInstalled();
    void snoozePendingAppUpdate();
    void updateApp();
    void consumeNotification(const Notification& notification);
    void updateDocumentEmoji(const QString& emoji);
    // Flips the stored visible flag and the flag here at once, without notifying: the stored
    // value comes back equal and is dropped by the watch.
    void toggleAutoHideSidebar();
    void toggleShowCoverImage();
    // The sidebar's own toggle button: force-hide takes the visible flag, then the visible flag
    // flips (the stored values come back through the watches).
    void toggleSidebarVisibility();
    void dispose() override;

    const std::optional<QString>& documentId() const { return documentId_; }
    const std::optional<QString>& emoji() const { return emoji_; }
    const std::optional<QString>& title() const { return title_; }
    std::optional<bool> pendingAppUpdate() const { return pendingAppUpdate_; }
    std::optional<bool> appUpdateInstalled() const { return appUpdateInstalled_; }
    bool isOffline() const { return isOffline_; }
    bool hasUnreadUpdates() const { return hasUnreadUpdates_; }
    bool autoHideSidebar() const { return autoHideSidebar_; }
    bool forceHideSidebar() const { return forceHideSidebar_; }
    bool showCoverImage() const { return showCoverImage_; }
    const std::vector<Notification>& userNotifications() const { return userNotifications_; }

    // The page title of a path that shows no list ("Go Home" unless it names a titled page).
    static QString pageTitleFor(const QString& normalizedPath);
    // The one line a change the backend refused for good shows.
    static QString refusedChangeText();
    // The one line a storage problem of the helper shows (none for "none").
    static std::optional<QString> storageProblemText(const QString& problem);
    // The one line shown when a full disk or a folder that could not be written takes writes again.
    static QString storageRecoveredText();
    // The one line shown when the helper wrote its database back into a data folder that was removed.
    static QString storageWrittenBackText();

private:
    void watchToDocument(const QString& id);
    void detach(QCoro::Task<> task);

    Collaborators c_;
    std::optional<QString> documentId_, emoji_, title_;
    std::optional<bool> pendingAppUpdate_, appUpdateInstalled_;
    bool isOffline_ = false, hasUnreadUpdates_ = false, autoHideSidebar_ = false, forceHideSidebar_ = false, showCoverImage_ = true;
    std::optional<bool> lastUnread_;
    std::vector<Notification> userNotifications_;
    kit::Subscription document_, pending_, connection_, unread_, autoHide_, forceHide_, cover_, refused_, storage_;
    std::function<void()> removeNotificationListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
