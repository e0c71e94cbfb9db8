#pragma once

#include "ui/quillane/business_logic/home_widgets/home_widget_service.h"

#include <memory>

namespace quillane {

// Whether a widget's link asks for a new task in the Inbox (mode inbox) or in Today (mode
// today): its last path segment names the place and "createNewTask" is "true".
bool isCreateOnInboxLink(const QString& link, WatchHomeWidgetMode mode);
// Whether a widget's link asks for a new task in the list: its path ends in "lists/<id>" and
// "createNewTask" is "true".
bool isCreateNewTaskInListLink(const QString& link, const QString& documentId);

// The use cases over the widgets; each holds the service.
class HomeWidgetUseCase {
public:
    explicit HomeWidgetUseCase(std::shared_ptr<HomeWidgetService> service) : service_(std::move(service)) {}

protected:
    std::shared_ptr<HomeWidgetService> service_;
};

class SetupHomeWidgetsUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call() { return service_->setup(); }
};

class UpdateHomeWidgetAuthenticationStateUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(AuthenticationState state) { return service_->saveAuthenticationState(std::move(state)); }
};

class UpdateHomeWidgetAccountIdUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(QString accountId) { return service_->saveAccountId(std::move(accountId)); }
};

class UpdateHomeWidgetAllListsUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(std::vector<HomeWidgetListEntity> lists) { return service_->saveLists(std::move(lists)); }
};

class UpdateWidgetEnabledUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(HomeWidgetKind ofKind, bool enabled) { return service_->setWidgetsEnabled(ofKind, enabled); }
};

class RequestUpdateAllWidgetsUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call() { return service_->updateAllWidgets(); }
};

class RequestUpdateWidgetsOfKindUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(HomeWidgetKind kind) { return service_->updateWidgets(kind); }
};

// The configuration of every installed widget (none on this desktop).
class RequestInstalledWidgetsInfo : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<std::vector<HomeWidgetConfigurationInfo>> call() { return service_->getInstalledWidgetsInfo(); }
};

// List id -> its task ids in body order, for the task-list widgets.
class UpdateHomeWidgetTaskOrderUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    QCoro::Task<> call(std::map<QString, QStringList> order) { return service_->saveTaskOrder(std::move(order)); }
};

class WatchHomeWidgetBackgroundActionsUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    kit::Stream<HomeWidgetBackgroundAction> call() { return service_->backgroundActions(); }
};

// Fires (with the link) when a widget asks for a new task in the Inbox or in Today.
class WatchCreateOnInboxFromHomeWidgetUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    kit::Stream<QString> call(WatchHomeWidgetMode mode);
};

// Fires (with the link) when a widget asks for a new task in the list.
class WatchCreateNewTaskFromHomeWidgetUseCase : public HomeWidgetUseCase {
public:
    using HomeWidgetUseCase::HomeWidgetUseCase;
    kit::Stream<QString> call(QString documentId);
};

}  // namespace quillane
