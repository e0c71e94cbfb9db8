/*
 * Puts together a window whose content may arrive before or after its widgets are built: both
 * paths end in fill(), which waits until holder and parts are there. A filter on the whole
 * application turns left-button drags into window moves, and a shortcut handles Escape. Callbacks
 * that may outlive the state hold a weak reference to `alive_` and do nothing once it has expired.
 */
#include "ui/quillane/ui/dev/developer_window.h"

#include "kit/async/detached.h"
#include "kit/widgets/interaction.h"
#include "ui/panecraft/window_manager.h"
#include "ui/quillane/di/run_app/window_drag.h"
#include "ui/quillane/ui/interface_theme/interface_theme_view_model.h"
#include "ui/zyn_design/src/theme/platform_brightness.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace quillane {

using panecraft::client::Geometry;
using panecraft::client::LocalWindow;
using panecraft::client::WindowSizingMode;

// --- drag ------------------------------------------------------------------------------------

bool onEnabledControl(const QWidget* hit, const QWidget* root) {
    if (!hit) return false;
    if (const kit::InteractionState* button = kit::ButtonInteraction::enclosing(hit); button && button->enabled) return true;
    // The walk goes from the hit widget up to and including `root`, so a label inside a button
    // counts as the button. A disabled control does not match, and the search goes on with its
    // parents.
    for (const QWidget* w = hit; w; w = w->parentWidget()) {
        if (w->isEnabled()) {
            if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QLineEdit*>(w) ||
                qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w))
                return true;
            // Catches controls of other classes by their cursor. The attribute test matters
            // because cursor() on a widget without a cursor of its own reports the one inherited
            // from its parent.
            if (w->testAttribute(Qt::WA_SetCursor) && (w->cursor().shape() == Qt::PointingHandCursor || w->cursor().shape() == Qt::IBeamCursor))
                return true;
        }
        if (w == root) break;
    }
    return false;
}

WindowDragHandler::WindowDragHandler(QWidget* root, std::function<void()> performDrag)
    : QObject(root), root_(root), performDrag_(std::move(performDrag)) {
    // Installed on the application rather than on `root`, because a filter on `root` alone would
    // miss presses that its children accept.
    qApp->installEventFilter(this);
}

WindowDragHandler::~WindowDragHandler() { qApp->removeEventFilter(this); }

// Returns false on every path: the handler only watches, and the widgets still get their events.
bool WindowDragHandler::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the events of all windows in the application, and also those sent to QWindow
    // objects, which fail the cast. Only `root` and its descendants in the same window pass.
    if (!root_ || !widget || (widget != root_ && !root_->isAncestorOf(widget))) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
        // A press a widget ignores goes on to its parents with the same time: the first one counts.
        if (mouse->button() != Qt::LeftButton || (pressedAt_ && mouse->timestamp() == pressTime_)) return false;
        pressedAt_ = mouse->globalPosition();
        pressTime_ = mouse->timestamp();
        pressedOnControl_ = onEnabledControl(widget, root_);
    } else if (type == QEvent::MouseMove) {
        if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        const QPointF moved = mouse->globalPosition() - *pressedAt_;
        // The straight-line distance from the press counts, not the last step: a move of 3 across
        // and 4 down measures 5. A distance equal to the slop is not yet a drag.
        if (std::hypot(moved.x(), moved.y()) <= WindowDrag::kMousePanSlop) return false;
        const bool drag = !pressedOnControl_;
        // Forgetting the press makes this decision final: one press starts at most one drag, and a
        // press on a control cannot become a window drag later, however far the pointer goes.
        pressedAt_.reset();
        if (drag && performDrag_) performDrag_();
    } else {
        pressedAt_.reset();
    }
    return false;
}

// --- window ----------------------------------------------------------------------------------

