#pragma once

// The Qt side of one shell window: a top-level widget holding the content view (with the view of
// the window's engine and the shell's own window buttons), its style, geometry, showing, modal
// use and state notifications.

#include "kit/codec/value.h"
#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/error.h"
#include "host/panecraft/shell/platform/linux/drag_context.h"
#include "host/panecraft/shell/window_records.h"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QMenu;

namespace panecraft {

class PlatformWindowDelegate {
public:
    virtual ~PlatformWindowDelegate() = default;
    virtual void visibility_changed(bool visible) = 0;
    virtual void did_request_close() = 0;
    virtual void will_close() = 0;
    virtual void state_flags_changed() = 0;
    virtual void geometry_changed() = 0;
    virtual void dragging_exited() = 0;
    virtual void dragging_updated(const DraggingInfo& info) = 0;
    virtual void perform_drop(const DraggingInfo& info) = 0;
    virtual void drag_ended(DragEffect effect) = 0;
    virtual std::int64_t get_engine_handle() const = 0;
};

class PlatformWindow;
class PlatformMenu;

// The width of a frameless window's border in which a press resizes the window.
inline constexpr qreal kResizeBorder = 5;
// The edges whose border `position` (in the window's coordinates) lies in; none inside.
Qt::Edges resize_edges_at(QPointF position, QSizeF size, qreal border = kResizeBorder);

// The window's own close, minimise and maximise buttons, used by "noTitle" windows; its top-left
// corner sits at `origin` of the content view, (6, 6) unless set.
class WindowButtons : public QWidget {
public:
    static constexpr int kWidth = 54;
    static constexpr int kHeight = 16;

    explicit WindowButtons(QWidget* parent);
    void set_origin(QPointF origin);
    QPointF origin() const { return origin_; }
    void set_enabled_buttons(bool enabled);
    bool buttons_enabled() const { return enabled_; }
    // Enables each button from what the window allows.
    void update_buttons(bool can_close, bool can_minimize, bool can_maximize);
    QToolButton* close_button() const { return close_; }
    QToolButton* minimize_button() const { return minimize_; }
    QToolButton* zoom_button() const { return zoom_; }

private:
    QToolButton* close_;
    QToolButton* minimize_;
    QToolButton* zoom_;
    QPointF origin_{6, 6};
    bool enabled_ = false;
};

// The window's content: the engine's view fills it; the buttons lie above it.
class ContentView : public QWidget {
public:
    explicit ContentView(QWidget* parent);
    QWidget* engine_view() const { return engine_view_; }
    WindowButtons* window_buttons() const { return buttons_; }
    // Takes the engine's view out of a closing window, so that it outlives the window until the
    // engine is removed.
    std::unique_ptr<QWidget> take_engine_view();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* engine_view_;
    WindowButtons* buttons_;
};

// The top-level widget; reports to its PlatformWindow.
class EngineWindow : public QWidget {
public:
    EngineWindow(PlatformWindow* owner, QWidget* parent);
    ~EngineWindow() override;
    ContentView* content_view() const { return content_; }
    // Lets the next close through: closes the shell asks for, not the user.
    void close_for_real();
    void detach_owner() { owner_ = nullptr; }
    // The X server gave this window the keyboard focus (the event is not Qt's yet).
    void focus_arriving();
    // The window has been on screen (exposed) since it was last shown: a shown window that is
    // not exposed now was unmapped behind Qt's back, while one not yet exposed is still on its
    // way to the screen (its map request may be with the window manager).
    bool exposed_since_show() const { return exposed_since_show_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DragContext* drag_context() const;
    // A press in a frameless resizable window's border resizes it through the window system (the
    // compositor on Wayland, the window manager on X11), and hovering there shows the edge's
    // cursor: true when the event was taken for that.
    bool resize_by_border(QEvent* event);
    PlatformWindow* owner_;
    ContentView* content_;
    bool closing_ = false;
    bool edge_cursor_ = false;
    bool exposed_since_show_ = false;
    std::unique_ptr<QAbstractNativeEventFilter> focus_filter_;
};

class PlatformWindow {
public:
    using ModalCompletion = std::function<void(std::expected<Value, PlatformError>)>;

