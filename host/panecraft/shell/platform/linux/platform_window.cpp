#include "host/panecraft/shell/platform/linux/platform_window.h"

#include "host/panecraft/shell/context.h"
#include "host/panecraft/shell/menu_manager.h"
#include "host/panecraft/shell/platform/linux/platform_utils.h"
#include "host/panecraft/shell/screen_manager.h"
#include "host/panecraft/util/log.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPaintEvent>
#include <QToolButton>
#include <QWindow>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace panecraft {
namespace {

// Tells its window when the X server gives it the keyboard focus; a focus that only follows the
// pointer is not one.
class FocusInFilter final : public QAbstractNativeEventFilter {
public:
    explicit FocusInFilter(EngineWindow* window) : window_(window) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !window_) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_FOCUS_IN) return false;
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || !window_->testAttribute(Qt::WA_WState_Created)) return false;
        if (focus->event == xcb_window_t(window_->winId())) window_->focus_arriving();
        return false;
    }

private:
    QPointer<EngineWindow> window_;
};

const char* const kPlatformWindowLogTarget = "panecraft::shell::platform::linux::platform_window";
constexpr int kResizeBorder = 4;

Size size_of(const QSize& s) { return Size{double(s.width()), double(s.height())}; }

xcb_atom_t atom_named(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Sets the window's _NET_WM_USER_TIME, on the window its _NET_WM_USER_TIME_WINDOW names when it
// has one (where a window manager reads it then).
void set_user_time(xcb_connection_t* connection, xcb_window_t window, std::uint32_t time) {
    const xcb_atom_t user_time = atom_named(connection, "_NET_WM_USER_TIME");
    const xcb_atom_t user_time_window = atom_named(connection, "_NET_WM_USER_TIME_WINDOW");
    if (user_time == XCB_ATOM_NONE) return;
    xcb_window_t target = window;
    if (user_time_window != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, user_time_window, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4) target = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, target, user_time, XCB_ATOM_CARDINAL, 32, 1, &time);
}

// Brings `window` forward and gives it the keyboard on another client's behalf (a link handed on
// by a second start, a notification's click): the window's own last X time is older than the
// focus change that put another window in front, and the server ignores a focus set with it. A
// window manager is asked as a pager asks it (source 2, which it does not hold to focus-stealing
// rules); without one the focus is set at the server's current time.
void activate_on_request(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t check = atom_named(connection, "_NET_SUPPORTING_WM_CHECK");
    bool manager = false;
    if (check != XCB_ATOM_NONE) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        manager = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
    }
    const xcb_atom_t active = atom_named(connection, "_NET_ACTIVE_WINDOW");
    if (manager && active != XCB_ATOM_NONE) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = active;
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(connection);
}

// The X time of the hot key press the next shown window answers, if any.
std::optional<std::uint32_t> take_hot_key_press(const Context& context) {
    auto shell = context.get();
    if (!shell || !(*shell)->hot_key_manager.is_set()) return std::nullopt;
    return (*shell)->hot_key_manager->handler()->borrow()->take_unanswered_press();
}

}  // namespace

namespace {

// A window button draws its glyph alone, over the circle the page draws under it: no panel of
// the style's own (a square one once hovered) covers the circle. Pressed, the glyph darkens.
class WindowButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QColor glyph = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(isDown() ? glyph.darker(160) : glyph);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

WindowButtons::WindowButtons(QWidget* parent) : QWidget(parent) {
    const auto make = [this](const char* name, const char* text, int x) {
        QToolButton* button = new WindowButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setAutoRaise(true);
        // Pointer only, as a title bar's buttons are: the keyboard never lands on them, so no key
        // meant for the page closes or resizes the window.
        button->setFocusPolicy(Qt::NoFocus);
        // A mid grey that reads on a light page and on a dark one alike (the shell does not
        // know the page's colours).
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, QColor(0x72, 0x71, 0x8A));
        button->setPalette(palette);
        button->setGeometry(x, 0, kHeight, kHeight);
        return button;
    };
    close_ = make("close", "\u00d7", 0);
    minimize_ = make("minimize", "\u2013", 20);
    zoom_ = make("zoom", "+", 40);
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
    set_origin(origin_);
}

void WindowButtons::set_origin(QPointF origin) {
    origin_ = origin;
    setGeometry(to_int(origin.x()), to_int(origin.y()), kWidth, kHeight);
}

