#pragma once

// What keeps the operating system's home-screen widgets up to date: which lists the installed
// task-list widgets show and the order of their tasks, and their refreshes, at most one per five
// quiet seconds per kind of widget. This desktop has no widgets (its service reports none and
// ignores every request), so the work ends early; nothing starts the view model's watches here,
// it only answers the operations below and lets go of what it holds when disposed.

#include "kit/async/debouncer.h"
#include "ui/quillane/business_logic/home_widgets/home_widget_service.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class TimerFactory;
}

namespace quillane {

class HomeWidgetViewModel final : public zyn::DisposeAwareChangeNotifier {
public:
    static constexpr std::chrono::milliseconds kUpdateQuietTime{5000};

    // The home-widget use cases and the lists' stored bodies; the container fills them.
    struct Services {
        std::function<QCoro::Task<std::vector<HomeWidgetConfigurationInfo>>()> installedWidgets;
        // The list's task ids in body order; none when the list has no stored body. A stored
        // body that is not a valid one fails.
        std::function<QCoro::Task<std::optional<QStringList>>(QString listId)> listTaskIds;
        std::function<QCoro::Task<>(std::map<QString, QStringList>)> saveTaskOrder;
        std::function<QCoro::Task<>(HomeWidgetKind)> updateWidgetsOfKind;
        std::function<QCoro::Task<>()> updateAllWidgets;
        // The debouncers' timers; none: the current context's at each request.
        kit::TimerFactory* timers = nullptr;
    };

    explicit HomeWidgetViewModel(Services services) : s_(std::move(services)) {}
    ~HomeWidgetViewModel() override;

    // Each restarts a five-second quiet time, after which the refresh asked for runs once.
    void requestUpdateAllWidgets();
    void requestUpdateWidgets(HomeWidgetKind kind);
    // The application's lifecycle changed: the lists of the installed task-list widgets are read
    // again (and their task order sent when they changed), then every widget is asked to refresh.
    QCoro::Task<> onLifecycleChanged();

    // The lists the installed task-list widgets show, by id.
    const std::set<QString>& taskListWidgetDocuments() const { return taskListWidgetDocuments_; }

    // Ends the pending refreshes; a second dispose fails (the debouncers refuse it).
    void dispose() override;

private:
    QCoro::Task<> refreshTaskListWidgetDocuments();
    QCoro::Task<> updateTaskOrder();

    Services s_;
    std::set<QString> taskListWidgetDocuments_;
    std::unique_ptr<kit::Debouncer> updateAllDebouncer_;
    std::map<HomeWidgetKind, std::unique_ptr<kit::Debouncer>> updateDebouncers_;
    // Gone with the view model: work that ends later stops there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