    PlatformWindow(Context context, std::weak_ptr<PlatformWindowDelegate> delegate,
                   std::shared_ptr<PlatformWindow> parent);
    ~PlatformWindow();
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;

    void assign_weak_self(std::weak_ptr<PlatformWindow> weak_self);

    Result<> show();
    Result<> ready_to_show();
    void show_modal(ModalCompletion completion);
    Result<> close();
    Result<> close_with_result(Value result);
    Result<> hide();
    Result<bool> activate(bool activate_application);
    Result<bool> deactivate(bool deactivate_application);
    Result<> set_title(const std::string& title);
    Result<> set_style(const WindowStyle& style);
    Result<WindowGeometryFlags> set_geometry(const WindowGeometryRequest& request);
    Result<WindowGeometry> get_geometry() const;
    Result<WindowGeometryFlags> supported_geometry() const;
    Result<std::int64_t> get_screen_id() const;
    Result<> set_minimized(bool minimized);
    Result<> set_maximized(bool maximized);
    Result<> set_full_screen(bool full_screen);
    Result<WindowStateFlags> get_window_state_flags() const { return state_flags_; }
    Result<> set_collection_behavior(const WindowCollectionBehavior& behavior);
    Result<> perform_window_drag();
    // Starts a drag of the content view; needs a left press in the window that is still held.
    Result<> begin_drag_session(const DragRequest& request);
    DragContext* drag_context() const { return drag_context_.get(); }
    Result<std::string> save_position_to_string() const;
    Result<> restore_position_from_string(const std::string& text);
    Result<> show_system_menu() { return std::unexpected(Error::platform(PlatformError::not_available())); }

    // Opens the menu at a point of the content view; the completion hears whether an item was
    // chosen once the menu has closed.
    void show_popup_menu(std::shared_ptr<PlatformMenu> menu, const PopupMenuRequest& request,
                         std::function<void(std::expected<PopupMenuResponse, PlatformError>)> completion);
    Result<> hide_popup_menu(const std::shared_ptr<PlatformMenu>& menu);
    Result<> set_window_menu(std::shared_ptr<PlatformMenu> menu);
    // The menu shown by the last show_popup_menu while it is open.
    QMenu* open_popup_menu() const { return open_popup_; }

    bool is_modal() const { return modal_completion_ != nullptr; }
    bool is_visible() const;
    // Frameless and resizable, neither maximised nor full-screen: its border resizes it.
    bool resizes_by_border() const;
    EngineWindow* window() const { return window_; }
    std::shared_ptr<PlatformWindowDelegate> delegate() const { return delegate_.lock(); }
    const Context& context() const { return context_; }

    // Notifications from the widget.
    void on_close_requested();
    void on_will_close();
    void on_geometry_changed();
    void on_state_changed(Qt::WindowStates states, bool active);
    // A mouse press or release in the window, at a point of its content view.
    void on_mouse_button(bool press, Qt::MouseButton button, QPointF position);

private:
    void show_when_ready();

    Context context_;
    std::weak_ptr<PlatformWindowDelegate> delegate_;
    std::weak_ptr<PlatformWindow> weak_self_;
    std::weak_ptr<PlatformWindow> parent_;
    QPointer<EngineWindow> window_;
    ModalCompletion modal_completion_;
    WindowStateFlags state_flags_{BoolTransition::No, BoolTransition::No, BoolTransition::No, false};
    std::unique_ptr<QWidget> retired_engine_view_;
    QPointer<QMenu> open_popup_;
    std::shared_ptr<DragContext> drag_context_;
    std::optional<QPointF> last_left_mouse_down_;
    std::optional<WindowStyle> style_;
    bool ready_to_show_ = false;
    bool show_pending_ = false;
    bool attached_ = false;
    bool closed_ = false;
};

}  // namespace panecraft
