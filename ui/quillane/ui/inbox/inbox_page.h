#pragma once

// The Inbox page in its card: the toolbar titled "Inbox" over the task list of the inbox's open
// tasks with its new-task row. The page owns its model and controller; when it goes away the
// controller is disposed, which still sends the edits waiting for their quiet second.

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/inbox/inbox_model.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/utils/hour_cycle.h"

#include "kit/async/subscription.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

#include <functional>
#include <memory>

namespace zyn {
class ZynTabBar;
class ZynTabBarController;
}  // namespace zyn

namespace kit {
class EngineInstance;
}

namespace quillane {

class DateTimeRecognizers;
class EducationalBanner;
class DocumentSelectionViewModel;
class DueDateSelectionViewModel;
class LabelSelectionViewModel;
class UserSelectionViewModel;
class AutoStyleTextPatterns;
class GlobalShortcuts;
class OrderingOptionsButton;
class PlaceholderTaskSlots;
class HeldTaskRows;
class SearchTermAnalyticsReporter;
class TaskListController;
class TaskListView;

class InboxPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        InboxModel::Services model;
        std::shared_ptr<PlaceholderTaskSlots> placeholders;
        std::shared_ptr<HeldTaskRows> heldRows;
        std::shared_ptr<DateTimeRecognizers> recognizers;
        HourCycle hourCycle = HourCycle::twentyFour;
        // The engine of the rows' touch menus; none: no touch menus.
        kit::EngineInstance* engine = nullptr;
        std::function<void(bool completed)> onCheckboxSound;
        std::function<void()> onTaskCreatedSound;
        // The rows' metadata popovers' view models (the container's factories).
        std::function<std::shared_ptr<DueDateSelectionViewModel>()> makeDueDateViewModel;
        std::function<std::shared_ptr<LabelSelectionViewModel>()> makeLabelsViewModel;
        std::function<std::shared_ptr<UserSelectionViewModel>()> makeUsersViewModel;
        std::function<std::shared_ptr<DocumentSelectionViewModel>()> makeDocumentsViewModel;
        // A title's link: the patterns, its favicon, and opening it.
        std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
        std::function<QCoro::Task<std::optional<QString>>(QString link)> getFavicon;
        std::function<void(const QString& url)> openUrl;
        // "@" and "#" in the titles.
        TitleTokenSearch tokenSearch;
        // The stored "Don't show this again" choices of the delete confirmation.
        ConfirmationDialog::Services confirmations;
        // The route asked for a new task ("createNewTask=true"): the top row takes the typing
        // once the page shows.
        bool createNewTask = false;
        // The address of a help-centre article (the banner's "Learn more").
        std::function<QString(const QString& articlePath)> bannerLink;
        // Analytics: the Tasks page reports its search term's changes, two seconds after a pause.
        std::function<void(AnalyticsEvent)> track;
    };

    InboxPage(Services services, QWidget* parent);
    ~InboxPage() override;

    TaskListView* list() const { return list_; }
    OrderingOptionsButton* orderingButton() const { return ordering_; }
    zyn::ZynTabBar* tabBar() const { return tabBar_; }
    // The educational banner under the toolbar; none when the model has no banner controller.
    EducationalBanner* banner() const { return banner_; }
    const InboxModel& model() const { return *model_; }
    TaskListController& controller() const { return *controller_; }

    // The Done action the page's light switch shows in the toolbar while it is on, or none.
    QWidget* switchActions() const { return switchActions_.data(); }
    QWidget* toolbarDimming() const { return toolbarDimming_.data(); }
    // A link asked for a new task while the page shows ("createNewTask=true" once more): the top
    // row takes the typing after the next frame.
    void requestNewTask();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSwitchActions();
    void placeSwitchActions();
    std::shared_ptr<InboxModel> model_;
    std::shared_ptr<TaskListController> controller_;
    TaskListView* list_ = nullptr;
    OrderingOptionsButton* ordering_ = nullptr;
    EducationalBanner* banner_ = nullptr;
    QPointer<QWidget> toolbar_;
    QPointer<QWidget> toolbarDimming_;
    QPointer<QWidget> switchActions_;
    // The window's new-task key opens the top row.
    QPointer<GlobalShortcuts> shortcuts_;
    std::uint64_t newTaskListener_ = 0;
    bool createNewTask_ = false;
    // The Tasks page's tabs: search, me, others, upcoming, done (me at first).
    std::unique_ptr<zyn::ZynTabBarController> tabs_;
    zyn::ZynTabBar* tabBar_ = nullptr;
    kit::Subscription tabsListening_;
    // The search term last seen on the tab bar, and what reports its changes.
    QString lastSearchTerm_;
    // What the scaffold lays the tab bar out in.
    ZynTabBarConstraints tabBarConstraints_;
    std::unique_ptr<SearchTermAnalyticsReporter> searchReporter_;
    void tabsChanged();
};

}  // namespace quillane
