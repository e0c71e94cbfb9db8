/*
 * Builds a task page and shares its model and controller between a toolbar, an optional banner, an
 * optional tab bar and the task list, with page flags choosing among Inbox, Today and Tasks. User
 * choices go from the ordering button and the tabs into the model, whose changes reach the list
 * through the controller. The constructor's order matters: the model joins the controller before
 * it is initialized, and the banner is looked up after that. Toolbar covers and switch actions are
 * placed by hand from an event filter. Callbacks that can outlast the page hold weak references,
 * and the destructor takes views down before the controller is disposed.
 */
#include "ui/quillane/ui/inbox/inbox_page.h"

#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/common/search/search_term_analytics_reporter.h"
#include "ui/quillane/ui/inbox/ordering_options_button.h"
#include "ui/quillane/ui/task_list/task_list_controller.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/tasks/view/task_confirmation_dialogs.h"
#include "ui/zyn_design/src/theme/schemes.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quillane {

InboxPage::InboxPage(Services services, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inboxPage"));
    TaskListController::Dependencies dependencies;
    // With a parent the timers are those of the parent's window; a page made without one takes the
    // current timers.
    dependencies.timers = parent ? &kit::WindowContext::of(parent).timers() : &kit::currentTimers();
    dependencies.placeholders = services.placeholders;
    dependencies.heldRows = services.heldRows;
    controller_ = TaskListController::create(std::move(dependencies));
    // Deleting a task with notes asks first, over this page.
    if (!services.model.confirmDelete && services.confirmations.suppressedDialogs) {
        // Used when the caller gave no confirmation of its own. The model keeps this function, so
        // it holds the page through a QPointer, which turns null once the page is destroyed, and
        // its own copy of the confirmation services.
        QPointer<QWidget> self(this);
        ConfirmationDialog::Services confirmations = services.confirmations;
        services.model.confirmDelete = [self, confirmations] { return TaskConfirmationDialogs::confirmDeleteTask(self, confirmations); };
    }
    const bool inbox = services.model.page.isInbox;
    createNewTask_ = services.createNewTask;
    if (!inbox) setObjectName(QStringLiteral("todayPage"));
    // Today's snackbars show over this page.
    if (!services.model.showSnackbar) {
        // The note may be asked for after an asynchronous task creation, when the page can already
        // be gone; the guarded pointer then makes the call do nothing.
        QPointer<QWidget> self(this);
        services.model.showSnackbar = [self](const QString& text) {
            if (self) zyn::showSnackbar(self, text, zyn::SnackbarType::neutral);
        };
    }
    // The defaults for confirmDelete and showSnackbar have to be in place by here, because the
    // model takes the services over and later changes to them would not reach it.
    model_ = std::make_shared<InboxModel>(std::move(services.model));
    controller_->setModel(model_);
    std::weak_ptr<InboxModel> weakModel = model_;
    // The button holds the model weakly, so it does not keep it alive. A choice goes to the model
    // to be stored, and the button's option is set again when the stored value comes back through
    // the initialize callback.
    ordering_ = new OrderingOptionsButton(model_->orderingOption(), [weakModel](OrderingOption option) {
        if (auto model = weakModel.lock()) model->onOrderingOptionSelected(option);
    });
    QPointer<OrderingOptionsButton> ordering = ordering_;
    // Runs after setModel, so the controller has its model when changes begin to arrive. The
    // callback may outlive both button and model, hence the two checks.
    model_->initialize(controller_, [ordering, weakModel] {
        auto model = weakModel.lock();
        if (ordering && model) ordering->setOption(model->orderingOption());
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool allTasks = services.model.page.isAllTasks;
    // A page with isInbox false was named todayPage above; the later call wins for the Tasks page.
    if (allTasks) setObjectName(QStringLiteral("allTasksPage"));
    const QString title = inbox      ? AppLocalizations::current().inboxPageTitle()
                          : allTasks ? AppLocalizations::current().allTasksPageTitle()
                                     : AppLocalizations::current().todayPageTitle();
    auto* toolbar = new zyn::PageCardToolbar(title);
    toolbar->setTrailingActions({ordering_});
    column->addWidget(toolbar);
    // The page's light switch: while a title is being edited the page dims around it, the
    // toolbar under a cover, and the switch's Done action stands at the toolbar's end.
    new zyn::LightSwitch(this);
    toolbar_ = toolbar;
    toolbarDimming_ = new zyn::DimmingOverlay(toolbar);
    // The cover and the switch's actions are in no layout, so the toolbar's resize and layout
    // events are watched to place them again.
    toolbar->installEventFilter(this);
    zyn::LightSwitch::depend(toolbar, [this] { showSwitchActions(); });
    // The page's educational banner, in line with the rows and the toolbar's actions, until it
    // is dismissed.
    if (EducationalBannerController* controller = model_->bannerController()) {
        const EducationalBannerKind& kind = educationalBannerKind(model_->bannerId());
        const QString link = services.bannerLink ? services.bannerLink(kind.articlePath) : kind.articlePath;
        // The holder gives the banner its side insets, as the page's column has no margins.
        auto* holder = new QWidget(this);
        auto* row = new QHBoxLayout(holder);
        const int side = int(zyn::SpacingScheme{}.spacingLarge);
        row->setContentsMargins(side, 0, side, 0);
        banner_ = new EducationalBanner({controller, kind.text(), link}, holder);
        banner_->setObjectName(QStringLiteral("taskPageBanner"));
        row->addWidget(banner_, 1);
        column->addWidget(holder);
    }
    if (allTasks) {
        // Index 1 is the "me" tab in the order tabsChanged uses, which is also the tab the model
        // starts with.
        tabs_ = std::make_unique<zyn::ZynTabBarController>(1);
        if (services.track) {
            kit::TimerFactory* timers = parent ? &kit::WindowContext::of(parent).timers() : nullptr;
            searchReporter_ = std::make_unique<SearchTermAnalyticsReporter>(QStringLiteral("all-tasks"), services.track, timers);
        }
        // The tab bar, centred in its scaffold; the new-task key typed into its search stays there.
        auto* scaffold = new ZynTabBarScaffold(
            [this](const ZynTabBarConstraints& constraints) {
                tabBar_ = new zyn::ZynTabBar({});
                tabBar_->setObjectName(QStringLiteral("allTasksTabBar"));
                tabBarConstraints_ = constraints;
                return tabBar_;
            },
            this);
        blockNewTaskShortcut(scaffold);
        // Fills the tab bar, which was created with empty props, and hands the model its first tab
        // and term. It uses tabBar_ without a check, so the scaffold must have run its builder by
        // this point.
        tabsChanged();
        tabsListening_ = tabs_->addListener([this] { tabsChanged(); });
        column->addWidget(scaffold);
        column->addSpacing(16);
    }
    TaskListView::Props props;
    props.controller = controller_;
    props.recognizers = services.recognizers;
    props.hourCycle = services.hourCycle;
    props.engine = services.engine;
    // The Tasks page's tabs are not about a day: its empty state is the picture alone.
    props.emptyText = inbox ? QStringLiteral("Your Inbox is empty") : allTasks ? QString() : QStringLiteral("Nothing due today");
    props.onCheckboxSound = std::move(services.onCheckboxSound);
    props.onTaskCreatedSound = std::move(services.onTaskCreatedSound);
    props.makeDueDateViewModel = std::move(services.makeDueDateViewModel);
    props.makeLabelsViewModel = std::move(services.makeLabelsViewModel);
    props.makeUsersViewModel = std::move(services.makeUsersViewModel);
    props.makeDocumentsViewModel = std::move(services.makeDocumentsViewModel);
    props.linkPatterns = std::move(services.linkPatterns);
    props.getFavicon = std::move(services.getFavicon);
    props.openUrl = std::move(services.openUrl);
    props.tokenSearch = std::move(services.tokenSearch);
    list_ = new TaskListView(std::move(props), this);
    column->addWidget(list_, 1);
}

// Rebuilds the switch's actions from its present state: the old widget goes first, then a new one
// is built if the switch is enabled and offers a builder. Otherwise the ordering button comes
// back.
void InboxPage::showSwitchActions() {
    const zyn::LightSwitchData* data = zyn::LightSwitch::maybeOf(toolbar_);
    const bool on = data && data->isEnabled && data->actionsBuilder;
    if (switchActions_) {
        switchActions_->hide();
        // Deferred deletion keeps the old widget valid until control is back in the event loop,
        // which matters if a click on it led here. Clearing the pointer stops placeSwitchActions
        // from moving the outgoing widget.
        switchActions_->deleteLater();
        switchActions_ = nullptr;
    }
    // The switch's actions replace the trailing ones while it is on.
    if (ordering_) ordering_->setVisible(!on);
    if (!on) return;
    switchActions_ = data->actionsBuilder(toolbar_);
    if (!switchActions_) return;
    switchActions_->setParent(toolbar_);
    // Placed before it is shown, so it does not appear first at the toolbar's corner.
    placeSwitchActions();
    switchActions_->show();
    switchActions_->raise();
}

// Raises the cover first and the actions second; the other order would leave the actions beneath
// the cover and out of the mouse's reach.
void InboxPage::placeSwitchActions() {
    if (toolbarDimming_) {
        toolbarDimming_->setGeometry(toolbar_->rect());
        toolbarDimming_->raise();
    }
    if (!switchActions_) return;
    // In the trailing actions' place (24 from the bar's end, on the title's line), above the cover.
    const QSize size = switchActions_->sizeHint();
    // In a toolbar 800 wide with the title's centre at 27.5, actions of 120 by 32 get middle 28, x
    // = 800 - 24 - 120 = 656 and y = 28 - 16 = 12.
    const int middle = int(std::lround(static_cast<zyn::PageCardToolbar*>(toolbar_.data())->titleRect().center().y()));
    switchActions_->setGeometry(toolbar_->width() - 24 - size.width(), middle - size.height() / 2, size.width(), size.height());
    switchActions_->raise();
}

// Only looks at the toolbar's events and passes them on to the base class, so the toolbar still
// handles them itself.
bool InboxPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolbar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) placeSwitchActions();
    return QWidget::eventFilter(watched, event);
}

