#include "ui/quillane/business_logic/app_services/foreground_app_service.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quillane {

QStringList ForegroundAppService::ignoredBundleIds() {
    return {QStringLiteral("com.quillane.quillane"),         QStringLiteral("com.quillane.quillane.dev"),
            QStringLiteral("com.quillane.quillane.staging"), QStringLiteral("com.quillane.quillane.app"),
            QStringLiteral("com.apple.finder"),              QStringLiteral("com.apple.systempreferences")};
}

QString ForegroundAppService::shellApplicationId() {
    // The X11 instance name Qt gives the windows of this process (ICCCM WM_CLASS).
    const QByteArray resourceName = qgetenv("RESOURCE_NAME");
    if (!resourceName.isEmpty()) return QString::fromLocal8Bit(resourceName);
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
}

ForegroundAppService::ForegroundAppService(kit::Stream<ForegroundApp> frontmost, QString ownShellId)
    : ownShellId_(std::move(ownShellId)) {
    subscription_ = frontmost.listen([this](const ForegroundApp& app) { onFrontmost(app); });
}

ForegroundAppService::~ForegroundAppService() { subscription_.cancel(); }

void ForegroundAppService::onFrontmost(const ForegroundApp& app) {
    const bool ownWindow = !ownShellId_.isEmpty() && app.bundleId == ownShellId_;
    // A window the shell cannot name (no class or icon, or nothing in front) is no application
    // to link either: the one in front before it has left the front.
    if (ownWindow || app.bundleId.isEmpty() || ignoredBundleIds().contains(app.bundleId)) {
        foregroundApp_.reset();
    } else {
        foregroundApp_ = app;
    }
}

}  // namespace quillane
