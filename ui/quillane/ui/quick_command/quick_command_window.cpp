/*
 * Runs the quick command window from engine start to each opening and hiding. The engine's parts
 * come through take() and the widgets through build(), in either order, and whichever comes second
 * creates the content. initializeWindow() listens for focus loss, makes the shell lay the window
 * out again, waits for the parts, and only then creates the hot key and gives the controller its
 * show callback. From then on an opening goes through the controller to place(), and ends in
 * hideWindow() or windowCloseRequested(). shown_ and openings_ let late events tell which opening
 * they belong to.
 */
#include "ui/quillane/ui/quick_command/quick_command_window.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "kit/widgets/drag_picture_shape.h"
#include "ui/panecraft/shell_managers.h"
#include "ui/panecraft/window_manager.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/quillane/ui/quick_command/ipc_quick_command_controller.h"
#include "ui/quillane/ui/quick_command/quick_command_content_drag.h"
#include "ui/quillane/ui/quick_command/quick_command_content_view.h"
#include "ui/quillane/ui/quick_command/quick_command_placement.h"
#include "ui/quillane/ui/quick_command/quick_command_view_model.h"
#include "ui/zyn_design/src/theme/platform_brightness.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>
#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>

namespace quillane {

using panecraft::client::Geometry;
using panecraft::client::LocalWindow;
using panecraft::client::WindowStateFlags;

namespace {

constexpr const char* kVisualEffects = "quillane/visual-effect";

// Before the engine's container is up the window holds an empty strip of the content's width;
// the window is hidden then.
class QuickCommandHolder final : public QWidget {
public:
    explicit QuickCommandHolder(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The corners outside the content's rounded frame stay see-through, as long as a
        // compositing manager runs; shapeWindow() covers the other case.
        setAttribute(Qt::WA_TranslucentBackground);
    }
    QSize sizeHint() const override {
        // The layout stays empty until take() adds the view. After that its hint, without margins
        // or spacing, is the content's own, which a window sized to its contents follows.
        if (layout()->count() == 0) return {kQuickCommandWidth, 60};
        return layout()->sizeHint();
    }
};

QCoro::Task<> waitMilliseconds(int ms) {
    // The timer lives in the coroutine's frame, so it outlasts the suspension. Its signal can only
    // come from the event loop, so starting it before the await cannot lose the timeout.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await qCoro(&timer, &QTimer::timeout);
}

}  // namespace

QuickCommandWindowState::QuickCommandWindowState(kit::EngineInstance& engine, kit::BinaryMessenger& messenger, WhenReady whenReady)
    : engine_(engine), messenger_(messenger), whenReady_(std::move(whenReady)) {
    // Callbacks and coroutines hold this weak pointer and test it before they touch members.
    // alive_ is the only owner and is declared last, so it expires before the other members are
    // destroyed.
    std::weak_ptr<bool> alive = alive_;
    if (whenReady_) {
        whenReady_([this, alive](Parts parts) {
            if (!alive.expired()) take(std::move(parts));
        });
    }
}

QuickCommandWindowState::~QuickCommandWindowState() {
    // Matches the initialize() in take(). The theme model is shared, so letting go of the pointer
    // alone need not end it.
    if (parts_ && parts_->theme) parts_->theme->dispose();
}

panecraft::Value QuickCommandWindowState::toInitData() {
    return panecraft::Value(panecraft::ValueMap{{panecraft::Value("class"), panecraft::Value("QuickCommandWindow")}});
}

void QuickCommandWindowState::take(Parts parts) {
    // take() runs a second time when build() comes after the parts; the theme must be listened to
    // and initialized only the first time.
    const bool first = !parts_;
    parts_ = std::move(parts);
    // The list is emptied before the loop, so a waiter that adds another one does not change the
    // vector being walked.
    for (auto& waiter : std::exchange(readyWaiters_, {})) waiter();
    if (first && parts_->theme) {
        InterfaceThemeViewModel* theme = parts_->theme.get();
        std::weak_ptr<bool> alive = alive_;
        theme->addListener([this, alive, theme] {
            if (!alive.expired() && windowTheme_) windowTheme_->setSetting(theme->interfaceTheme());
        });
        theme->initialize();
    }
    // Needs both the holder and the parts. If the parts came first, holder_ is still null and
    // build() calls again; once content_ is set, a further call adds no second view.
    if (holder_ && !content_) {
        QuickCommandContentController::Host host;
        QuickCommandViewModel* model = parts_->viewModel.get();
        std::weak_ptr<bool> alive = alive_;
        host.hasLabels = [model] { return model->hasLabels(); };
        host.searchLabels = [model](const QString& term, const QStringList& chosen) { return model->onSearchLabels(term, chosen); };
        host.searchUsers = [model](const QString& term) { return model->onSearchUsers(term); };
        host.createTask = [this, alive](QString title, std::optional<QString> assigneeId, QStringList labels,
                                        std::optional<DueDate> dueDate, std::optional<ForegroundApp> app, bool shortcut) {
            if (!alive.expired()) createTask(std::move(title), std::move(assigneeId), std::move(labels), dueDate, std::move(app), shortcut);
        };
        host.dismiss = [this, alive] {
            if (!alive.expired()) hideWindow();
        };
        model->initialize();
        auto* view = new QuickCommandContentView(std::move(host), parts_->recognizers, HourCycle::twentyFour, holder_);
        holder_->layout()->addWidget(view);
        content_ = view;
        // Resize and move events of the view reach eventFilter(), which keeps the window's mask in
        // step with it.
        view->installEventFilter(this);
        QuickCommandContentDrag::Window moving;
        moving.performDrag = [this]() -> QCoro::Task<> { return window().performDrag(); };
        moving.origin = [view] { return view->window()->pos(); };
        moving.moveTo = [this, alive](QPoint origin) {
            if (alive.expired()) return;
            // Only the origin is filled in, so a drag asks for a new position and no new size.
            Geometry geometry;
            geometry.frameOrigin = QPointF(origin);
            kit::startDetached(window().setGeometry(geometry));
        };
        new QuickCommandContentDrag(view, &view->field(), std::move(moving));
        // The content follows the openings from now on, not from a show of the window: the
        // window stays hidden until its first opening.
        view->content().listen(parts_->controller->onShowNotification(), parts_->controller->onHideNotification());
    }
}

void QuickCommandWindowState::createTask(QString title, std::optional<QString> assigneeId, QStringList labels,
                                         std::optional<DueDate> dueDate, std::optional<ForegroundApp> linkedApp, bool openedUsingShortcut) {
    // The window, its field emptied, hides once the task is stored: hidden, it tells the user the
    // task is kept, and this process may die right after (a failure goes to the engine's error
    // hook, and hides it too).
    std::weak_ptr<bool> alive = alive_;
    // Remembers which opening the task was made in. If it was made in opening 3 and the user opens
    // the window again before it is stored, openings_ is 4 and the window stays.
    const int opening = openings_;
    // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would go with the lambda object when
    // createTask() returns. The shared view model thus also lives until the task is stored, even
    // if the window goes.
    auto making = [](std::shared_ptr<QuickCommandViewModel> model, QString title, std::optional<QString> assigneeId, QStringList labels,
                     std::optional<DueDate> dueDate, std::optional<ForegroundApp> app, bool shortcut, std::function<void()> done) -> QCoro::Task<> {
        try {
            auto created = model->createTask(std::move(title), std::move(assigneeId), std::move(labels), dueDate, shortcut, std::nullopt,
                                             std::move(app));
            co_await std::move(created);
        } catch (...) {
            done();
            throw;
        }
        done();
    };
    // Copied, so that a failure can still be reported after the window state is gone.
    const auto report = parts_->reportError;
    kit::startDetached(making(parts_->viewModel, std::move(title), std::move(assigneeId), std::move(labels), dueDate,
                              std::move(linkedApp), openedUsingShortcut,
                              [this, alive, opening] {
                                  // Not an opening that came meanwhile.
                                  if (!alive.expired() && openings_ == opening) hideWindow();
                              }),
                       [report](std::exception_ptr error) {
                           if (report) report(std::move(error));
                       });
}

QWidget* QuickCommandWindowState::build(QWidget* parent) {
    auto* holder = new QuickCommandHolder(nullptr);
    holder_ = holder;
    auto* probe = new panecraft::client::WindowLayoutProbe(holder, parent);
    probe_ = probe;
    probe->setAttribute(Qt::WA_TranslucentBackground);
    auto* brightness = new zyn::PlatformBrightness(QDBusConnection::sessionBus(), probe);
    windowTheme_ = new zyn::WindowTheme(probe, brightness, std::nullopt);
    // The parts came before the widgets. Theme changes told until now found no windowTheme_, so
    // the current setting is passed on by hand, and take() runs again on a copy to build the
    // content it could not build without a holder.
    if (parts_) {
        if (parts_->theme) windowTheme_->setSetting(parts_->theme->interfaceTheme());
        Parts parts = *parts_;
        take(std::move(parts));
    }
    return probe;
}

QCoro::Task<> QuickCommandWindowState::initializeWindow(QSizeF) {
    std::weak_ptr<bool> alive = alive_;
    LocalWindow& window = this->window();
    // Losing the focus hides the window and resets the content.
    window.stateFlagsChanged().add([this, alive](const WindowStateFlags& flags) {
        // Flag changes while the window is not shown are ignored. hideWindow() clears shown_
        // first, so the loss of focus that hiding brings does not come through here again.
        if (alive.expired() || flags.active || !shown_) return;
        // Tells the controller that the opening is over, which lets the task of whoever asked for
        // it finish.
        if (parts_) parts_->controller->notifyHidden();
        hideWindow();
    });
    const kit::MethodChannel effects(messenger_, kVisualEffects);
    kit::startDetached(effects.invokeMethod("enableQuickCommandWindow", panecraft::ValueMap{{"windowHandle", window.handle().value}}));
    // A one-pixel wider content and back, so that the shell lays the new look out. The size read
    // here may be older than one the content asked for meanwhile (its content came while this
    // waited): the content's own size is sent again once the shell has the old one back.
    auto reading = window.getGeometry();
    const Geometry before = co_await std::move(reading);
    if (alive.expired()) co_return;
    // A content size of 700 by 60 is sent as 701 by 60 and, a millisecond later, as 700 by 60
    // again. When the shell reports no size, the whole step is left out.
    if (before.contentSize) {
        Geometry wider;
        wider.contentSize = QSizeF(before.contentSize->width() + 1, before.contentSize->height());
        auto widening = window.setGeometry(wider);
        co_await std::move(widening);
        auto pause = waitMilliseconds(1);
        co_await std::move(pause);
        if (alive.expired()) co_return;
        auto restoring = window.setGeometry(before);
        co_await std::move(restoring);
        if (alive.expired()) co_return;
        if (probe_) probe_->resendSize();
    }
    if (!parts_) {
        kit::Completer<void> ready;
        // The waiter holds a copy of the completer while the future comes from the original; both
        // stand for the same result. take() calls the waiter once the parts are set.
        readyWaiters_.push_back([ready]() mutable { ready.complete(); });
        auto waiting = ready.future();
        co_await std::move(waiting);
        if (alive.expired()) co_return;
    }
    // The key asks the controller instead of calling place(), so an opening by key takes the same
    // path as one asked for over IPC. The argument marks it as opened using the shortcut.
    std::function<void()> pressed = [this, alive] {
        if (alive.expired() || !parts_) return;
        kit::startDetached(parts_->controller->showWindow(true), parts_->reportError);
        if (parts_->trackShortcutUsed) parts_->trackShortcutUsed();
    };
    auto creating = zyn::HotKey::create(engine_, kQuickCommandHotKey, pressed, QStringLiteral("Open the quick command"));
    // Keeping the pointer in the state ties the key to the window's life. A null result is no
    // error here: the show callback below is set all the same.
    hotKey_ = co_await std::move(creating);
    if (alive.expired()) co_return;
    if (!hotKey_) qWarning("The quick command's hot key (Alt+Shift+Space) could not be registered; it opens only when asked over IPC");
    // Set last. Until the controller has this callback, an opening ends without showing anything,
    // so no opening can reach a window that is still being set up.
    parts_->controller->setOnShow([this, alive] {
        if (alive.expired()) return;
        kit::startDetached(place(), parts_->reportError);
    });
}

QCoro::Task<> QuickCommandWindowState::place() {
    // Each await below may outlast the window, hence the test after each one. The window is moved
    // before it is shown, so that a hidden window does not appear at its old place and then jump.
    std::weak_ptr<bool> alive = alive_;
    LocalWindow& window = this->window();
    panecraft::client::WindowCollectionBehavior behavior;
    behavior.moveToActiveSpace = true;
    auto behaving = window.setCollectionBehavior(behavior);
    co_await std::move(behaving);
    if (alive.expired()) co_return;
    panecraft::client::ShellManagers& shell = panecraft::client::ShellManagers::of(engine_);
    auto asking = shell.mainScreen();
    const std::optional<panecraft::client::Screen> main = co_await std::move(asking);
    if (alive.expired()) co_return;
    std::vector<QRect> frames;
    for (const auto& screen : shell.screens()) frames.push_back(screen.frame.toRect());
    std::optional<QRect> mainFrame;
    if (main) mainFrame = main->frame.toRect();
    // The main screen may be unknown, so the frames of all screens are passed along as well. If no
    // frame comes out of it, the window is shown where it last was.
    if (const std::optional<QRect> frame = quickCommandScreenFrame(mainFrame, frames)) {
        Geometry geometry;
        geometry.frameOrigin = QPointF(quickCommandWindowOrigin(*frame));
        auto moving = window.setGeometry(geometry);
        co_await std::move(moving);
        if (alive.expired()) co_return;
    }
    // Both are set before the wait for the shell, so that a focus change or a task finishing
    // meanwhile already sees the new opening.
    shown_ = true;
    ++openings_;
    auto showing = window.show();
    co_await std::move(showing);
    if (alive.expired()) co_return;
    auto activating = window.activate();
    co_await std::move(activating);
}

bool QuickCommandWindowState::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched, never consumed: the view still handles it itself.
    if (watched == content_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) shapeWindow();
    return QObject::eventFilter(watched, event);
}

