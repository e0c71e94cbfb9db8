/*
 * Puts a client engine's window under the control of `QuillaneWindow` and decides what each kind
 * of window shows. `openClientWindow` gives the shell a factory that turns the window's initial
 * data into a kind, and the kind into a window state. For the main kind, `MainWindowState` builds
 * the widgets, then wraps the shell's window in a `LocalWindowPort` and hands set-up and closing
 * to `QuillaneWindow`. The port sends commands without waiting for them and answers the getters
 * from cached geometry and flags, which shell events refresh.
 */
#include "ui/quillane/di/run_app/main_window.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "ui/panecraft/shell_managers.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/zyn_design/src/theme/platform_brightness.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/directory_utils.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quillane {

using panecraft::client::Geometry;
using panecraft::client::LocalWindow;
using panecraft::client::WindowManager;
using panecraft::client::WindowStateFlags;

// --- port ------------------------------------------------------------------------------------

LocalWindowPort::LocalWindowPort(LocalWindow& window) : window_(window) {
    // The window may end before the port or after it: its listeners only check that the port is
    // still there (the window drops them when it closes).
    std::weak_ptr<bool> alive = alive_;
    // The cache is filled before the listener runs, because the listener leads to
    // `QuillaneWindow::geometryChanged`, which reads the size and screen back through this port.
    window_.geometryChanged().add([this, alive](const Geometry& geometry) {
        if (alive.expired()) return;
        take(geometry);
        if (geometryListener_) geometryListener_();
    });
    window_.stateFlagsChanged().add([this, alive](const WindowStateFlags& flags) {
        if (!alive.expired()) flags_ = flags;
    });
}

LocalWindowPort::~LocalWindowPort() = default;

// Merges a partial geometry into the cache: a field that is absent keeps its last known value. An
// event with only a new origin of (50, 40) moves the cached rectangle and leaves its size alone.
void LocalWindowPort::take(const Geometry& geometry) {
    if (geometry.contentOrigin) origin_ = *geometry.contentOrigin;
    if (geometry.contentSize) content_ = *geometry.contentSize;
}

std::int64_t LocalWindowPort::handle() const { return window_.handle().value; }
void LocalWindowPort::setStyle(const WindowStyle& style) { kit::startDetached(window_.setStyle(style)); }
void LocalWindowPort::setTitle(const QString& title) { kit::startDetached(window_.setTitle(title)); }

// Only the minimum is filled in, so the request carries no origin or size, and the cache stays as
// it was.
void LocalWindowPort::setMinContentSize(QSize size) {
    Geometry geometry;
    geometry.minContentSize = QSizeF(size);
    kit::startDetached(window_.setGeometry(geometry));
}

void LocalWindowPort::setContentSize(QSize size) {
    Geometry geometry;
    geometry.contentSize = QSizeF(size);
    // Cached at once, not when the shell reports back, so a `contentGeometry()` call straight
    // after this one already sees the new size. The origin stays the last known one.
    content_ = QSizeF(size);
    kit::startDetached(window_.setGeometry(geometry));
}

QRect LocalWindowPort::contentGeometry() const { return QRectF(origin_, content_).toRect(); }

void LocalWindowPort::setContentGeometry(const QRect& rect) {
    Geometry geometry;
    geometry.contentOrigin = QPointF(rect.topLeft());
    geometry.contentSize = QSizeF(rect.size());
    take(geometry);
    kit::startDetached(window_.setGeometry(geometry));
}

// The position text is not parsed here, so what it restored is unknown until the geometry is read
// back. The read must follow the finished restore; `initializeWindow` relies on the cache being
// right when this task ends.
QCoro::Task<> LocalWindowPort::restorePositionFromString(const QString& position) {
    auto restoring = window_.restorePositionFromString(position);
    co_await std::move(restoring);
    auto reading = window_.getGeometry();
    take(co_await std::move(reading));
}

void LocalWindowPort::show() { kit::startDetached(window_.show()); }

void LocalWindowPort::activate() {
    // The window is passed as a parameter and not captured: a coroutine's parameters are copied
    // into its frame, while a lambda's captures die with the temporary lambda at the end of this
    // statement.
    kit::startDetached([](LocalWindow* window) -> QCoro::Task<> {
        auto activating = window->activate();
        co_await std::move(activating);
    }(&window_));
}

QSize LocalWindowPort::workAreaSize() const {
    // The screen that holds the content's centre.
    const QPointF centre = QRectF(origin_, content_).center();
    // The frame decides which screen holds the window, but the work area is what is returned. With
    // screens at x 0 to 1920 and 1920 to 3840, content at x 1800 that is 800 wide has its centre
    // at 2200 and so belongs to the second.
    for (const auto& screen : panecraft::client::ShellManagers::of(window_.manager().engine()).screens())
        if (screen.frame.contains(centre)) return screen.workArea.size().toSize();
    // No screen holds the centre. The size test in `QuillaneWindow::updateCornerRadius` then
    // compares with zero and counts the window as large.
    return QSize(0, 0);
}

QSize LocalWindowPort::contentSize() const { return content_.toSize(); }
BoolTransition LocalWindowPort::fullScreen() const { return flags_.fullScreen; }
void LocalWindowPort::leaveFullScreen() { kit::startDetached(window_.setFullScreen(false)); }
void LocalWindowPort::hide() { kit::startDetached(window_.hide()); }
void LocalWindowPort::close() { kit::startDetached(window_.close()); }