void WindowButtons::set_enabled_buttons(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    setVisible(enabled);
    if (enabled) raise();
}

void WindowButtons::update_buttons(bool can_close, bool can_minimize, bool can_maximize) {
    close_->setEnabled(can_close);
    minimize_->setEnabled(can_minimize);
    zoom_->setEnabled(can_maximize);
}

ContentView::ContentView(QWidget* parent) : QWidget(parent), engine_view_(new QWidget(this)), buttons_(new WindowButtons(this)) {
    engine_view_->setObjectName("engineView");
    engine_view_->setGeometry(0, 0, 1, 1);
    buttons_->raise();
}

std::unique_ptr<QWidget> ContentView::take_engine_view() {
    if (!engine_view_) return nullptr;
    QWidget* view = std::exchange(engine_view_, nullptr);
    view->hide();
    view->setParent(nullptr);
    return std::unique_ptr<QWidget>(view);
}

void ContentView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engine_view_) engine_view_->setGeometry(rect());
}

EngineWindow::EngineWindow(PlatformWindow* owner, QWidget* parent)
    : QWidget(parent, Qt::Window), owner_(owner), content_(new ContentView(this)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAcceptDrops(true);
    content_->setGeometry(rect());
    auto* buttons = content_->window_buttons();
    QObject::connect(buttons->close_button(), &QToolButton::clicked, this, [this] {
        if (owner_) owner_->on_close_requested();
    });
    QObject::connect(buttons->minimize_button(), &QToolButton::clicked, this, [this] { showMinimized(); });
    QObject::connect(buttons->zoom_button(), &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    focus_filter_ = std::make_unique<FocusInFilter>(this);
    QCoreApplication::instance()->installNativeEventFilter(focus_filter_.get());
}

EngineWindow::~EngineWindow() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(focus_filter_.get());
}

void EngineWindow::focus_arriving() {
    // Qt takes the focus event on this pass; what it made of it is read on the next one.
    QTimer::singleShot(0, this, [this] {
        // Hidden while it had the focus, the window stays Qt's focus window until Qt hears of
        // the focus leaving (a moment later); focused again before that, Qt sees no change and
        // the window never becomes the active one. It becomes it here, as Qt would have made it.
        if (isVisible() && !isActiveWindow() && QGuiApplication::focusWindow() == windowHandle()) QApplication::setActiveWindow(this);
    });
}

void EngineWindow::close_for_real() {
    closing_ = true;
    close();
}

void EngineWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // The user asked; the UI program decides.
        event->ignore();
        if (owner_) owner_->on_close_requested();
        return;
    }
    event->accept();
    for (QObject* child : children()) {
        if (auto* window = qobject_cast<QWidget*>(child); window && window->isWindow()) {
            if (auto* engine_window = dynamic_cast<EngineWindow*>(window); engine_window && !engine_window->closing_)
                engine_window->close_for_real();
        }
    }
    if (owner_) owner_->on_will_close();
}

void EngineWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (owner_) owner_->on_geometry_changed();
}

void EngineWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    content_->setGeometry(rect());
    if (owner_) owner_->on_geometry_changed();
}

void EngineWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    exposed_since_show_ = false;
    // Presses reach the native window first, whichever child widget takes them; the native
    // window may be a new one after a style change, so the filter is set again on each show.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

Qt::Edges resize_edges_at(QPointF position, QSizeF size, qreal border) {
    Qt::Edges edges;
    if (position.x() < 0 || position.y() < 0 || position.x() >= size.width() || position.y() >= size.height()) return edges;
    if (position.x() < border) edges |= Qt::LeftEdge;
    if (position.x() >= size.width() - border) edges |= Qt::RightEdge;
    if (position.y() < border) edges |= Qt::TopEdge;
    if (position.y() >= size.height() - border) edges |= Qt::BottomEdge;
    return edges;
}

namespace {
Qt::CursorShape cursor_for(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        return (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}
}  // namespace

bool EngineWindow::resize_by_border(QEvent* event) {
    QWindow* handle = windowHandle();
    const bool move = event->type() == QEvent::MouseMove;
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!handle || (!move && !press)) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = owner_ && owner_->resizes_by_border() && (press || mouse->buttons() == Qt::NoButton)
                                ? resize_edges_at(mouse->position(), QSizeF(size()))
                                : Qt::Edges();
    if (move) {
        if (edges) {
            handle->setCursor(cursor_for(edges));
            edge_cursor_ = true;
        } else if (edge_cursor_ && mouse->buttons() == Qt::NoButton) {
            // Back to the cursor of what lies under the pointer.
            const QWidget* under = childAt(mouse->position().toPoint());
            handle->setCursor(under ? under->cursor() : cursor());
            edge_cursor_ = false;
        }
        return false;
    }
    // Without a window system that resizes (an X server without a window manager), the press
    // goes on to the content.
    return edges && mouse->button() == Qt::LeftButton && handle->startSystemResize(edges);
}

