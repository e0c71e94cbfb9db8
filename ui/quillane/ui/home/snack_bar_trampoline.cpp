/*
 * Opens and closes snack bars on the widget tree around an anchor, from state that it reads off
 * the home view model. The constructor and update() copy the two app-update flags and walk the
 * queued notifications, then pass the opening work through afterFrame(), so a bar opens from a
 * timer callback and not inside the caller's rebuild. Closing an update bar happens at once,
 * through the remover kept from its opening. Because time passes between scheduling and opening,
 * the scheduled work checks the anchor and flags again before it shows anything.
 */
#include "ui/quillane/ui/home/snack_bar_trampoline.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QDateTime>
#include <QTimeZone>

namespace quillane {

namespace {

// 86,400 s times 1000 gives 86,400,000 ms, which still fits the int arithmetic on the right-hand
// side. The two update bars use it; notification bars keep the host's default duration.
constexpr std::int64_t kOneDayMs = 86400 * 1000;

// A snack bar named by its text ("snackbar:<text>"), so that tests and probes can tell them apart.
zyn::ZynBannerLike* named(zyn::ZynBannerLike* snackbar, const QString& message) {
    snackbar->setObjectName(QStringLiteral("snackbar:") + message);
    return snackbar;
}

}  // namespace

SnackBarTrampoline::SnackBarTrampoline(QWidget* anchor, HomePageViewModel& viewModel, TrampolineServices services)
    : QObject(anchor), anchor_(anchor), viewModel_(viewModel), services_(std::move(services)) {
    // The flags are stored before the two calls below because those functions read the members,
    // not the view model.
    pending_ = viewModel_.pendingAppUpdate();
    installed_ = viewModel_.appUpdateInstalled();
    updateAppUpdatePendingSnackBar();
    updateAppUpdateInstalledSnackBar();
    // The notifications already queued are marked shown too, so that an update before their
    // snack bars open does not show them twice.
    for (const auto& notification : viewModel_.userNotifications()) {
        shown_[notification.get()] = notification;
        showSnackbar(notification);
    }
}

SnackBarTrampoline::~SnackBarTrampoline() {
    *alive_ = false;
    // The update bars' buttons capture this without testing alive_, so their removers are run
    // before the object goes. A remover is empty when no such bar was opened.
    if (removeInstalled_) removeInstalled_();
    if (removePending_) removePending_();
}

// The years are compared, not the distance in days: a task due in early January and completed in
// late December gets the long hint although it is only days away.
QString SnackBarTrampoline::taskRescheduledText(const zyn::LocalDate& nextDue, const zyn::LocalDate& today) {
    const AppLocalizations& t = AppLocalizations::current();
    const QDateTime midnight(QDate(nextDue.year(), nextDue.month(), nextDue.day()), QTime(0, 0));
    const QString hint = nextDue.year() == today.year() ? t.dueDateChangedSnackbarHintShort(midnight) : t.dueDateChangedSnackbarHintLong(midnight);
    return t.dueDateChangedSnackbarText() + QStringLiteral("  ") + hint;
}

// Runs the work from a zero-length timer of the anchor's window. The timer holds a weak pointer to
// alive_, whose sole owner is this object, so work still waiting when the object is destroyed is
// dropped. With the anchor already gone nothing is scheduled.
void SnackBarTrampoline::afterFrame(std::function<void()> work) {
    if (!anchor_) return;
    std::weak_ptr<bool> alive = alive_;
    kit::WindowContext::of(anchor_).timers().startTimer(kit::Micros(0), [alive, work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

void SnackBarTrampoline::update() {
    if (viewModel_.pendingAppUpdate() != pending_) {
        pending_ = viewModel_.pendingAppUpdate();
        updateAppUpdatePendingSnackBar();
    }
    if (viewModel_.appUpdateInstalled() != installed_) {
        installed_ = viewModel_.appUpdateInstalled();
        updateAppUpdateInstalledSnackBar();
    }
    updateSnackbars();
}

void SnackBarTrampoline::updateAppUpdateInstalledSnackBar() {
    if (installed_ != true) {
        // The member is emptied before the remover runs, so a nested call finds nothing left to
        // close and a later true flag can open a new bar.
        if (removeInstalled_) std::exchange(removeInstalled_, nullptr)();
        return;
    }
    afterFrame([this] {
        // The flag may go true, false and true again before the timer fires, leaving two scheduled
        // calls. The first opens the bar and sets removeInstalled_; the second sees it and stops.
        if (!anchor_ || installed_ != true || removeInstalled_) return;
        const AppLocalizations& t = AppLocalizations::current();
        const QColor blue = QColor::fromRgba(0xFF2281D9);
        zyn::ZynSnackbarProps props;
        props.badgeColor = blue;
        props.message = t.appUpdateInstalledSnackbarLabel();
        // The handlers tell the view model and do not run removeInstalled_ themselves; that
        // happens when update() sees the flag change. The services are tested first because
        // calling an empty std::function throws.
        props.actions.push_back(zyn::ZynSnackbarIconAction(t.showChangelogSnackbarButtonLabel(), blue, [this] {
            if (services_.track) services_.track(QStringLiteral("Update Installed Snackbar Changelog Launched"));
            viewModel_.dismissAppUpdateInstalled();
            if (services_.openUrl) services_.openUrl(AppLocalizations::current().appChangelogUrl());
        }, zyn::QuillaneIcons::arrow_up_right));
        props.actions.push_back(zyn::ZynSnackbarAction{t.dismissAppUpdateInstalledSnackbarButtonLabel(), std::nullopt, [this] {
            if (services_.track) services_.track(QStringLiteral("Update Installed Snackbar Dismissed"));
            viewModel_.dismissAppUpdateInstalled();
        }});
        zyn::ZynSnackbarHost::ShowOptions options;
        options.dismissAfterMs = kOneDayMs;
        removeInstalled_ = zyn::ZynSnackbarHost::showZynSnackbar(anchor_, named(zyn::makeZynSnackbar(props, anchor_), props.message), options);
        if (services_.track) services_.track(QStringLiteral("Update Installed Snackbar Shown"));
    });
}

void SnackBarTrampoline::updateAppUpdatePendingSnackBar() {
    if (pending_ != true) {
        if (removePending_) std::exchange(removePending_, nullptr)();
        return;
    }
    afterFrame([this] {
        // The same gate as for the installed bar: it drops work whose flag has since fallen and a
        // second opening while a remover is held.
        if (!anchor_ || pending_ != true || removePending_) return;
        const AppLocalizations& t = AppLocalizations::current();
        const QColor red = QColor::fromRgba(0xFFF84F39);
        zyn::ZynSnackbarProps props;
        props.badgeColor = red;
        props.message = t.updateAvailableSnackbarLabel();
        props.actions.push_back(zyn::ZynSnackbarIconAction(t.updateAvailableSnackbarUpdateButtonText(), red, [this] {
            if (services_.track) services_.track(QStringLiteral("Update Pending Snackbar Update Triggered"));
            viewModel_.updateApp();
        }, zyn::QuillaneIcons::arrow_down));
        props.actions.push_back(zyn::ZynSnackbarAction{t.updateAvailableSnackbarDismissButtonText(), std::nullopt, [this] {
            if (services_.track) services_.track(QStringLiteral("Update Pending Snackbar Dismissed"));
            viewModel_.snoozePendingAppUpdate();
        }});
        zyn::ZynSnackbarHost::ShowOptions options;
        options.dismissAfterMs = kOneDayMs;
        removePending_ = zyn::ZynSnackbarHost::showZynSnackbar(anchor_, named(zyn::makeZynSnackbar(props, anchor_), props.message), options);
        if (services_.track) services_.track(QStringLiteral("Update Pending Snack Bar Shown"));
    });
}

void SnackBarTrampoline::updateSnackbars() {
    for (const auto& notification : viewModel_.userNotifications()) {
        if (shown_.count(notification.get())) continue;
        // Marked before the bar is scheduled: the view model gets the notification back only after
        // the bar is up, so another update() in between can meet it in the queue again.
        shown_[notification.get()] = notification;
        showSnackbar(notification);
    }
}

void SnackBarTrampoline::showSnackbar(HomePageViewModel::Notification notification) {
    afterFrame([this, notification] {
        if (!anchor_) return;
        zyn::ZynSnackbarProps props;
        props.badgeColor = QColor::fromRgba(0xFF2281D9);
        if (const auto* rescheduled = dynamic_cast<const TaskRescheduledNotification*>(notification.get())) {
            const zyn::LocalDate today = services_.today ? services_.today() : zyn::LocalDate::today();
            props.message = taskRescheduledText(rescheduled->nextDue.asLocalDate(), today);
        } else {
            props.message = notification->toString();
        }
        zyn::ZynSnackbarHost::ShowOptions options;
        std::weak_ptr<bool> alive = alive_;
        const UserNotification* key = notification.get();
        // The bar can outlive this object, hence the alive test before shown_ is touched. The raw
        // pointer serves purely as a map key and is not dereferenced; erasing the entry releases
        // the notification held there.
        options.onDismissed = [this, alive, key] {
            if (!alive.expired()) shown_.erase(key);
        };
        zyn::ZynSnackbarHost::showZynSnackbar(anchor_, named(zyn::makeZynSnackbar(props, anchor_), props.message), options);
        // Reached after the bar is up, so a notification whose anchor went first is not consumed.
        viewModel_.consumeNotification(notification);
    });
}

}  // namespace quillane
