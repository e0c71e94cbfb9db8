/*
 * Gathers what the home page shows (title, open list, sidebar flags, offline state, update
 * notices, notifications) from streams and tells listeners when it changes. Its sources come in as
 * a struct of functions, which fromContainer fills from the container. After initialize subscribes
 * to them, routeChanged picks either a list to watch or a fixed page title. User actions call back
 * into the same functions; some also change the local flag at once, others wait for the stream to
 * report the new value. Call dispose when done, which ends the subscriptions.
 */
#include "ui/quillane/ui/home/home_page_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"

namespace quillane {

// Fetches the services once and lets the lambdas hold them, so the container itself is not needed
// afterwards. Services fetched with maybeGet may be missing; their functions then stay unset and
// initialize skips them.
HomePageViewModel::Collaborators HomePageViewModel::fromContainer(DIContainer& container) {
    auto pending = container.get<WatchPendingAppUpdateUseCase>();
    auto connection = container.get<WatchConnectionStateForUiUseCase>();
    auto updates = container.get<WatchUpdatesUseCase>();
    auto cover = container.get<WatchShowCoverImageUseCase>();
    auto autoHide = container.get<WatchAutoHideSidebarEnabledUseCase>();
    auto forceHide = container.get<WatchForceHideSidebarUseCase>();
    auto documents = container.get<DocumentsRepository>();
    auto installed = container.get<AppUpdateInstalledUseCase>();
    auto dismiss = container.get<DismissAppUpdateInstalledUseCase>();
    auto snooze = container.get<SnoozePendingAppUpdateUseCase>();
    auto update = container.get<UpdateAppUseCase>();
    auto toggleSidebar = container.get<ToggleSidebarVisibilityUseCase>();
    auto toggleCover = container.get<ToggleShowCoverImageUseCase>();
    auto emoji = container.get<UpdateDocumentEmojiUseCase>();
    auto notifications = container.get<UserNotificationService>();
    auto talkLanguages = container.maybeGet<talk::FetchAvailableTalkLanguagesUseCase>();
    auto errors = container.get<ErrorReportingService>();
    auto socket = container.maybeGet<QuillaneUserSocket>();
    Collaborators c;
    if (socket) c.watchRefusedChanges = [socket] { return socket->refusedChanges(); };
    c.watchPendingAppUpdate = [pending] { return pending->call(); };
    c.watchConnectionState = [connection] { return connection->call(); };
    // True as soon as one entry is unread; an empty list gives false.
    c.watchHasUnreadUpdates = [updates] {
        return kit::map(updates->call(), [](const std::vector<UpdateModel>& entries) {
            return std::any_of(entries.begin(), entries.end(), [](const UpdateModel& entry) { return !entry.read; });
        });
    };
    c.watchShowCoverImage = [cover] { return cover->call(); };
    c.watchAutoHideSidebar = [autoHide] { return autoHide->call(); };
    c.watchForceHideSidebar = [forceHide] { return forceHide->call(); };
    // A missing row and an empty emoji both become nullopt, so the listener has one form of "none"
    // to deal with.
    c.watchDocument = [documents](const QString& id) {
        return kit::map(documents->watchDocumentById(id), [](const std::optional<Document>& row) -> std::optional<HomeDocument> {
            if (!row) return std::nullopt;
            return HomeDocument{row->id, row->emoji.isEmpty() ? std::nullopt : std::optional<QString>(row->emoji), row->title};
        });
    };
    c.appUpdateInstalled = [installed] { return installed->call(); };
    if (talkLanguages) {
        c.fetchTalkLanguages = [talkLanguages]() -> QCoro::Task<> {
            // The inner coroutine takes the use case as a parameter, not a capture: parameters are
            // copied into the coroutine's frame, while captures live in the lambda object, which
            // may be gone before the fetch finishes.
            return [](std::shared_ptr<talk::FetchAvailableTalkLanguagesUseCase> fetch) -> QCoro::Task<> { co_await fetch->call(); }(talkLanguages);
        };
    }
    c.dismissAppUpdateInstalled = [dismiss] { return dismiss->call(); };
    c.snoozePendingAppUpdate = [snooze] { snooze->call(); };
    c.updateApp = [update] { return update->call(); };
    c.toggleSidebarVisibility = [toggleSidebar] { toggleSidebar->call(); };
    auto updateForceHide = container.get<UpdateForceHideSidebarUseCase>();
    c.updateForceHideSidebar = [updateForceHide] { updateForceHide->call(); };
    c.toggleShowCoverImage = [toggleCover] { toggleCover->call(); };
    c.updateDocumentEmoji = [emoji](QString id, QString value) { return emoji->call(std::move(id), std::move(value)); };
    c.addNotificationListener = [notifications](UserNotificationService::Listener listener) {
        return notifications->addListener(std::move(listener));
    };
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return c;
}

namespace {

// A change the backend refused for good, as a snack bar's one line.
class RefusedChangeNotification final : public UserNotification {
public:
    // The text is looked up at each call, so it is in the language current at that time. The
    // storage notice below fixes its text when it is made.
    QString toString() const override { return HomePageViewModel::refusedChangeText(); }
};

// A storage problem of the helper, as a snack bar's one line.
class StorageProblemNotification final : public UserNotification {
public:
    explicit StorageProblemNotification(QString text) : text_(std::move(text)) {}
    QString toString() const override { return text_; }

private:
    QString text_;
};

}  // namespace

QString HomePageViewModel::refusedChangeText() { return AppLocalizations::current().changeTooLargeMessage(); }

// Answers nullopt for "none" and for any value it does not know, and the storage listener then
// shows nothing.
std::optional<QString> HomePageViewModel::storageProblemText(const QString& problem) {
    if (problem == QLatin1String("gone")) {
        return QStringLiteral("The app's data folder was removed: what you change now cannot be kept on this device.");
    }
    if (problem == QLatin1String("cannotWrite")) {
        return QStringLiteral("The app's data folder cannot be written: what you change now is kept in memory until it can be saved.");
    }
    if (problem == QLatin1String("full")) {
        return QStringLiteral("The disk is full: what you change now is kept in memory until there is room to save it.");
    }
    return std::nullopt;
}

QString HomePageViewModel::storageWrittenBackText() {
    return QStringLiteral("The app's data folder was made again: what you had and what you change now are kept on this device.");
}

QString HomePageViewModel::storageRecoveredText() { return QStringLiteral("The app can save again: what you changed meanwhile is saved."); }

HomePageViewModel::HomePageViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

HomePageViewModel::~HomePageViewModel() {
    *alive_ = false;
    // Covers a model destroyed without dispose. After dispose the function is empty, so the
    // listener is not removed twice.
    if (removeNotificationListener_) removeNotificationListener_();
}

// Runs a task nobody waits for. Its error goes to reportError, but only while this object exists,
// because the handler reads c_.
void HomePageViewModel::detach(QCoro::Task<> task) {
    std::weak_ptr<bool> alive = alive_;
    kit::startDetached(std::move(task), [this, alive](std::exception_ptr error) {
        if (!alive.expired() && c_.reportError) c_.reportError(std::move(error));
    });
}

// To be called once, before routes are passed in. The update, connection, unread, cover and
// sidebar streams and appUpdateInstalled are called without a check and must be set; the sources
// tested with an if are optional.
void HomePageViewModel::initialize() {
    pending_ = c_.watchPendingAppUpdate().listen([this](const bool& value) {
        pendingAppUpdate_ = value;
        notifyListeners();
    });
    connection_ = c_.watchConnectionState().listen([this](const bool& connected) {
        // The stream reports being connected, the flag the opposite.
        isOffline_ = !connected;
        notifyListeners();
    });
    unread_ = c_.watchHasUnreadUpdates().listen([this](const bool& unread) {
        // The list of updates can change without the answer changing, so repeated values do not
        // notify.
        if (lastUnread_ == unread) return;
        lastUnread_ = unread;
        hasUnreadUpdates_ = unread;
        notifyListeners();
    });
    // The stored settings: a value equal to the flag is dropped.
    const auto follow = [this](kit::Subscription& subscription, const kit::Stream<bool>& stream, bool HomePageViewModel::*flag) {
        // One subscription pattern for three flags, with a member pointer naming the flag to
        // write. After toggleAutoHideSidebar has flipped its flag, a stored value that agrees with
        // it is dropped here and causes no further notification.
        subscription = stream.listen([this, flag](const bool& value) {
            if (value == this->*flag) return;
            this->*flag = value;
            notifyListeners();
        });
    };
    follow(cover_, c_.watchShowCoverImage(), &HomePageViewModel::showCoverImage_);
    follow(autoHide_, c_.watchAutoHideSidebar(), &HomePageViewModel::autoHideSidebar_);
    follow(forceHide_, c_.watchForceHideSidebar(), &HomePageViewModel::forceHideSidebar_);
    std::weak_ptr<bool> alive = alive_;
    // The model and the alive token are parameters because this lambda is a temporary: captures
    // would be gone once the coroutine resumes after its first suspension.
    detach([](HomePageViewModel* self, std::weak_ptr<bool> alive) -> QCoro::Task<> {
        auto asked = self->c_.appUpdateInstalled();
        const bool installed = co_await std::move(asked);
        // The model may have been destroyed during the wait, so self must not be touched before
        // this check.
        if (alive.expired()) co_return;
        self->appUpdateInstalled_ = installed;
        self->notifyListeners();
    }(this, alive));
    // A failed fetch keeps the stored languages (offline, say); the next window or the picker asks again.
    if (c_.fetchTalkLanguages) kit::startDetached(c_.fetchTalkLanguages(), [](std::exception_ptr) {});
    if (c_.watchRefusedChanges) {
        refused_ = c_.watchRefusedChanges().listen([this](const QString&) {
            // Each refusal adds an entry of its own; two in a row stay two notices until each is
            // consumed.
            std::vector<Notification> next = userNotifications_;
            next.push_back(std::make_shared<RefusedChangeNotification>());
            userNotifications_ = std::move(next);
            notifyListeners();
        });
    }
    if (c_.watchStorageProblem) {
        // Told once per problem that comes, not again while it lasts.
        storage_ = c_.watchStorageProblem().listen([this, last = std::make_shared<QString>(QStringLiteral("none"))](const QString& problem) {
            // The last value starts as "none", so a first report of "none" says nothing. From
            // "none" to "full" gives the disk-full text, a second "full" is dropped, and going
            // back to "none" gives the recovered text.
            if (problem == *last) return;
            // Out of a full disk or a folder that could not be written, what was kept is written.
            const bool recovered = problem == QLatin1String("none") &&
                                   (*last == QLatin1String("full") || *last == QLatin1String("cannotWrite"));
            // Out of a removed folder: the helper wrote the database back.
            const bool writtenBack = problem == QLatin1String("none") && *last == QLatin1String("gone");
            *last = problem;
            // Recovery texts depend on the problem that ended, the other texts on the one that
            // began. Leaving "gone" for "none" says the folder was made again, while going from
            // "full" to "gone" gives the text for "gone".
            const std::optional<QString> text = recovered     ? std::optional(storageRecoveredText())
                                                : writtenBack ? std::optional(storageWrittenBackText())
                                                              : storageProblemText(problem);
            // The new state is already remembered at this point, even if it has no text of its
            // own.
            if (!text) return;
            std::vector<Notification> next = userNotifications_;
            next.push_back(std::make_shared<StorageProblemNotification>(*text));
            userNotifications_ = std::move(next);
            notifyListeners();
        });
    }
    if (c_.addNotificationListener) {
        // The source answers with a function that removes the listener; it is kept for dispose or
        // the destructor.
        removeNotificationListener_ = c_.addNotificationListener([this, alive](const Notification& notification) {
            if (alive.expired()) return;
            std::vector<Notification> next = userNotifications_;
            next.push_back(notification);
            userNotifications_ = std::move(next);
            notifyListeners();
        });
    }
}

// Matches parts of the path and the first hit wins, so a path holding both "inbox" and "settings"
// gets the inbox title. A path with no hit, such as "/updates", gets "Go Home".
QString HomePageViewModel::pageTitleFor(const QString& path) {
    const AppLocalizations& texts = AppLocalizations::current();
    if (path.contains(QLatin1String("inbox"))) return texts.inboxPageTitle();
    if (path.contains(QLatin1String("all-lists"))) return texts.allListsPageHeaderText();
    if (path.contains(QLatin1String("all-tasks"))) return texts.quillaneNameAllTasks();
    if (path.contains(QLatin1String("settings"))) return texts.settingsTitle();
    return QStringLiteral("Go Home");
}

// A list route takes its title from the watched document, other routes from pageTitleFor. Either
// way the earlier document watch is cancelled.
void HomePageViewModel::routeChanged(const kit::router::RouteData& route) {
    const QString path = Routing::normalizePath(route.request.path);
    // The id of a list path is the segment after the last "lists" (a list above another page,
    // "/inbox/lists/L", is that list too).
    const QStringList parts = path.split(QLatin1Char('/'));
    // "/inbox/lists/L" splits into an empty part, "inbox", "lists" and "L": the last "lists" is at
    // 2, so the id is part 3, "L". A bare "/lists" has two parts and no id, so it is treated as an
    // ordinary page.
    const qsizetype at = parts.lastIndexOf(QStringLiteral("lists"));
    if (path.contains(QLatin1String("lists")) && parts.size() >= 3 && at >= 0 && at + 1 < parts.size()) {
        // The id is set without notifying. The title stays that of the previous page until the
        // document watch reports.
        documentId_ = parts[at + 1];
        watchToDocument(*documentId_);
        return;
    }
    // Cancelled first, so that a late row of the list just left cannot overwrite the new page's
    // title.
    document_.cancel();
    documentId_.reset();
    title_.reset();
    // Listeners are told twice: once with no title, then with the new one. In between, the
    // container falls back to its default spine title.
    notifyListeners();
    title_ = pageTitleFor(path);
    notifyListeners();
}

void HomePageViewModel::watchToDocument(const QString& id) {
    // Only one document is watched at a time; without this a change to the previous list would
    // replace the title of the open one.
    document_.cancel();
    if (!c_.watchDocument) return;
    document_ = c_.watchDocument(id).listen([this](const std::optional<HomeDocument>& row) {
        // A row that is missing, or disappears while the list is open, clears the id as well,
        // after which updateDocumentEmoji does nothing.
        documentId_ = row ? std::optional<QString>(row->id) : std::nullopt;
        emoji_ = row ? row->emoji : std::nullopt;
        title_ = row ? std::optional<QString>(row->title) : std::nullopt;
        notifyListeners();
    });
}

// The notice goes away at once, without waiting for the task; if that fails, the error is reported
// and the flag stays cleared.
void HomePageViewModel::dismissAppUpdateInstalled() {
    if (c_.dismissAppUpdateInstalled) detach(c_.dismissAppUpdateInstalled());
    appUpdateInstalled_ = false;
    notifyListeners();
}

void HomePageViewModel::snoozePendingAppUpdate() {
    if (c_.snoozePendingAppUpdate) c_.snoozePendingAppUpdate();
    // Cleared at once for the user; the pending update stream can set it again with its next
    // value.
    pendingAppUpdate_ = false;
    notifyListeners();
}

void HomePageViewModel::updateApp() {
    if (c_.updateApp) detach(c_.updateApp());
    pendingAppUpdate_ = false;
    notifyListeners();
}

// Builds the list again without the given entry. An entry no longer in the list changes nothing,
// though listeners are still told.
void HomePageViewModel::consumeNotification(const Notification& notification) {
    std::vector<Notification> next;
    for (const Notification& entry : userNotifications_)
        if (entry != notification) next.push_back(entry);
    userNotifications_ = std::move(next);
    notifyListeners();
}

void HomePageViewModel::updateDocumentEmoji(const QString& emoji) {
    // Without an open list nothing is sent. The local emoji is not changed here; it follows the
    // document watch.
    if (documentId_ && c_.updateDocumentEmoji) detach(c_.updateDocumentEmoji(*documentId_, emoji));
}

void HomePageViewModel::toggleAutoHideSidebar() {
    if (c_.toggleSidebarVisibility) c_.toggleSidebarVisibility();
    // Flipped here without notifying, so the caller has to apply the new state itself, as the
    // container does right after this call.
    autoHideSidebar_ = !autoHideSidebar_;
}

// Writes the force-hide setting first, then the visible one. No local flag changes here: both come
// back through the streams followed in initialize.
void HomePageViewModel::toggleSidebarVisibility() {
    if (c_.updateForceHideSidebar) c_.updateForceHideSidebar();
    if (c_.toggleSidebarVisibility) c_.toggleSidebarVisibility();
}

void HomePageViewModel::toggleShowCoverImage() {
    // The flag itself changes when the stored setting reports its new value, not here.
    if (c_.toggleShowCoverImage) c_.toggleShowCoverImage();
}

// Ends each subscription before the base class is disposed, so that no stream callback notifies
// through a disposed notifier.
void HomePageViewModel::dispose() {
    document_.cancel();
    pending_.cancel();
    connection_.cancel();
    unread_.cancel();
    autoHide_.cancel();
    forceHide_.cancel();
    cover_.cancel();
    refused_.cancel();
    storage_.cancel();
    // The member is emptied before the function runs, so neither a second dispose nor the
    // destructor calls it again.
    if (removeNotificationListener_) std::exchange(removeNotificationListener_, nullptr)();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