bool EngineWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) exposed_since_show_ = true;
    if (watched == windowHandle() && resize_by_border(event)) return true;
    if (watched == windowHandle() && owner_ &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        owner_->on_mouse_button(event->type() == QEvent::MouseButtonPress, mouse->button(), mouse->scenePosition());
    }
    return QWidget::eventFilter(watched, event);
}

DragContext* EngineWindow::drag_context() const { return owner_ ? owner_->drag_context() : nullptr; }

namespace {
// Answers a move or a drop with what the drag context decides; IgnoreAction refuses.
using DragStep = Qt::DropAction (DragContext::*)(const QMimeData&, QPointF, Qt::DropActions);
void answer_drag(DragContext* drag, QDropEvent* event, DragStep step) {
    const Qt::DropAction action =
        drag && event->mimeData() ? (drag->*step)(*event->mimeData(), event->position(), event->possibleActions()) : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}
}  // namespace

void EngineWindow::dragEnterEvent(QDragEnterEvent* event) {
    DragContext* drag = drag_context();
    if (!drag || !event->mimeData() || !drag->offers_registered_type(*event->mimeData())) {
        event->ignore();
        return;
    }
    drag->dragging_entered(*event->mimeData(), event->position(), event->possibleActions());
    // Accepted so that the moves come here; no operation until the UI program has answered.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void EngineWindow::dragMoveEvent(QDragMoveEvent* event) { answer_drag(drag_context(), event, &DragContext::dragging_updated); }

void EngineWindow::dragLeaveEvent(QDragLeaveEvent* event) {
    if (DragContext* drag = drag_context()) drag->dragging_exited();
    event->accept();
}

void EngineWindow::dropEvent(QDropEvent* event) { answer_drag(drag_context(), event, &DragContext::perform_drag_operation); }

void EngineWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if ((event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange) && owner_)
        owner_->on_state_changed(windowState(), isActiveWindow());
}

PlatformWindow::PlatformWindow(Context context, std::weak_ptr<PlatformWindowDelegate> delegate,
                               std::shared_ptr<PlatformWindow> parent)
    : context_(std::move(context)), delegate_(std::move(delegate)) {
    QWidget* parent_widget = nullptr;
    if (parent) {
        parent_ = parent;
        parent_widget = parent->window();
    }
    window_ = new EngineWindow(this, parent_widget);
    window_->setGeometry(400, 400, 400, 400);
}

PlatformWindow::~PlatformWindow() {
    if (window_) {
        window_->detach_owner();
        // Deleted on a later pass: this may run inside one of the widget's own handlers.
        window_->hide();
        window_->deleteLater();
    }
}

void PlatformWindow::assign_weak_self(std::weak_ptr<PlatformWindow> weak_self) {
    weak_self_ = std::move(weak_self);
    if (context_.get()) {
        drag_context_ = make_drag_context(context_, weak_self_);
        drag_context_->register_types();
    }
    window_->resize(1, 1);
    attached_ = true;
}

bool PlatformWindow::is_visible() const { return window_ && window_->isVisible(); }

bool PlatformWindow::resizes_by_border() const {
    return window_ && style_ && style_->frame != WindowFrame::Regular && style_->can_resize && !window_->isMaximized() &&
           !window_->isFullScreen();
}

