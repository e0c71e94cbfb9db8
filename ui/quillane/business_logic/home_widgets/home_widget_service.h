#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

namespace quillane {

// The kinds of home-screen widget.
enum class HomeWidgetKind { taskList };
// Where a widget's create-task action lands.
enum class WatchHomeWidgetMode { inbox, today };

// One list as the widgets show it.
struct HomeWidgetListEntity {
    QString id;
    QString title;
    friend bool operator==(const HomeWidgetListEntity&, const HomeWidgetListEntity&) = default;
};

// One installed widget as the platform reports it.
struct HomeWidgetConfigurationInfo {
    HomeWidgetKind kind = HomeWidgetKind::taskList;
    std::optional<QString> listId;
    friend bool operator==(const HomeWidgetConfigurationInfo&, const HomeWidgetConfigurationInfo&) = default;
};

// An action a widget performs without opening the application.
struct HomeWidgetBackgroundAction {
    QString link;
    friend bool operator==(const HomeWidgetBackgroundAction&, const HomeWidgetBackgroundAction&) = default;
};

// The operating system's home-screen widgets, fed and listened to by the application.
class HomeWidgetService {
public:
    virtual ~HomeWidgetService() = default;
    virtual QCoro::Task<> setup() = 0;
    virtual QCoro::Task<> saveAuthenticationState(AuthenticationState state) = 0;
    virtual QCoro::Task<> saveAccountId(QString accountId) = 0;
    virtual QCoro::Task<> saveLists(std::vector<HomeWidgetListEntity> lists) = 0;
    // List id -> the ordered task ids of that list.
    virtual QCoro::Task<> saveTaskOrder(std::map<QString, QStringList> order) = 0;
    virtual QCoro::Task<> setWidgetsEnabled(HomeWidgetKind kind, bool enabled) = 0;
    virtual QCoro::Task<> updateAllWidgets() = 0;
    virtual QCoro::Task<> updateWidgets(HomeWidgetKind kind) = 0;
    virtual QCoro::Task<std::vector<HomeWidgetConfigurationInfo>> getInstalledWidgetsInfo() = 0;
    // The links with which widgets opened the running application.
    virtual kit::Stream<QString> widgetLinks() = 0;
    // The link with which a widget launched the application, if one did.
    virtual QCoro::Task<std::optional<QString>> getLaunchLink() = 0;
    virtual kit::Stream<HomeWidgetBackgroundAction> backgroundActions() = 0;
};

// This desktop has no home-screen widgets: every operation completes at once without effect,
// nothing is installed and no link or action ever arrives.
class NoopHomeWidgetService : public HomeWidgetService {
public:
    QCoro::Task<> setup() override { co_return; }
    QCoro::Task<> saveAuthenticationState(AuthenticationState) override { co_return; }
    QCoro::Task<> saveAccountId(QString) override { co_return; }
    QCoro::Task<> saveLists(std::vector<HomeWidgetListEntity>) override { co_return; }
    QCoro::Task<> saveTaskOrder(std::map<QString, QStringList>) override { co_return; }
    QCoro::Task<> setWidgetsEnabled(HomeWidgetKind, bool) override { co_return; }
    QCoro::Task<> updateAllWidgets() override { co_return; }
    QCoro::Task<> updateWidgets(HomeWidgetKind) override { co_return; }
    QCoro::Task<std::vector<HomeWidgetConfigurationInfo>> getInstalledWidgetsInfo() override { co_return {}; }
    kit::Stream<QString> widgetLinks() override;
    QCoro::Task<std::optional<QString>> getLaunchLink() override { co_return std::nullopt; }
    kit::Stream<HomeWidgetBackgroundAction> backgroundActions() override;
};

}  // namespace quillane
