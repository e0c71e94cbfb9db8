#include "ui/quillane/ui/app/container_rows.h"

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/app/quillane_app_view_model.h"
#include "ui/quillane/ui/authenticated/authenticated_view_model.h"
#include "ui/quillane/ui/home/home_page_view_model.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/navigation/navigator_observers.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

void registerScreenRows(DIContainer& container) {
    container.registerFactory<QuillaneAppViewModel>(
        [](DIContainer& c) { return std::make_shared<QuillaneAppViewModel>(QuillaneAppViewModel::fromContainer(c)); });
    container.registerFactory<InterfaceThemeViewModel>(
        [](DIContainer& c) { return std::make_shared<InterfaceThemeViewModel>(InterfaceThemeViewModel::fromContainer(c)); });
    container.registerFactory<AuthenticatedViewModel>(
        [](DIContainer& c) { return std::make_shared<AuthenticatedViewModel>(AuthenticatedViewModel::fromContainer(c)); });
    container.registerFactory<HomePageViewModel>(
        [](DIContainer& c) { return std::make_shared<HomePageViewModel>(HomePageViewModel::fromContainer(c)); });
    container.registerLazySingleton<ErrorReportingNavigatorObserver>([](DIContainer& c) -> std::shared_ptr<ErrorReportingNavigatorObserver> {
        if (auto errors = c.maybeGet<ErrorReportingService>()) return std::make_shared<SentryErrorReportingNavigatorObserver>(errors);
        return std::make_shared<ConsoleErrorReportingNavigatorObserver>(navigationLogger());
    });
}

}  // namespace quillane