void PlatformWindow::show_when_ready() {
    if (!window_) return;
    // The engine draws into its view synchronously here: its first frame is there once it said
    // it is ready, so the window goes on screen at once.
    if (modal_completion_ && parent_.lock()) window_->setWindowModality(Qt::WindowModal);
    xcb_connection_t* connection = x11_connection();
    const std::optional<std::uint32_t> press = connection ? take_hot_key_press(context_) : std::nullopt;
    if (press) {
        // Shown for a hot key: its user time is the key's press, which a window manager that
        // prevents focus stealing compares with the last input elsewhere when the window maps.
        // Qt stamps the window with the last event time it saw (a later one, as the key's
        // release) as it maps it; with the server held, the press replaces that before any
        // manager reads it on the map request.
        xcb_grab_server(connection);
        window_->show();
        set_user_time(connection, xcb_window_t(window_->winId()), *press);
        xcb_ungrab_server(connection);
        xcb_flush(connection);
    } else {
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
    if (auto d = delegate()) d->visibility_changed(true);
}

Result<> PlatformWindow::show() {
    if (ready_to_show_) {
        show_when_ready();
    } else {
        show_pending_ = true;
    }
    return {};
}

Result<> PlatformWindow::ready_to_show() {
    ready_to_show_ = true;
    if (show_pending_) show_when_ready();
    return {};
}

void PlatformWindow::show_modal(ModalCompletion completion) {
    modal_completion_ = std::move(completion);
    (void)show();
}

Result<> PlatformWindow::close() {
    // A modal window closed without a result still ends its session: with Null.
    if (auto completion = std::exchange(modal_completion_, nullptr)) completion(Value());
    if (window_ && !closed_) {
        closed_ = true;
        window_->close_for_real();
    }
    return {};
}

Result<> PlatformWindow::close_with_result(Value result) {
    if (auto completion = std::exchange(modal_completion_, nullptr)) completion(std::move(result));
    return close();
}

Result<> PlatformWindow::hide() {
    if (ready_to_show_) {
        if (window_) window_->hide();
        if (auto d = delegate()) d->visibility_changed(false);
    } else {
        show_pending_ = false;
    }
    return {};
}

Result<bool> PlatformWindow::activate(bool) {
    if (!window_) return false;
    // An activated window is one the user sees: a minimised one is restored, a hidden one shown.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    if (!window_->isVisible() && ready_to_show_) {
        show_when_ready();
    } else if (QWindow* handle = window_->windowHandle();
               handle && !handle->isExposed() && window_->exposed_since_show() && ready_to_show_) {
        // Unmapped behind Qt's back (iconified without a window manager's state, or by another
        // client): shown again.
        window_->hide();
        show_when_ready();
    } else {
        window_->raise();
        window_->activateWindow();
    }
    // The map request (when one went) comes first on the connection, then the focus.
    if (xcb_connection_t* connection = x11_connection()) activate_on_request(connection, xcb_window_t(window_->winId()));
    return true;
}

Result<bool> PlatformWindow::deactivate(bool deactivate_application) {
    if (!window_) return false;
    window_->clearFocus();
    window_->lower();
    if (deactivate_application && QGuiApplication::focusWindow()) window_->windowHandle()->lower();
    return true;
}

Result<> PlatformWindow::set_title(const std::string& title) {
    if (window_) window_->setWindowTitle(QString::fromStdString(title));
    return {};
}

