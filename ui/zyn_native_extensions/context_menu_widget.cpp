#include "ui/zyn_native_extensions/context_menu_widget.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/held_keys.h"


#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QVBoxLayout>


namespace zyn {
namespace {

constexpr std::int64_t kLateReleaseMicros = 300000;

// The engine's desktop menus: one open at a time; clicks, the closed clean-up and disposal are
// ordered by the mutex.
struct DesktopMenus {
    kit::Mutex mutex;
    QPointer<ContextMenuWidget> active;
    // Counts the menus shown: a menu's closed step clears `active` only while it is still its own
    // (another opened on the same widget while this one faded out keeps it).
    std::uint64_t shown = 0;
};

DesktopMenus& desktopMenus(kit::EngineInstance& engine) {
    return engine.object<DesktopMenus>([] { return new DesktopMenus(); });
}

bool fromMouse(const QMouseEvent& event) {
    return event.pointingDevice() && event.pointingDevice()->type() == QInputDevice::DeviceType::Mouse &&
           event.source() == Qt::MouseEventNotSynthesized;
}

// A secondary click, or a primary click with the left Control key alone held: Qt's modifiers
// do not tell the left Control key from the right one, the keys seen pressed do. (A Control
// held since before the window saw its press counts as the left one.)
bool opensMenu(const QMouseEvent& event, const HeldKeys& keys) {
    if (!fromMouse(event)) return false;
    if (event.buttons() == Qt::RightButton) return true;
    if (event.buttons() != Qt::LeftButton || event.modifiers() != Qt::ControlModifier) return false;
    return keys.held().empty() || keys.onlyLeftControl();
}

}  // namespace

ContextMenuWidget::ContextMenuWidget(kit::EngineInstance& engine, QWidget* child, MenuProvider menuProvider, PermissionTest allow,
                                     WritingToolsProvider writingTools, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      child_(child),
      menuProvider_(std::move(menuProvider)),
      allow_(std::move(allow)),
      writingTools_(std::move(writingTools)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) layout->addWidget(child_);
    // Presses anywhere inside, the content's own widgets included, are seen and passed on.
    qApp->installEventFilter(this);
    // Watching the keys from now on, so that a Control pressed before a click is known.
    HeldKeys::instance(engine_);
    touchMenu_ = new TouchMenuDetector(engine_, this, menuProvider_, allow_);
    touchMenu_->setDark([this] { return drawnMenuDark(); });
    // The native side's touch menu requests over this view are answered by its touch menu.
    QPointer<TouchMenuDetector> touch(touchMenu_);
    MenuContextDelegate::of(engine_).addRegion(this, allow_, [touch](MobileMenuConfigurationRequest request) {
        if (!touch) return []() -> QCoro::Task<std::optional<MobileMenuConfiguration>> { co_return std::nullopt; }();
        return touch->menuConfiguration(request);
    });
}

ContextMenuWidget::~ContextMenuWidget() {
    alive_.reset();
    MenuContextDelegate::of(engine_).removeRegion(this);
    // A drawn menu may outlive this view while it fades out: it must not reach the notifier.
    for (const auto& drawn : drawn_)
        if (drawn) drawn->releasePointerUp();
    auto& menus = desktopMenus(engine_);
    if (menus.active == this) menus.active = nullptr;
}

bool ContextMenuWidget::drawnMenuDark() const {
    if (drawnMenuDark_) return drawnMenuDark_();
    return palette().color(QPalette::Window).lightness() < 128;
}

bool ContextMenuWidget::isMenuOpen() const { return desktopMenus(engine_).active == this; }

bool ContextMenuWidget::menuClosing() const {
    bool any = false;
    for (const auto& drawn : drawn_) {
        if (!drawn) continue;
        if (!drawn->isHiding()) return false;
        any = true;
    }
    return any;
}

bool ContextMenuWidget::eventFilter(QObject* watched, QEvent* event) {
    // A second click soon after the first arrives as a double click: it is a press all the same.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // An event a child ignores travels on to its parents as a copy, through this filter again.
    const std::pair<int, quint64> seen{int(type), mouse->timestamp()};
    if (seen == lastSeen_) return false;
    lastSeen_ = seen;
    const int pointerId = mouse->points().isEmpty() ? 0 : mouse->point(0).id();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (pointerId_ && *pointerId_ == pointerId) {
            auto& menus = desktopMenus(engine_);
            if (menus.active == this) menus.active = nullptr;
            pointerId_.reset();
            // How long the button was held, by the window system's times of the press and the
            // release: a quick click the application handles late (busy) is still a click.
            if (shownAt_ && pressedAtMs_ && mouse->timestamp() >= *pressedAtMs_ &&
                std::int64_t(mouse->timestamp() - *pressedAtMs_) * 1000 > kLateReleaseMicros)
                pointerUp_.notify();
            shownAt_.reset();
        }
        return false;
    }
    if (opensMenu(*mouse, HeldKeys::instance(engine_)) && (!allow_ || allow_(mouse->globalPosition()))) {
        pressedAtMs_ = mouse->timestamp();
        kit::startDetached(pointerDown(mouse->globalPosition(), pointerId));
    }
    return false;
}