// Carries the tab controller's state both ways: into the tab bar's labels and into the model's
// filter. It runs for a tab change and for a term change alike, so both are handed on each time.
void InboxPage::tabsChanged() {
    const AppLocalizations& t = AppLocalizations::current();
    const int selected = tabs_->selectedIndex();
    // The positions here must match the order in which the tabs are pushed below: search first,
    // then the four named ones.
    static const InboxModel::Tab order[] = {InboxModel::Tab::search, InboxModel::Tab::me, InboxModel::Tab::others,
                                            InboxModel::Tab::upcoming, InboxModel::Tab::done};
    const QString names[][2] = {{t.lookup(QStringLiteral("allTasksTabBarMe")), t.lookup(QStringLiteral("allTasksTabBarMeSelected"))},
                                {t.lookup(QStringLiteral("allTasksTabBarOthers")), t.lookup(QStringLiteral("allTasksTabBarOthersSelected"))},
                                {t.lookup(QStringLiteral("allTasksTabBarUpcoming")), t.lookup(QStringLiteral("allTasksTabBarUpcomingSelected"))},
                                {t.lookup(QStringLiteral("allTasksTabBarDone")), t.lookup(QStringLiteral("allTasksTabBarDoneSelected"))}};
    zyn::ZynTabBar::Props props;
    props.tabs.push_back(zyn::TabLabel::search());
    // Named tabs start at index 1, hence i + 1. With selected 3, i = 2 takes the selected form of
    // "upcoming" and the model gets order[3], also upcoming; with selected 0 the four named tabs
    // keep their plain form.
    for (int i = 0; i < 4; ++i) props.tabs.push_back(zyn::TabLabel{names[i][selected == i + 1 ? 1 : 0], std::nullopt, false});
    props.controller = tabs_.get();
    props.padding = tabBarConstraints_.padding;
    props.tabsPadding = tabBarConstraints_.tabsPadding;
    props.searchHint = t.lookup(QStringLiteral("zynTabBarSearchHint"));
    tabBar_->setProps(std::move(props));
    // Compared with the last term so that switching tabs alone does not schedule a search event.
    if (tabs_->searchTerm() != lastSearchTerm_) {
        lastSearchTerm_ = tabs_->searchTerm();
        if (searchReporter_) searchReporter_->scheduleSearchTermChangedAnalyticsEvent();
    }
    // An index outside 0 to 4 would read past the array; the model then keeps its tab.
    if (selected >= 0 && selected < 5) model_->selectTab(order[selected]);
    model_->searchTasks(tabs_->searchTerm());
}

