#pragma once

// Turns the home view model's notices into snack bars: an update was installed, an update is
// pending, and a repeating task was completed and moved to its next occurrence.

#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/zyn_utils/local_date.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace quillane {

struct TrampolineServices {
    // Records an analytics event by name (not awaited).
    std::function<void(const QString& name)> track;
    // Opens the release notes.
    std::function<void(const QString& url)> openUrl;
    // The task-rescheduled snack bar's date of today (the hint drops the year within it).
    std::function<zyn::LocalDate()> today;
};

class SnackBarTrampoline final : public QObject {
public:
    // Shows on the snack-bar host nearest to `anchor`; reads (not listens to) the view model when
    // `update` is called by the home page.
    SnackBarTrampoline(QWidget* anchor, HomePageViewModel& viewModel, TrampolineServices services);
    ~SnackBarTrampoline() override;

    // The home page rebuilt: opens or closes the update snack bars whose flag changed and shows
    // every new notification.
    void update();

    // "Task completed!" with "Next occurence: " and the month and day (and the year when it is
    // not this year's).
    static QString taskRescheduledText(const zyn::LocalDate& nextDue, const zyn::LocalDate& today);

private:
    void updateAppUpdateInstalledSnackBar();
    void updateAppUpdatePendingSnackBar();
    void updateSnackbars();
    void showSnackbar(HomePageViewModel::Notification notification);
    void afterFrame(std::function<void()> work);

    QPointer<QWidget> anchor_;
    HomePageViewModel& viewModel_;
    TrampolineServices services_;
    std::optional<bool> installed_, pending_;
    std::function<void()> removeInstalled_, removePending_;
    // The notifications whose snack bar is scheduled or shown, held until it is dismissed (so that
    // a new notification never takes the address of one still shown).
    std::map<const UserNotification*, HomePageViewModel::Notification> shown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