Result<> PlatformWindow::set_style(const WindowStyle& style) {
    if (!window_) return {};
    style_ = style;
    Qt::WindowFlags flags = Qt::Window;
    if (style.frame == WindowFrame::Regular) {
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint;
        if (style.can_close) flags |= Qt::WindowCloseButtonHint;
        if (style.can_minimize) flags |= Qt::WindowMinimizeButtonHint;
        if (style.can_maximize && style.can_resize) flags |= Qt::WindowMaximizeButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (style.always_on_top) flags |= Qt::WindowStaysOnTopHint;
    const bool was_visible = window_->isVisible();
    const QRect geometry = window_->geometry();
    window_->setWindowFlags(flags);
    window_->setGeometry(geometry);
    WindowButtons* buttons = window_->content_view()->window_buttons();
    if (style.frame == WindowFrame::NoTitle) {
        buttons->set_origin(style.traffic_light_offset ? QPointF(style.traffic_light_offset->x, style.traffic_light_offset->y)
                                                       : QPointF(6, 6));
        buttons->set_enabled_buttons(true);
    } else {
        buttons->set_enabled_buttons(false);
    }
    buttons->update_buttons(style.can_close, style.can_minimize, style.can_resize);
    if (was_visible) window_->show();
    return {};
}

Result<WindowGeometry> PlatformWindow::get_geometry() const {
    if (!window_) return std::unexpected(Error::platform(PlatformError::unknown_error()));
    const double top = PlatformScreenManager::global_top();
    const QRect frame = window_->frameGeometry();
    const QRect content = window_->geometry();
    const QSize extra(frame.width() - content.width(), frame.height() - content.height());
    const QSize min = window_->minimumSize();
    const QSize max = window_->maximumSize();
    const auto grow = [](QSize s, QSize by) {
        return QSize(s.width() >= QWIDGETSIZE_MAX ? s.width() : s.width() + by.width(),
                     s.height() >= QWIDGETSIZE_MAX ? s.height() : s.height() + by.height());
    };
    WindowGeometry g;
    g.frame_origin = Point{double(frame.x()), frame.y() - top};
    g.frame_size = size_of(frame.size());
    g.content_origin = Point{double(content.x()), content.y() - top};
    g.content_size = size_of(content.size());
    g.min_frame_size = size_of(grow(min, extra));
    g.max_frame_size = size_of(grow(max, extra));
    g.min_content_size = size_of(min);
    g.max_content_size = size_of(max);
    return g;
}

Result<WindowGeometryFlags> PlatformWindow::supported_geometry() const {
    const bool origins = !is_modal();
    return WindowGeometryFlags{origins, true, origins, true, true, true, true, true};
}

Result<WindowGeometryFlags> PlatformWindow::set_geometry(const WindowGeometryRequest& request) {
    if (!window_) return std::unexpected(Error::platform(PlatformError::unknown_error()));
    WindowGeometry g = request.geometry;
    if (request.preference == GeometryPreference::PreferContent) {
        if (g.content_origin) g.frame_origin.reset();
        if (g.content_size) g.frame_size.reset();
        if (g.min_content_size) g.min_frame_size.reset();
        if (g.max_content_size) g.max_frame_size.reset();
    } else {
        if (g.frame_origin) g.content_origin.reset();
        if (g.frame_size) g.content_size.reset();
        if (g.min_frame_size) g.min_content_size.reset();
        if (g.max_frame_size) g.max_content_size.reset();
    }
    const double top = PlatformScreenManager::global_top();
    const QRect frame = window_->frameGeometry();
    const QRect content = window_->geometry();
    const QSize extra(frame.width() - content.width(), frame.height() - content.height());
    const auto qsize = [](const Size& s) { return QSize(to_int(s.width), to_int(s.height)); };
    WindowGeometryFlags applied;
    if (g.frame_origin && !is_modal()) {
        window_->move(to_int(g.frame_origin->x), to_int(g.frame_origin->y + top));
        applied.frame_origin = true;
    }
    if (g.frame_size) {
        window_->resize(qsize(*g.frame_size) - extra);
        applied.frame_size = true;
    }
    if (g.content_origin && !is_modal()) {
        window_->setGeometry(QRect(QPoint(to_int(g.content_origin->x), to_int(g.content_origin->y + top)), window_->size()));
        applied.content_origin = true;
    }
    if (g.content_size) {
        window_->resize(qsize(*g.content_size));
        applied.content_size = true;
    }
    if (g.min_frame_size) {
        window_->setMinimumSize((qsize(*g.min_frame_size) - extra).expandedTo(QSize(0, 0)));
        applied.min_frame_size = true;
    }
    if (g.max_frame_size) {
        window_->setMaximumSize((qsize(*g.max_frame_size) - extra).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
        applied.max_frame_size = true;
    }
    if (g.min_content_size) {
        window_->setMinimumSize(qsize(*g.min_content_size).expandedTo(QSize(0, 0)));
        applied.min_content_size = true;
    }
    if (g.max_content_size) {
        window_->setMaximumSize(qsize(*g.max_content_size).boundedTo(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)));
        applied.max_content_size = true;
    }
    return applied;
}

Result<std::int64_t> PlatformWindow::get_screen_id() const {
    if (!window_) return std::int64_t(0);
    return PlatformScreenManager::get_screen_id(window_->screen());
}

Result<> PlatformWindow::set_minimized(bool minimized) {
    if (!window_) return {};
    if (minimized) {
        window_->showMinimized();
    } else if (window_->isMinimized()) {
        window_->showNormal();
    }
    return {};
}

Result<> PlatformWindow::set_maximized(bool maximized) {
    if (!window_ || window_->isMaximized() == maximized) return {};
    maximized ? window_->showMaximized() : window_->showNormal();
    return {};
}

Result<> PlatformWindow::set_full_screen(bool full_screen) {
    if (!window_ || window_->isFullScreen() == full_screen) return {};
    full_screen ? window_->showFullScreen() : window_->showNormal();
    return {};
}

Result<> PlatformWindow::set_collection_behavior(const WindowCollectionBehavior&) {
    // X11 window managers keep no per-window workspace options a client can set portably.
    return {};
}

Result<> PlatformWindow::perform_window_drag() {
    if (!window_ || !window_->windowHandle() || !window_->windowHandle()->startSystemMove())
        return std::unexpected(Error::platform(PlatformError::no_event_found()));
    return {};
}

Result<> PlatformWindow::begin_drag_session(const DragRequest& request) {
    // Qt's drag follows the held button: without one it would wait for a click that the UI
    // program never asked for.
    if (!window_ || !last_left_mouse_down_ || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return std::unexpected(Error::platform(PlatformError::no_event_found()));
    if (!drag_context_) return std::unexpected(Error::invalid_context());
    return drag_context_->start_drag(request, window_->content_view(), *last_left_mouse_down_);
}

void PlatformWindow::on_mouse_button(bool press, Qt::MouseButton button, QPointF position) {
    if (press && button == Qt::LeftButton) last_left_mouse_down_ = position;
}

Result<std::string> PlatformWindow::save_position_to_string() const {
    if (!window_) return std::string();
    return window_->saveGeometry().toBase64().toStdString();
}

Result<> PlatformWindow::restore_position_from_string(const std::string& text) {
    if (window_ && !window_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(text))))
        log(LogLevel::Warning, kPlatformWindowLogTarget, "Saved window position could not be read: " + text);
    return {};
}