QCoro::Task<QString> LocalWindowPort::savePositionToString() {
    auto saving = window_.savePositionToString();
    co_return co_await std::move(saving);
}

// --- page ------------------------------------------------------------------------------------

RootPage::RootPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rootPage"));
    // The background is read from the theme at each paint, so a theme change needs no more than a
    // repaint.
    zyn::QuillaneTheme::depend(this, [this] { update(); });
}

void RootPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background);
}

// --- state -----------------------------------------------------------------------------------

MainWindowState::MainWindowState(kit::EngineInstance& engine, QuillaneWindow::SavePosition save, QuillaneWindow::ReadPreference read,
                                 MainWindowContent content)
    : engine_(engine), save_(std::move(save)), read_(std::move(read)), content_(std::move(content)) {}

MainWindowState::~MainWindowState() = default;

// A builder in the content replaces everything below, including the theme wrapper, so its widget
// has to bring its own `WindowTheme`. The default is a `RootPage` filling a themed widget without
// margins.
QWidget* MainWindowState::build(QWidget* parent) {
    if (content_.build) return content_.build(parent);
    auto* themed = new QWidget(parent);
    auto* layout = new QVBoxLayout(themed);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RootPage(themed));
    auto* brightness = new zyn::PlatformBrightness(QDBusConnection::sessionBus(), themed);
    new zyn::WindowTheme(themed, brightness, std::nullopt);
    return themed;
}

QCoro::Task<> MainWindowState::initializeWindow(QSizeF) {
    // `QuillaneWindow` keeps a reference to this port, so the port is made first. It is also
    // declared before `window_` in the class, which makes it the later of the two to be destroyed.
    port_ = std::make_unique<LocalWindowPort>(window());
    // The last window is not hidden here: without a dock nothing could show it again.
    auto notLast = []() -> QCoro::Task<bool> { co_return false; };
    // The shell's own window buttons stay where they are unless the app's screens draw their
    // own and move the buttons over them: without them a window without a title bar could not be
    // closed.
    WindowStyle style;
    if (!content_.movesWindowButtons) style.trafficLightOffset = std::nullopt;
    window_ = std::make_unique<QuillaneWindow>(engine_.uiMessenger(), *port_, notLast, save_, read_, style);
    QuillaneWindow* quillaneWindow = window_.get();
    // Connected before the set-up starts, so geometry events that arrive while the set-up waits
    // are followed too.
    port_->onGeometryChanged([quillaneWindow] { quillaneWindow->geometryChanged(); });
    // Empty hooks: this window has no start-up log lines, no reopen action and no outside close
    // requests.
    auto initializing = window_->initializeWindow(MainWindowHooks{});
    co_await std::move(initializing);
}

QCoro::Task<> MainWindowState::windowCloseRequested() {
    // A close can be asked for before `initializeWindow` has made `window_`; the base class then
    // handles it.
    if (!window_) {
        auto closing = WindowState::windowCloseRequested();
        co_await std::move(closing);
        co_return;
    }
    auto closing = window_->windowCloseRequested();
    co_await std::move(closing);
}

namespace {

// A window whose content is not built yet: prepared, never shown.
class EmptyWindowState final : public panecraft::client::WindowState {
public:
    panecraft::client::WindowSizingMode windowSizingMode() const override { return panecraft::client::WindowSizingMode::manual; }
    QWidget* build(QWidget* parent) override { return new QWidget(parent); }
};

}  // namespace

// The returned widget keeps a reference to `engine` in its factory, so the engine must outlive it.
// The store is shared by the `save` and `read` functions and lives as long as either of them.
panecraft::client::WindowWidget* openClientWindow(kit::EngineInstance& engine, std::function<WindowKind(const panecraft::Value&)> kindOf,
                                                  MainWindowContent content) {
    // The window's own memory (its saved position) beside the application's data; only the main
    // process writes it.
    auto store = std::make_shared<JsonFilePreferencesStore>(zyn::DirectoryUtils::createFolder() + QStringLiteral("main-window.json"));
    auto save = [store](const QString& key, const QString& position) { store->setString(key, position); };
    // A key that was never written reads as an empty string, which `QuillaneWindow` takes as no
    // saved position.
    auto read = [store](const QString& key) { return store->getString(key).value_or(QString()); };
    return new panecraft::client::WindowWidget(
        engine, [&engine, save, read, kindOf, content](const panecraft::Value& initData) -> std::unique_ptr<panecraft::client::WindowState> {
            const WindowKind kind = kindOf(initData);
            if (kind == WindowKind::main) return std::make_unique<MainWindowState>(engine, save, read, content);
            if (kind == WindowKind::quickCommand && content.quickCommandWindow) return content.quickCommandWindow();
            // A hidden window, or a quick command window without its own factory, never reaches
            // the developer factory. That factory may also return null for a kind it does not
            // serve; both cases end in the empty window below.
            if (kind != WindowKind::hidden && kind != WindowKind::quickCommand && content.developerWindow)
                if (auto developer = content.developerWindow(kind)) return developer;
            return std::make_unique<EmptyWindowState>();
        });
}

}  // namespace quillane