void QuickCommandWindowState::shapeWindow() {
    if (!content_) return;
    QWidget* top = content_->window();
    // A view that is its own top-level window has no surrounding window to shape.
    if (!top || top == content_) return;
    // Once a mask is set it must follow every later change of size, even if a compositing manager
    // has started since; a stale mask would cut off content that has grown.
    if (!shaped_ && kit::compositingManagerRunning()) return;
    shaped_ = true;
    QPainterPath frame;
    // The mask is in the top-level window's coordinates, so the view's corner is mapped there
    // first. A region has whole pixels only, which is why the polygon is rounded.
    const QRect area(content_->mapTo(top, QPoint(0, 0)), content_->size());
    frame.addRoundedRect(QRectF(area), QuickCommandContentView::kCornerRadius, QuickCommandContentView::kCornerRadius);
    top->setMask(QRegion(frame.toFillPolygon().toPolygon()));
    // The content fills its shape's edge opaque: drawn again with the new shape.
    content_->update();
}

void QuickCommandWindowState::hideWindow() {
    // Cleared before the request goes out, so that the focus listener takes the coming
    // deactivation as expected.
    shown_ = false;
    kit::startDetached(window().hide());
}

QCoro::Task<> QuickCommandWindowState::windowCloseRequested() {
    // Cleared first for the same reason as in hideWindow(); otherwise the controller could be told
    // twice of one hiding.
    shown_ = false;
    if (parts_) parts_->controller->notifyHidden();
    auto hiding = window().hide();
    co_await std::move(hiding);
}

}  // namespace quillane
