#pragma once

// The application the user last brought to the front, so that a task made from the quick-create
// window can say where it came from.
#include "ui/quillane/business_logic/app_services/foreground_app.h"

#include "kit/async/stream.h"
#include "kit/async/subscription.h"

#include <QStringList>

#include <optional>

namespace quillane {

class ForegroundAppService {
public:
    // Bundle ids that never count as where a task came from: this application under each of its
    // build names, the file manager and the system settings.
    static QStringList ignoredBundleIds();
    // This application's own windows as the window shell names them (the X11 instance name of
    // its windows): the RESOURCE_NAME environment variable when set, else the program's file
    // name.
    static QString shellApplicationId();

    // Follows `frontmost`, the window shell's applications as each comes to the front, from now
    // on; an application whose bundle id is ignored, or is `ownShellId`, clears the one kept.
    explicit ForegroundAppService(kit::Stream<ForegroundApp> frontmost, QString ownShellId = shellApplicationId());
    ~ForegroundAppService();
    ForegroundAppService(const ForegroundAppService&) = delete;
    ForegroundAppService& operator=(const ForegroundAppService&) = delete;

    // The application last brought to the front, or none.
    std::optional<ForegroundApp> foregroundApp() const { return foregroundApp_; }

private:
    void onFrontmost(const ForegroundApp& app);

    QString ownShellId_;
    std::optional<ForegroundApp> foregroundApp_;
    kit::Subscription subscription_;
};

}  // namespace quillane