QCoro::Task<> ContextMenuWidget::pointerDown(QPointF globalPosition, int pointerId) {
    auto& menus = desktopMenus(engine_);
    std::weak_ptr<bool> alive = alive_;
    auto handled = menus.mutex.protect(std::function<QCoro::Task<>()>([this, alive, &menus, globalPosition, pointerId]() -> QCoro::Task<> {
        // A menu fading out (a click outside closed it) does not keep the next one from opening.
        if (alive.expired() || (menus.active && !menus.active->menuClosing())) co_return;
        auto reported = std::make_shared<kit::Completer<bool>>();
        auto shown = std::make_shared<std::uint64_t>(0);
        kit::startDetached([](ContextMenuWidget* self, std::weak_ptr<bool> alive, QPointF at, std::shared_ptr<kit::Completer<bool>> reported,
                              std::shared_ptr<std::uint64_t> shown) -> QCoro::Task<> {
            std::exception_ptr failure;
            std::function<void(bool)> report = [reported](bool shown) { reported->complete(shown); };
            try {
                auto showing = self->showMenu(at, std::move(report));
                co_await std::move(showing);
            } catch (...) {
                failure = std::current_exception();
            }
            // A show that failed before it reported counts as not shown (a later report is ignored).
            reported->complete(false);
            // The closed step, in turn with the clicks.
            if (!alive.expired()) {
                auto& menus = desktopMenus(self->engine_);
                auto closed = menus.mutex.protect(std::function<QCoro::Task<>()>([self, alive, &menus, shown]() -> QCoro::Task<> {
                    if (!alive.expired() && menus.active == self && menus.shown == *shown) menus.active = nullptr;
                    co_return;
                }));
                co_await std::move(closed);
            }
            if (failure) std::rethrow_exception(failure);
        }(this, alive, globalPosition, reported, shown));
        const bool willShow = co_await reported->future();
        if (willShow && !alive.expired()) {
            menus.active = this;
            *shown = ++menus.shown;
            pointerId_ = pointerId;
            shownAt_ = kit::currentClock().nowMicros();
        }
    }));
    co_await std::move(handled);
}

QCoro::Task<MenuResult> ContextMenuWidget::presentDrawn(QPointer<ContextMenuWidget> self, std::shared_ptr<const Menu> menu, QPointF globalPosition) {
    if (!self || !self->window()) co_return MenuResult{};
    auto closed = std::make_shared<kit::Completer<MenuResult>>();
    std::function<void(MenuResult)> onClose = [closed](MenuResult result) { closed->complete(result); };
    auto* drawn =
        desktop_menu::DrawnMenu::show(self, std::move(menu), globalPosition, std::move(onClose), &self->pointerUpNotifier(), self->drawnMenuLook());
    std::erase_if(self->drawn_, [](const QPointer<desktop_menu::DrawnMenu>& menu) { return menu.isNull(); });
    self->drawn_.emplace_back(drawn);
    co_return co_await closed->future();
}

std::function<QCoro::Task<MenuResult>()> ContextMenuWidget::drawnFallback(std::shared_ptr<const Menu> menu, QPointF globalPosition) {
    QPointer<ContextMenuWidget> self(this);
    return [self, menu, globalPosition] { return presentDrawn(self, menu, globalPosition); };
}

MenuSerializationOptions ContextMenuWidget::serializationOptions() const {
    IconTheme theme;
    theme.size = 24;
    theme.fill = 0;
    theme.weight = 400;
    theme.grade = 0;
    theme.opticalSize = 48;
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    theme.color = QColor::fromRgba(dark ? 0xFFF0F0F0 : 0xFF090909);
    return MenuSerializationOptions{theme, theme, devicePixelRatioF()};
}

QCoro::Task<> ContextMenuWidget::showMenu(QPointF globalPosition, std::function<void(bool)> report) {
    std::weak_ptr<bool> alive = alive_;
    auto leftView = [this, alive] { return alive.expired() || !isVisible(); };
    auto request = std::make_shared<MenuRequest>();
    request->location = globalPosition;
    kit::EngineInstance& engine = engine_;
    std::shared_ptr<NativeMenuHandle> handle;
    std::exception_ptr failure;
    try {
        auto provided = menuProvider_(request);
        std::shared_ptr<const Menu> menu = co_await std::move(provided);
        MenuContext* context = co_await MenuContext::instance(engine);
        if (!menu || leftView()) {
            report(false);
        } else {
            const MenuSerializationOptions options = serializationOptions();
            handle = co_await context->registerMenu(menu, options);
            if (leftView()) {
                request->hideResult = MenuResult{};
                request->onHideMenu.notify();
                report(false);
            } else {
                report(true);
                request->onShowMenu.notify();
                DesktopContextMenuRequest show{handle, globalPosition, std::nullopt, drawnFallback(menu, globalPosition), prefersDrawnMenu_};
                std::optional<WritingToolsProviderResult> tools;
                if (writingTools_) tools = writingTools_();
                context->setWritingToolsReplacement(tools ? tools->replace : std::function<void(QString)>());
                if (tools) show.writingToolsConfiguration = WritingToolsConfiguration{tools->rect, tools->text};
                const MenuResult result = co_await context->showContextMenu(std::move(show));
                request->hideResult = result;
                request->onHideMenu.notify();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    request->onShowMenu.dispose();
    request->onHideMenu.dispose();
    request->onPreviewAction.dispose();
    if (handle) handle->dispose();
    if (failure) std::rethrow_exception(failure);
}

void ContextMenuWidget::setDrawnMenuImages(desktop_menu::Look::ImagePainter painter) {
    if (touchMenu_) touchMenu_->setMenuImages(painter);
    drawnMenuImages_ = std::move(painter);
}

}  // namespace zyn