namespace {

// Holds the content once it is made; its size hint is the content's.
class DeveloperWindowHolder final : public QWidget {
public:
    explicit DeveloperWindowHolder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("developerWindow"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override {
        // Gives the window a usable size until fill() adds the content, as an empty layout would
        // ask for next to nothing.
        if (layout()->count() == 0) return {516, 200};
        return layout()->sizeHint();
    }
};

}  // namespace

DeveloperWindowState::DeveloperWindowState(DeveloperWindowOptions options) : options_(std::move(options)) {
    std::weak_ptr<bool> alive = alive_;
    if (options_.whenReady) {
        // May be called right here in the constructor. That works because `alive_` is already
        // initialized, and fill() returns early while there is no holder.
        options_.whenReady([this, alive](DeveloperWindowParts parts) {
            if (!alive.expired()) take(std::move(parts));
        });
    }
}

DeveloperWindowState::~DeveloperWindowState() {
    if (parts_ && parts_->theme) parts_->theme->dispose();
}

panecraft::Value DeveloperWindowState::initDataFor(const QString& windowClass) {
    return panecraft::Value(panecraft::ValueMap{{panecraft::Value("class"), panecraft::Value(windowClass.toStdString())}});
}

void DeveloperWindowState::take(DeveloperWindowParts parts) {
    // Only the first parts count; later ones are ignored, so the theme listener is added just
    // once.
    if (parts_) return;
    parts_ = std::move(parts);
    if (parts_->theme) {
        InterfaceThemeViewModel* theme = parts_->theme.get();
        std::weak_ptr<bool> alive = alive_;
        // The listener captures a plain pointer, because a shared one would have the theme own
        // itself through its own listener and never be freed. It is added before initialize() so
        // that a change made there is not missed.
        theme->addListener([this, alive, theme] {
            if (!alive.expired() && windowTheme_) windowTheme_->setSetting(theme->interfaceTheme());
        });
        theme->initialize();
        // Covers a window built before the parts came, even if initialize() notified nobody. In
        // the other order build() passes the setting itself.
        if (windowTheme_) windowTheme_->setSetting(theme->interfaceTheme());
    }
    fill();
}

void DeveloperWindowState::fill() {
    // Called from both take() and build(), whichever comes second does the work. `content_` keeps
    // the content from being made twice; if the factory returns null it stays empty.
    if (!holder_ || content_ || !parts_ || !parts_->content) return;
    content_ = parts_->content(holder_);
    if (!content_) return;
    holder_->layout()->addWidget(content_);
    // A child added to a parent already on screen stays hidden until it is shown.
    content_->show();
    holder_->setFocus(Qt::OtherFocusReason);
}

QWidget* DeveloperWindowState::build(QWidget* parent) {
    // Made without a parent, since that depends on the sizing: a window sized by its content gets
    // a probe around the holder, any other puts the holder straight into `parent`.
    auto* holder = new DeveloperWindowHolder(nullptr);
    holder_ = holder;
    QWidget* root = holder;
    if (options_.sizing == WindowSizingMode::sizeToContents) {
        root = new panecraft::client::WindowLayoutProbe(holder, parent);
        root->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        holder->setParent(parent);
    }
    auto* brightness = new zyn::PlatformBrightness(QDBusConnection::sessionBus(), root);
    // If the parts came first, their setting applies from the start; otherwise none is passed and
    // take() supplies it later.
    windowTheme_ = new zyn::WindowTheme(root, brightness, parts_ && parts_->theme ? parts_->theme->interfaceTheme() : std::nullopt);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), holder);
    // Window context lets Escape work wherever in the window the focus is, not just on the holder.
    escape->setContext(Qt::WindowShortcut);
    std::weak_ptr<bool> alive = alive_;
    QObject::connect(escape, &QShortcut::activated, holder, [this, alive] {
        if (!alive.expired()) this->escape();
    });
    // Not stored anywhere: `root` is its QObject parent and deletes it, which also removes the
    // application filter.
    new WindowDragHandler(root, [this, alive] {
        if (!alive.expired()) kit::startDetached(window().performDrag(), [](std::exception_ptr) {});
    });
    fill();
    return root;
}

void DeveloperWindowState::escape() {
    if (options_.escapeHides) {
        kit::startDetached(window().hide());
    } else {
        kit::startDetached(window().close());
    }
}

QCoro::Task<> DeveloperWindowState::initializeWindow(QSizeF contentSize) {
    std::weak_ptr<bool> alive = alive_;
    LocalWindow& shown = window();
    auto titling = shown.setTitle(options_.title);
    co_await std::move(titling);
    // The state may be destroyed during any wait, so each one is followed by this check before a
    // member is read. The last wait needs none, as nothing is read after it.
    if (alive.expired()) co_return;
    panecraft::client::WindowStyle style;
    style.frame = QStringLiteral("noTitle");
    style.trafficLightOffset = kWindowButtonsOffset;
    auto styling = shown.setStyle(style);
    co_await std::move(styling);
    if (alive.expired()) co_return;
    Geometry geometry;
    // The starting value, which stands for windows not sized by their content. For the others the
    // holder's hint replaces it (516 by 200 while the content is still missing), or without a
    // holder the size passed in, unless that is empty.
    geometry.contentSize = options_.contentSize;
    // The shell lays a window out anew for its style: a window sized by its content is given
    // that size again (the content's latest one, which may have changed meanwhile).
    if (options_.sizing == WindowSizingMode::sizeToContents && holder_) geometry.contentSize = QSizeF(holder_->sizeHint());
    else if (options_.sizing == WindowSizingMode::sizeToContents && !contentSize.isEmpty()) geometry.contentSize = contentSize;
    geometry.minContentSize = options_.minContentSize;
    geometry.frameOrigin = options_.frameOrigin;
    // With no size, minimum or origin given, the geometry equals a default one and the shell's
    // placement is left alone.
    if (geometry != Geometry{}) {
        auto placing = shown.setGeometry(geometry);
        co_await std::move(placing);
    }
}

}  // namespace quillane
