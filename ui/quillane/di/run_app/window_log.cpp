/*
 * Routes the log lines of one window's lists to the engine's logger by replacing the two callbacks
 * in the window's environment. A connection object handed to the engine keeps the earlier
 * callbacks and puts them back when it is destroyed.
 */
#include "ui/quillane/di/run_app/window_log.h"

#include "kit/engine/root_window.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QWidget>

#include <memory>

namespace quillane {
namespace {

zyn::Level levelOf(kit::sliver::LogLevel level) {
    using kit::sliver::LogLevel;
    switch (level) {
        case LogLevel::Finest: return zyn::Level::FINEST;
        case LogLevel::Finer: return zyn::Level::FINER;
        case LogLevel::Fine: return zyn::Level::FINE;
        case LogLevel::Info: return zyn::Level::INFO;
        case LogLevel::Warning: return zyn::Level::WARNING;
        case LogLevel::Severe: return zyn::Level::SEVERE;
    }
    return zyn::Level::SEVERE;
}

// Kept alive by the engine: while it lives the window's lists write to the engine's logger; at
// the engine's shut-down it gives the window's lists their default lines back.
struct WindowLogConnection {
    QPointer<kit::sliver::WindowSliverEnvironment> environment;
    kit::sliver::SliverLog previous;

    ~WindowLogConnection() {
        // The window may be gone before the engine lets go; the QPointer is then null and there is
        // nothing to restore.
        if (environment) environment->log = previous;
    }
};

}  // namespace

void connectWindowLog(kit::EngineInstance& engine, zyn::LoggerRegistry& loggers) {
    auto* root = qobject_cast<QWidget*>(kit::rootWindowOf(engine).widget.data());
    if (!root) return;
    kit::sliver::WindowSliverEnvironment& environment = kit::sliver::WindowSliverEnvironment::of(root);
    auto connection = std::make_shared<WindowLogConnection>();
    connection->environment = &environment;
    // Must be taken before the callbacks are replaced below, or the destructor would restore the
    // new ones.
    connection->previous = environment.log;
    engine.keepAlive(connection);

    zyn::Logger* logger = &loggers.logger(QStringLiteral("ZynSliverList"));
    // Weak, because a strong capture would let the environment keep the connection alive, and its
    // destructor would not run at shut-down.
    std::weak_ptr<WindowLogConnection> alive = connection;
    environment.log.enabled = [logger, alive](kit::sliver::LogLevel level) {
        // Expiry is tested first because the captured logger is a raw pointer that the callback
        // does not keep alive.
        return !alive.expired() && logger->isLoggable(levelOf(level));
    };
    environment.log.sink = [logger, alive](kit::sliver::LogLevel level, const std::string& text) {
        if (alive.expired()) return;
        logger->log(levelOf(level), QString::fromStdString(text));
    };
}

}  // namespace quillane