// Selects the placeholder row after the next frame rather than at once. The page may be destroyed
// in between, so the callback holds the controller weakly and also checks that it was not
// disposed.
void InboxPage::requestNewTask() {
    std::weak_ptr<TaskListController> controller = controller_;
    kit::FrameScheduler& frames = kit::WindowContext::of(this).scheduler();
    frames.addPostFrameCallback([controller] {
        if (auto c = controller.lock(); c && !c->isDisposed()) c->selectPlaceholderItem();
    });
    // A page already shown may paint nothing new: the frame is asked for all the same.
    frames.scheduleFrame();
}

void InboxPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (createNewTask_) {
        // Once, after the frame that shows the page.
        createNewTask_ = false;
        requestNewTask();
    }
    // The shortcuts are looked up on showing and kept once found, so repeated shows add no second
    // listener; if none are found, the next show tries again.
    if (shortcuts_) return;
    shortcuts_ = GlobalShortcuts::of(this);
    if (!shortcuts_) return;
    std::weak_ptr<TaskListController> controller = controller_;
    newTaskListener_ = shortcuts_->newTaskShortcutNotifier().addListener([controller] {
        if (auto c = controller.lock(); c && !c->isDisposed()) c->selectPlaceholderItem();
    });
}

InboxPage::~InboxPage() {
    // Ends tab notifications first, so tabsChanged cannot run while the widgets it uses are being
    // taken down.
    tabsListening_ = {};
    if (shortcuts_) shortcuts_->newTaskShortcutNotifier().removeListener(newTaskListener_);
    // The list leaves the controller before the controller lets go of its work, and the banner
    // stops listening to its controller before the model disposes of it.
    delete list_;
    list_ = nullptr;
    // Null on a page without a banner, where delete does nothing. Deleting a child widget here
    // also takes it out of its parent, so Qt does not delete it a second time.
    delete banner_;
    banner_ = nullptr;
    // Others may still hold the controller for a moment; once disposed, it is passed over by the
    // pending new-task callbacks.
    controller_->dispose();
}

}  // namespace quillane

#include "moc_inbox_page.cpp"