void PlatformWindow::show_popup_menu(std::shared_ptr<PlatformMenu> menu, const PopupMenuRequest& request,
                                     std::function<void(std::expected<PopupMenuResponse, PlatformError>)> completion) {
    auto context = context_.get();
    if (!context || !window_) return;
    const QPoint at = window_->content_view()->mapToGlobal(QPoint(to_int(request.position.x), to_int(request.position.y)));
    std::weak_ptr<PlatformWindow> weak = weak_self_;
    Context weak_context = context_;
    (*context)->run_loop.borrow()->schedule(std::chrono::microseconds(0), [weak, weak_context, menu, at, completion] {
        auto self = weak.lock();
        if (!self) return;
        self->open_popup_ = menu->menu();
        popup_menu(menu, at, weak_context, [completion](bool item_selected) { completion(PopupMenuResponse{item_selected}); });
    }).detach();
}

Result<> PlatformWindow::hide_popup_menu(const std::shared_ptr<PlatformMenu>& menu) {
    if (menu->menu()->isVisible()) menu->menu()->hide();
    return {};
}

Result<> PlatformWindow::set_window_menu(std::shared_ptr<PlatformMenu> menu) {
    auto context = context_.get();
    if (context && window_ && (*context)->menu_manager.is_set())
        (*context)->menu_manager->handler()->borrow()->platform_menu_manager()->set_menu_for_window(window_, std::move(menu));
    return {};
}

void PlatformWindow::on_close_requested() {
    if (auto d = delegate()) d->did_request_close();
}

void PlatformWindow::on_will_close() {
    auto keep = weak_self_.lock();
    retired_engine_view_ = window_ ? window_->content_view()->take_engine_view() : nullptr;
    if (auto context = context_.get(); context && window_ && (*context)->menu_manager.is_set())
        (*context)->menu_manager->handler()->borrow()->platform_menu_manager()->window_will_close(window_);
    if (auto d = delegate()) d->will_close();
}

void PlatformWindow::on_geometry_changed() {
    if (!attached_) return;
    if (auto d = delegate()) d->geometry_changed();
}

void PlatformWindow::on_state_changed(Qt::WindowStates states, bool active) {
    const auto transition = [](bool on) { return on ? BoolTransition::Yes : BoolTransition::No; };
    WindowStateFlags flags{transition(states.testFlag(Qt::WindowMaximized)), transition(states.testFlag(Qt::WindowMinimized)),
                           transition(states.testFlag(Qt::WindowFullScreen)), active};
    if (flags == state_flags_) return;
    const bool became_active = active && !state_flags_.active;
    state_flags_ = flags;
    if (became_active) {
        if (auto context = context_.get(); context && (*context)->menu_manager.is_set())
            (*context)->menu_manager->handler()->borrow()->platform_menu_manager()->schedule_update();
    }
    if (auto d = delegate()) d->state_flags_changed();
}

}  // namespace panecraft
