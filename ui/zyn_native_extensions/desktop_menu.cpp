/*
 * Shows a context menu as a child widget of the window and drives it by pointer and keyboard until
 * it fades out and deletes itself. DrawnMenu::show() creates the widget, and the constructor lays
 * out the root panel, installs an application-wide event filter and grabs the keyboard. Pointer
 * events go from eventFilter() to pointerAt(), keys from keyPressEvent() to handleKey(), and both
 * work on entries_, selected_ and panels_, parallel vectors with one element per open level.
 * layoutPanels() turns the entries into rectangles in the parent window's coordinates, which
 * paintEvent() draws. hide() ends input at once and starts the fade, at whose end the close
 * callback receives its result.
 */
#include "ui/zyn_native_extensions/desktop_menu.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zyn::desktop_menu {
namespace {

// Menus keep this distance from the edges of the window that holds them.
constexpr double kInset = 10;
constexpr double kMaxWidth = 450;
constexpr double kRowPadding = 5;
constexpr double kRowMargin = 6;
// A row is this plus kRowPadding above and below, 18 + 2 * 5 = 28; measure(), the wheel step and
// painting all rely on that sum.
constexpr double kContentHeight = 18;
constexpr double kFrameInset = 6;
constexpr int kHoverMs = 100;
constexpr int kFadeMs = 200;
// Must be at least as wide as the widest shadow ring reaches: with a blur of 12 the largest ring
// extends 12 * 0.75 = 9 below the panel, so 12 leaves room.
constexpr double kShadowMargin = 12;
constexpr std::int64_t kLateReleaseMicros = 300'000;

// Rounds to a whole device pixel so that edges stay sharp: 10.3 at a ratio of 2 becomes
// round(20.6) / 2 = 10.5.
double snap(double v, double dpr) { return std::round(v * dpr) / dpr; }

// Touching edges count as inside, so a rectangle that was just moved against the bounds passes.
bool inside(const QRectF& r, const QRectF& bounds) {
    return r.left() >= bounds.left() && r.top() >= bounds.top() && r.right() <= bounds.right() && r.bottom() <= bounds.bottom();
}

// Pixel sizes of a QFont are whole numbers, so the 12.5 asked for shortcuts becomes 13. Measuring
// and painting both come through here and therefore agree on text widths.
QFont itemFont(double pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(int(std::round(pixelSize)));
    return font;
}

bool takesFocus(const MenuElement& e) { return e.kind() != MenuElement::Kind::separator; }

// An invalid border colour means that the panel is drawn without a border, as in the light theme.
struct Theme {
    QColor outer, inner, border, separator, focusedFill, unfocusedFill, text, destructive;
    int shadowAlpha, shadowBlur;
};

Theme theme(bool dark) {
    if (dark)
        return {QColor(0x21, 0x21, 0x21), QColor(0x42, 0x42, 0x42), QColor(0x61, 0x61, 0x61), QColor(0x75, 0x75, 0x75),
                QColor(0x1E, 0x88, 0xE5), QColor(0x21, 0x96, 0xF3, 77), Qt::white, destructiveTextColor(true), 128, 10};
    return {QColor(0, 0, 0, 51), Qt::white, QColor(), QColor(0xE0, 0xE0, 0xE0), QColor(0x21, 0x96, 0xF3),
            QColor(0x21, 0x96, 0xF3, 77), Qt::black, destructiveTextColor(false), 64, 12};
}

// A panel of `size` with its soft shadow rings around it (the panel at kShadowMargin,
// kShadowMargin in the picture): its outer and inner rounded boxes and the border over the rings.
// Made once per size, theme and pixel ratio, so that a menu's frame draws its chrome as one
// picture: the rings' and boxes' antialiased fills were most of a menu's first frame, and the
// raster engine spreads each fill as tall as a menu over its threads, whose waking costs more
// than the fill.
const QImage& panelPicture(QSizeF size, bool dark, qreal dpr) {
    // The key of a picture is its size, theme and pixel ratio; two menus that agree in all three
    // share one image.
    struct Entry {
        QSizeF size;
        bool dark;
        qreal dpr;
        QImage image;
    };
    // The reference returned points into this vector, so it holds only until a later call adds or
    // erases an entry; draw from it at once. Nothing locks the cache, so calls belong on the GUI
    // thread.
    static std::vector<Entry> cache;
    for (const Entry& e : cache) {
        if (e.size == size && e.dark == dark && e.dpr == dpr) return e.image;
    }
    // Drops the entry added first, not the one used least recently, which keeps at most eight
    // pictures in memory.
    if (cache.size() >= 8) cache.erase(cache.begin());
    const QSizeF outer = size + QSizeF(2 * kShadowMargin, 2 * kShadowMargin);
    QImage image((outer * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage has undefined contents, and the corners outside the rings are never painted.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved into the cache; a painter
        // must not outlive the device it draws on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const Theme t = theme(dark);
        const QRectF box(QPointF(kShadowMargin, kShadowMargin), size);
        // Rings go from the largest and faintest to the smallest, and their overlap builds up the
        // darkness towards the panel. In the dark theme the alpha runs from 128 * 2 / 60 = 4 at i
        // = 10 to 128 * 10 / 60 = 21 at i = 2. Each ring reaches i / 4 up but 3i / 4 down, which
        // sets the shadow below the panel.
        for (int i = t.shadowBlur; i > 0; i -= 2) {
            painter.setBrush(QColor(0, 0, 0, t.shadowAlpha * (t.shadowBlur - i + 2) / (t.shadowBlur * 6)));
            painter.drawRoundedRect(box.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i * 0.75), 6 + i / 2.0, 6 + i / 2.0);
        }
        // The panel's boxes over the rings, as if drawn over them in the frame.
        const double r = 1.0 / dpr;
        painter.setBrush(t.outer);
        painter.drawRoundedRect(box, 6 + r, 6 + r);
        // One device pixel of the outer box stays visible around the inner one, whatever the pixel
        // ratio.
        const QRectF innerBox = box.adjusted(r, r, -r, -r);
        painter.setBrush(t.inner);
        if (t.border.isValid()) painter.setPen(QPen(t.border, 1));
        // A pen of width 1 is centred on its path, so the box shrinks by half a unit to keep the
        // border within innerBox.
        painter.drawRoundedRect(t.border.isValid() ? innerBox.adjusted(0.5, 0.5, -0.5, -0.5) : innerBox, 6, 6);
    }
    cache.push_back({size, dark, dpr, std::move(image)});
    return cache.back().image;
}

}  // namespace

// The offset is the panel's top left corner for Edge::left and its top right corner otherwise: a
// width of 200 at x = 500 spans 500 to 700 or 300 to 500.
QRectF placed(QSizeF size, const Position& p) {
    const double left = p.edge == Edge::left ? p.offset.x() : p.offset.x() - size.width();
    return QRectF(QPointF(left, p.offset.y()), size);
}

// The top is corrected last, so a rectangle taller than the bounds ends up aligned with their top.
QRectF movedVertically(QRectF r, const QRectF& b) {
    if (r.bottom() > b.bottom()) r.moveBottom(b.bottom());
    if (r.top() < b.top()) r.moveTop(b.top());
    return r;
}

// At most one side is corrected, and the left one wins when the rectangle is wider than the
// bounds.
QRectF movedHorizontally(QRectF r, const QRectF& b) {
    if (r.left() < b.left()) r.moveLeft(b.left());
    else if (r.right() > b.right()) r.moveRight(b.right());
    return r;
}

// Chooses a side only; the position comes back as it was given, and finalRect() does the moving.
// Vertical overflow never counts against a side, since both candidates are shifted vertically
// first. With bounds from 10 to 790, a width of 200 and the pointer at x = 700, opening rightwards
// would end at 900, so a secondary spanning 500 to 700 is taken.
Position resolve(QSizeF size, const QRectF& bounds, const Position& primary, const std::optional<Position>& secondary) {
    const QRectF a = movedVertically(placed(size, primary), bounds);
    if (inside(a, bounds) || !secondary) return primary;
    const QRectF b = movedVertically(placed(size, *secondary), bounds);
    if (inside(b, bounds)) return *secondary;
    // Neither side fits, so the one that needs the smaller horizontal shift wins; squaring drops
    // the sign, and a tie keeps the primary.
    const double da = movedHorizontally(a, bounds).center().x() - a.center().x();
    const double db = movedHorizontally(b, bounds).center().x() - b.center().x();
    return da * da > db * db ? *secondary : primary;
}

QRectF finalRect(QSizeF size, const QRectF& bounds, const Position& resolved, double dpr) {
    QRectF r = placed(size, resolved);
    if (r.left() < bounds.left()) r.moveLeft(bounds.left());
    else if (r.right() > bounds.right()) r.moveRight(bounds.right());
    if (r.top() < bounds.top()) r.moveTop(bounds.top());
    else if (r.bottom() > bounds.bottom()) r.moveBottom(bounds.bottom());
    // Snapping comes after the clamping, so that the corner lies on a device pixel even when the
    // offset came from a fractional pointer position.
    r.moveTopLeft(QPointF(snap(r.left(), dpr), snap(r.top(), dpr)));
    return r;
}

// Insets the window's area and snaps both corners: 800 by 600 at a ratio of 1 gives 10, 10 to 790,
// 590.
QRectF boundsOf(const QRectF& area, double dpr) {
    const QRectF b = area.adjusted(kInset, kInset, -kInset, -kInset);
    return QRectF(QPointF(snap(b.left(), dpr), snap(b.top(), dpr)), QPointF(snap(b.right(), dpr), snap(b.bottom(), dpr)));
}

// The triangle joins a, the last pointer position on the submenu's item, to the two ends of the
// submenu's nearer side. While the pointer is in it, it is taken to be on its way to the submenu.
bool insideSafeTriangle(QPointF p, QPointF a, const QRectF& submenu) {
    double x;
    // The nearer side is the left one for a submenu to the right of a and the right one for a
    // submenu to its left. When a lies strictly between the two sides there is no nearer one and
    // the answer is false.
    if (submenu.left() >= a.x()) x = submenu.left();
    else if (submenu.right() <= a.x()) x = submenu.right();
    else return false;
    const QPointF b(x, submenu.top()), c(x, submenu.bottom());
    const double d = (b.y() - c.y()) * (a.x() - c.x()) + (c.x() - b.x()) * (a.y() - c.y());
    // Zero means a flat triangle: a lies on the side's own line or the submenu has no height. The
    // divisions below need this check.
    if (d == 0) return false;
    // Barycentric weights, the point being inside when none of the three is negative. For a =
    // (100, 50), a side at x = 200 from 40 to 240 and p = (150, 80), d is 20000 and the weights
    // are 0.5, 0.325 and 0.175.
    const double wa = ((b.y() - c.y()) * (p.x() - c.x()) + (c.x() - b.x()) * (p.y() - c.y())) / d;
    const double wb = ((c.y() - a.y()) * (p.x() - c.x()) + (a.x() - c.x()) * (p.y() - c.y())) / d;
    return wa >= 0 && wb >= 0 && 1 - wa - wb >= 0;
}

QColor destructiveTextColor(bool dark) { return dark ? QColor(0xFF, 0x45, 0x00) : QColor(0xF4, 0x43, 0x36); }

// The order of the parts is fixed: control and shift with the trigger K give "Meta+Shift+K".
// measure() reserves the width of this same text, so a change here shows in the layout too.
QString activatorText(const MenuActivator& a) {
    QStringList parts;
    if (a.control) parts << QStringLiteral("Meta");
    if (a.meta) parts << QStringLiteral("Ctrl");
    if (a.alt) parts << QStringLiteral("Alt");
    if (a.shift) parts << QStringLiteral("Shift");
    parts << a.trigger;
    return parts.join(QLatin1Char('+'));
}

namespace {

// The window system's time of the latest pointer press, recorded from the first call on.
class PressTimes final : public QObject {
public:
    // Empty until a press has been seen; show() copies it, and the late release check then falls
    // back to the clock.
    std::optional<quint64> last;

protected:
    // The second press of a double click arrives as MouseButtonDblClick, so both types are
    // recorded. Returning false lets the event go on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            last = static_cast<QMouseEvent*>(event)->timestamp();
        return false;
    }
};

// The application object owns the filter, and the QPointer turns null when that is destroyed, so a
// later application gets a new filter. Without an application the result is null.
PressTimes* pressTimes() {
    static QPointer<PressTimes> times;
    if (!times && qApp) {
        times = new PressTimes;
        times->setParent(qApp);
        qApp->installEventFilter(times);
    }
    return times;
}

}  // namespace

// Call this before the first menu can open: a press made before the filter exists is not recorded,
// and show() itself runs only after the press that opens the menu.
void recordPointerPresses() { pressTimes(); }

// The returned menu belongs to the top-level window and deletes itself after its fade, so a caller
// that keeps the pointer should guard it. With pointerUp null the menu looks for the opening
// button's release in eventFilter(); otherwise the notifier reports that release.
DrawnMenu* DrawnMenu::show(QWidget* window, std::shared_ptr<const Menu> menu, QPointF globalPosition, OnClose onClose,
                           SimpleNotifier* pointerUp, Look look) {
    QWidget* top = window->window();
    auto* drawn = new DrawnMenu(top, std::move(menu), top->mapFromGlobal(globalPosition), std::move(onClose), std::move(look));
    if (!pointerUp) {
        // The buttons held right now are taken to be the ones that opened the menu; eventFilter()
        // treats their release specially.
        drawn->openingButtons_ = QGuiApplication::mouseButtons();
        drawn->shownAtMicros_ = kit::currentClock().nowMicros();
        if (PressTimes* times = pressTimes()) drawn->openingPressMs_ = times->last;
    } else {
        drawn->pointerUp_ = pointerUp;
        // The guard makes the listener do nothing once the menu has been deleted.
        QPointer<DrawnMenu> guard(drawn);
        drawn->pointerUpListener_ = pointerUp->addListener([guard] {
            if (guard) guard->lateRelease();
        });
    }
    return drawn;
}

DrawnMenu::DrawnMenu(QWidget* window, std::shared_ptr<const Menu> menu, QPointF local, OnClose onClose, Look look)
    : QWidget(window), root_(std::move(menu)), onClose_(std::move(onClose)), look_(std::move(look)) {
    setObjectName(QStringLiteral("drawnContextMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setGeometry(QRect());
    // Must be read before setFocus() below, or the menu would remember itself as the widget to
    // give focus back to.
    previousFocus_ = QApplication::focusWidget();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Position left{local, Edge::left}, right{local, Edge::right};
    // Both choices are anchored at the pointer: in a left-to-right layout the menu opens to its
    // right and falls back to its left, in a right-to-left layout the reverse. The entry points
    // into root_, whose shared ownership keeps the whole menu tree alive.
    entries_.push_back({root_.get(), rtl ? right : left, rtl ? left : right, std::nullopt});
    // -1 stands for no highlighted item on that level.
    selected_.push_back(-1);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(kHoverMs);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        // The target is copied and cleared first, so that the next move of the pointer over an
        // item starts a new hover.
        const int level = hoverLevel_, index = hoverIndex_;
        hoverLevel_ = hoverIndex_ = -1;
        // Menus may have closed since the timer started, so the level is checked before it is used
        // as an index.
        if (level < 0 || level >= levels() || fading_) return;
        const auto& element = *entries_[level].menu->children()[index];
        if (element.kind() != MenuElement::Kind::menu || selected_[level] != index) return;
        // Opened by hovering, a submenu appears without taking the focus from its parent.
        pushMenu(level, index, false);
        // The pointer rests on the item that opened it: the safe triangle starts here.
        if (openSubmenuItemAt(lastPointer_) == level) {
            remembered_ = Remembered{lastPointer_, level};
            safeCleanup_.start();
        }
    });
    // Resting 500 ms after the last position over an open submenu's item: hover is taken again
    // at the pointer's real position.
    safeCleanup_.setSingleShot(true);
    safeCleanup_.setInterval(500);
    connect(&safeCleanup_, &QTimer::timeout, this, [this] {
        // With the remembered corner gone, pointerAt() uses the real position, so a pointer
        // resting on a sibling row inside the triangle selects that row after all.
        if (!remembered_ || fading_) return;
        remembered_.reset();
        pointerAt(lastPointer_);
    });
    fadeTicker_.setInterval(16);
    connect(&fadeTicker_, &QTimer::timeout, this, [this] {
        const qint64 elapsed = fadeClock_.elapsed();
        // Runs from 0 to 1 by the clock rather than by ticks, so late ticks do not lengthen the
        // fade: after 100 ms it is 0.5.
        fade_ = elapsed >= kFadeMs ? 1.0 : double(elapsed) / kFadeMs;
        update();
        if (fade_ < 1.0) return;
        fadeTicker_.stop();
        // The callback is taken out of the member before it is called, so the destructor finds
        // nothing left and the result is delivered once.
        auto close = std::move(onClose_);
        onClose_ = nullptr;
        if (close) close(MenuResult{});
        deleteLater();
    });
    layoutPanels();
    // The widget covers little more than its panels, so presses and moves elsewhere in the window
    // can be noticed only through a filter on the application.
    qApp->installEventFilter(this);
    // Qualified because the static show() of this class hides the inherited one.
    QWidget::show();
    raise();
    setFocus(Qt::PopupFocusReason);
    // Every key is the menu's while it is open, wherever the focus goes meanwhile (a view that
    // takes it back as the press that opened the menu settles), as a popup's keyboard grab does.
    grabKeyboard();
}

DrawnMenu::~DrawnMenu() {
    qApp->removeEventFilter(this);
    releaseKeyboard();
    releasePointerUp();
    // Gone without its fade (its window closed): the result still arrives, once.
    if (onClose_) {
        auto close = std::move(onClose_);
        onClose_ = nullptr;
        close(MenuResult{});
    }
}

// Both members are cleared, so a second call does nothing and the menu no longer touches the
// notifier afterwards.
void DrawnMenu::releasePointerUp() {
    if (pointerUp_ && pointerUpListener_) pointerUp_->removeListener(*pointerUpListener_);
    pointerUp_ = nullptr;
    pointerUpListener_.reset();
}

int DrawnMenu::selected(int level) const { return selected_.at(level); }

// In the parent window's coordinates, not this widget's, and rounded outwards to whole units. A
// level that is not open throws from at().
QRect DrawnMenu::itemRect(int level, int index) const {
    const auto& p = panels_.at(level);
    return p.rowRect(std::size_t(index)).toAlignedRect();
}

const Menu& DrawnMenu::menuAt(int level) const { return *entries_.at(level).menu; }

// Gives an unplaced panel at 0, 0 in its full height; layoutPanels() limits and moves it. Widths
// are gathered over all children first, because each row is as wide as the panel allows.
MenuPanel DrawnMenu::measure(const Menu& menu) const {
    const QFontMetricsF title(itemFont(14)), shortcut(itemFont(12.5));
    MenuPanel panel;
    double widest = 0;
    for (const auto& child : menu.children()) {
        // One child with a drawable image indents the titles of the whole panel, which keeps them
        // aligned. Without look_.paintImage only images of the icon kind count, as those are the
        // ones paintEvent() can draw itself.
        if (child->image() && (look_.paintImage || child->image()->kind == MenuImage::Kind::icon)) panel.hasIcons = true;
        if (child->kind() == MenuElement::Kind::menu) panel.trailingWidth = std::max(panel.trailingWidth, 6.0 + 18.0);
        if (child->kind() == MenuElement::Kind::action) {
            const auto& activator = static_cast<const MenuAction&>(*child).activator();
            if (activator) panel.trailingWidth = std::max(panel.trailingWidth, 6.0 + shortcut.horizontalAdvance(activatorText(*activator)) + 6.0);
        }
        if (child->title()) widest = std::max(widest, title.horizontalAdvance(*child->title()));
    }
    const double r = 1.0 / devicePixelRatioF();
    const double lead = panel.hasIcons ? 20.0 : 0.0;
    // Mirrors what paintEvent() takes away again, so an uncapped title is not elided. At a ratio
    // of 2, with no icons, a title of 100 and a submenu's 24 at the end, this is 1 + 12 + 10 + 0 +
    // 2 + 100 + 2 + 24 = 151; at kMaxWidth the title gives way.
    const double width = std::min(kMaxWidth, 2 * r + 2 * kRowMargin + 2 * kRowPadding + lead + 2 + std::ceil(widest) + 2 +
                                                 std::ceil(panel.trailingWidth));
    double y = r + kFrameInset;
    const double rowHeight = kContentHeight + 2 * kRowPadding;
    for (const auto& child : menu.children()) {
        if (child->kind() == MenuElement::Kind::separator) {
            // A separator takes 12 in height: 5 above, a line of 1 and 6 below.
            panel.rows.emplace_back(r + 10, y + 5, width - 2 * r - 20, 1);
            y += 12;
        } else {
            panel.rows.emplace_back(r + kRowMargin, y, width - 2 * r - 2 * kRowMargin, rowHeight);
            y += rowHeight;
        }
    }
    // At a ratio of 1, three rows and one separator give 1 + 6 + 3 * 28 + 12 + 6 + 1 = 110.
    panel.contentHeight = y + kFrameInset + r;
    panel.rect = QRectF(0, 0, width, panel.contentHeight);
    return panel;
}

// Rebuilds the panels of all open levels from entries_. It has to run after an entry is added,
// since other methods index panels_ by level.
void DrawnMenu::layoutPanels() {
    const double dpr = devicePixelRatioF();
    const QRectF bounds = boundsOf(QRectF(parentWidget()->rect()), dpr);
    // Menus that stay keep how far they were scrolled.
    std::vector<double> scrolled;
    // Read before the panels are cleared; each new panel finds its old value by its level.
    for (const auto& panel : panels_) scrolled.push_back(panel.scroll);
    panels_.clear();
    for (auto& entry : entries_) {
        MenuPanel panel = measure(*entry.menu);
        // Never taller than the bounds: the rest scrolls.
        QSizeF size = panel.rect.size().boundedTo(bounds.size());
        // The side is chosen once per entry and then kept, so an open menu does not jump to its
        // other side when the panels are laid out again.
        if (!entry.resolved) entry.resolved = resolve(size, bounds, entry.primary, entry.secondary);
        panel.rect = finalRect(size, bounds, *entry.resolved, dpr);
        // panels_.size() is the level of the panel about to be added. The old value is clamped
        // because the panel may now have less to scroll.
        if (panels_.size() < scrolled.size()) panel.scroll = std::clamp(scrolled[panels_.size()], 0.0, panel.maxScroll());
        panels_.push_back(std::move(panel));
        // Where each submenu would open, as it would be placed from its item now.
        MenuPanel& placedPanel = panels_.back();
        const int level = int(panels_.size()) - 1;
        const auto& children = entry.menu->children();
        // One flag per child, so that the flags share the children's indices; they stay false for
        // anything but a submenu.
        placedPanel.opensLeft.assign(children.size(), false);
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i]->kind() != MenuElement::Kind::menu) continue;
            const QSizeF sub = measure(static_cast<const Menu&>(*children[i])).rect.size().boundedTo(bounds.size());
            const QRectF item = placedPanel.rowRect(i);
            const Position right{item.topRight(), Edge::left}, left{item.topLeft(), Edge::right};
            // Reads the rectangles of this level and the one above, which is why the panel had to
            // be added to panels_ first.
            const bool rtl = rightToLeft(level);
            // Edge::right means that the submenu's right edge is fixed to the item's left end, so
            // it opens to the left. paintEvent() turns the chevron accordingly.
            placedPanel.opensLeft[i] = resolve(sub, bounds, rtl ? left : right, rtl ? right : left).edge == Edge::right;
        }
    }
    fitGeometry();
    update();
}

// The index must name a submenu, since the element is cast without a check. focusFirst is true
// when the keyboard opens it, and then the first selectable item is highlighted.
void DrawnMenu::pushMenu(int parentLevel, int index, bool focusFirst) {
    const auto* submenu = static_cast<const Menu*>(entries_[parentLevel].menu->children()[index].get());
    // The submenu is open already: it keeps its panel and scroll position, and a key press merely
    // moves the focus into it.
    if (parentLevel + 1 < levels() && entries_[parentLevel + 1].menu == submenu) {
        if (focusFirst) {
            focusedLevel_ = parentLevel + 1;
            const auto items = selectable(focusedLevel_);
            if (!items.empty()) selected_[focusedLevel_] = items.front();
            update();
        }
        return;
    }
    // Another submenu of the same parent, with everything below it, goes before the new one takes
    // its level.
    popUntil(parentLevel);
    const QRectF item = panels_[parentLevel].rowRect(std::size_t(index));
    const Position right{item.topRight(), Edge::left}, left{item.topLeft(), Edge::right};
    const bool rtl = rightToLeft(parentLevel);
    // The submenu goes on in the direction its parent opened in, with the other side of the item
    // as the fallback.
    entries_.push_back({submenu, rtl ? left : right, rtl ? right : left, std::nullopt});
    selected_.push_back(-1);
    layoutPanels();
    if (focusFirst) {
        focusedLevel_ = levels() - 1;
        const auto items = selectable(focusedLevel_);
        // A submenu of separators alone gets the focus with nothing highlighted.
        if (!items.empty()) selected_[focusedLevel_] = items.front();
    }
    update();
}

// Keeps levels 0 to the given one. The three vectors are cut together so that they stay parallel,
// and a focus that was deeper falls back to the last level kept.
void DrawnMenu::popUntil(int level) {
    if (level >= levels() - 1) return;
    entries_.resize(level + 1);
    selected_.resize(level + 1);
    panels_.resize(level + 1);
    if (focusedLevel_ > level) focusedLevel_ = level;
    fitGeometry();
    update();
}

void DrawnMenu::fitGeometry() {
    // The layer covers its menus and their shadows only, so that a frame repaints no more of the
    // window than they take.
    QRectF covered;
    for (const auto& panel : panels_) covered |= panel.rect.adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin);
    // Shadows are cut off at the window's edge. The panels keep window coordinates, so moving this
    // widget makes paintEvent() shift its painter by the same amount.
    const QRect r = covered.toAlignedRect() & parentWidget()->rect();
    if (r != geometry()) setGeometry(r);
}

// The root follows the layout direction; a submenu counts as right to left when it stands further
// left than its parent. A chain of submenus that had to turn at the window's edge thus keeps going
// the new way.
bool DrawnMenu::rightToLeft(int level) const {
    if (level == 0) return layoutDirection() == Qt::RightToLeft;
    return panels_[level].rect.left() < panels_[level - 1].rect.left();
}

int DrawnMenu::panelAt(QPointF local) const {
    // The deepest level is tried first, because a submenu may overlap its parents and is drawn
    // over them.
    for (int i = levels() - 1; i >= 0; --i)
        if (panels_[i].rect.contains(local)) return i;
    return -1;
}

// Indices of the children that can be highlighted, in ascending order; empty when the menu has
// none.
std::vector<int> DrawnMenu::selectable(int level) const {
    std::vector<int> out;
    const auto& children = entries_[level].menu->children();
    for (int i = 0; i < int(children.size()); ++i)
        if (takesFocus(*children[i])) out.push_back(i);
    return out;
}

void DrawnMenu::select(int level, int index) {
    focusedLevel_ = level;
    // When the same item is chosen again, the deeper menus are left as they are.
    if (selected_[level] != index) {
        selected_[level] = index;
        // A submenu item keeps its own submenu open; anything else closes the deeper menus.
        const bool ownSubmenuOpen = level + 1 < levels() &&
                                    entries_[level + 1].menu == entries_[level].menu->children()[index].get();
        if (!ownSubmenuOpen) popUntil(level);
    }
    update();
}

// Gives a level the focus with nothing highlighted and closes what was open below it.
void DrawnMenu::focusMenu(int level) {
    focusedLevel_ = level;
    selected_[level] = -1;
    popUntil(level);
    update();
}

// Returns the level whose item under the point owns the next open submenu, or -1. It is the level
// that is returned, not the item's index.
int DrawnMenu::openSubmenuItemAt(QPointF local) const {
    const int at = panelAt(local);
    if (at < 0 || at + 1 >= levels()) return -1;
    const auto& children = entries_[at].menu->children();
    for (int i = 0; i < int(children.size()); ++i)
        if (children[i].get() == entries_[at + 1].menu && panels_[at].rowRect(std::size_t(i)).contains(local)) return at;
    return -1;
}

// Updates highlight, focus and hover for a pointer position in the window's coordinates. Inside
// the safe triangle the pointer is treated as if it still stood at the remembered corner, so
// crossing sibling rows on the way to a submenu neither highlights them nor closes it.
void DrawnMenu::pointerAt(QPointF real) {
    lastPointer_ = real;
    QPointF local = real;
    // The submenu may have closed in the meantime; the next line would then index past the end of
    // panels_.
    if (remembered_ && remembered_->level + 1 >= levels()) remembered_.reset();
    if (remembered_ && insideSafeTriangle(real, remembered_->at, panels_[remembered_->level + 1].rect)) local = remembered_->at;
    // Over an item whose submenu is open: the triangle's corner moves here.
    if (const int at = openSubmenuItemAt(real); at >= 0) {
        remembered_ = Remembered{real, at};
        safeCleanup_.start();
    }
    // The pointer has left the triangle, or the rows have moved from under the corner, so the
    // corner no longer serves.
    if (openSubmenuItemAt(local) < 0) remembered_.reset();
    const int level = panelAt(local);
    if (level < 0) {
        // Outside every menu: the focused menu keeps focus with nothing highlighted.
        if (selected_[focusedLevel_] >= 0 || focusedLevel_ + 1 < levels()) focusMenu(focusedLevel_);
        hoverTimer_.stop();
        hoverLevel_ = hoverIndex_ = -1;
        return;
    }
    const auto& panel = panels_[level];
    const auto& children = entries_[level].menu->children();
    int index = -1;
    for (int i = 0; i < int(children.size()); ++i)
        if (takesFocus(*children[i]) && panel.rowRect(std::size_t(i)).contains(local)) index = i;
    // On a separator or the panel's padding the level takes the focus but loses its highlight, and
    // its submenu closes.
    if (index < 0) {
        hoverTimer_.stop();
        hoverLevel_ = hoverIndex_ = -1;
        if (selected_[level] >= 0 || focusedLevel_ != level) focusMenu(level);
        return;
    }
    // A different item starts a full new wait; moves within the same item let the running timer go
    // on.
    if (hoverLevel_ != level || hoverIndex_ != index) {
        hoverTimer_.stop();
        hoverLevel_ = level;
        hoverIndex_ = index;
    }
    // Has to come before the timer fires, which opens a submenu only if its item is still the
    // selected one.
    if (focusedLevel_ != level || selected_[level] != index) select(level, index);
    if (!hoverTimer_.isActive()) hoverTimer_.start();
}

// Runs an action and closes the menu; a submenu or separator is ignored. The action does not run
// inside this call.
void DrawnMenu::activate(int level, int index) {
    const auto& element = *entries_[level].menu->children()[index];
    if (element.kind() != MenuElement::Kind::action) return;
    // Focus goes back first; the action runs once the menu has let go, on the next pass.
    if (previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
    const auto* action = static_cast<const MenuAction*>(&element);
    // The copy of root_ keeps the action alive should the menu be deleted before the event loop
    // gets here.
    QTimer::singleShot(0, qApp, [root = root_, action] {
        // Nothing may escape into the event loop.
        try {
            action->run();
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    });
    hide();
}

// Shared by the pointerUp listener and eventFilter(): the highlighted item of the focused level is
// run, and with none the menu just closes.
void DrawnMenu::lateRelease() {
    if (fading_) return;
    const int index = selected_[focusedLevel_];
    if (index >= 0) activate(focusedLevel_, index);
    else hide();
}

// Starts the fade and returns at once; the widget stays visible until the fade ticker deletes it.
// Further calls do nothing, so the fade is not restarted.
void DrawnMenu::hide() {
    if (fading_) return;
    fading_ = true;
    hoverTimer_.stop();
    qApp->removeEventFilter(this);
    releaseKeyboard();
    // During the fade, clicks pass through to the content under the menu.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Focus is handed back only if the menu still has it; a widget that took it meanwhile keeps
    // it.
    if (hasFocus() && previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
    else if (hasFocus()) clearFocus();
    fadeClock_.start();
    fadeTicker_.start();
}

bool DrawnMenu::event(QEvent* event) {
    // While open, no shortcut of the window takes a key.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

// Sees the application's pointer events before their receivers do. Returning true keeps an event
// from the content, false lets it pass.
bool DrawnMenu::eventFilter(QObject* watched, QEvent* event) {
    if (fading_) return false;
    const auto type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::Wheel)
        return false;
    // The same mouse event also passes through a QWindow, which is no QWidget and is skipped here.
    // Widgets of other top-level windows are left alone too.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window()) return false;
    if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF at = parentWidget()->mapFromGlobal(wheel->globalPosition());
        const int level = panelAt(at);
        if (level < 0) return false;
        // A notch scrolls three rows; a touchpad's pixels scroll as they come.
        const double delta = wheel->pixelDelta().y() != 0 ? -wheel->pixelDelta().y()
                                                          : -wheel->angleDelta().y() / 120.0 * 3 * (kContentHeight + 2 * kRowPadding);
        scrollBy(level, delta);
        // The rows have moved under a resting pointer, so the highlight is worked out again.
        pointerAt(at);
        return true;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF local = parentWidget()->mapFromGlobal(mouse->globalPosition());
    const int level = panelAt(local);
    if (type == QEvent::MouseMove) {
        // Moves outside the menus also update the highlight but still reach the content.
        pointerAt(local);
        return level >= 0;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (level < 0) {
            // Outside the menus: the menu goes and the press still reaches the content.
            hide();
            return false;
        }
        // Remembered so that the matching release may run an item.
        pressedInside_ = true;
        return true;
    }
    // The opening button let go: a late release runs what it points at (a quick click keeps the menu).
    // The release belongs to the press that opened the menu: the content under it never sees it
    // (a row would take it for a click, and the keyboard with it).
    if (openingButtons_ & mouse->button()) {
        openingButtons_ = Qt::NoButton;
        if (!pressedInside_) {
            // Held that long by the window system's times of the press and the release, when the
            // press was seen (a quick click handled late, the application busy, is still a
            // click); else by the time since the menu showed.
            const bool late = openingPressMs_ && mouse->timestamp() >= *openingPressMs_
                                  ? std::int64_t(mouse->timestamp() - *openingPressMs_) * 1000 >= kLateReleaseMicros
                                  : kit::currentClock().nowMicros() - shownAtMicros_ >= kLateReleaseMicros;
            if (late) {
                pointerAt(local);
                lateRelease();
            }
            return true;
        }
    }
    // A release: over an item after a press on the menus, that item runs.
    if (!pressedInside_) return level >= 0;
    pressedInside_ = false;
    if (level >= 0 && mouse->button() == Qt::LeftButton) {
        pointerAt(local);
        const int index = selected_[level];
        // pointerAt() may have put the focus on another level, because of the safe triangle; then
        // nothing is run.
        if (index >= 0 && focusedLevel_ == level) {
            const auto& element = *entries_[level].menu->children()[index];
            if (element.kind() == MenuElement::Kind::menu) pushMenu(level, index, false);
            else activate(level, index);
        }
    }
    return true;
}

void DrawnMenu::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (fading_) return;
    handleKey(event->key());
    // Scrolling follows the keyboard only; handleKey() may have closed the menu, and then there is
    // nothing to reveal.
    if (!fading_) revealSelected(focusedLevel_);
}

void DrawnMenu::scrollBy(int level, double delta) {
    auto& panel = panels_[level];
    // The offset is snapped so that rows stay on device pixels, then held between 0 and the
    // panel's maximum.
    const double to = std::clamp(snap(panel.scroll + delta, devicePixelRatioF()), 0.0, panel.maxScroll());
    // At either end nothing moves, so an open submenu is not closed by further scrolling.
    if (to == panel.scroll) return;
    panel.scroll = to;
    // Deeper menus stood beside rows that have moved.
    popUntil(level);
    update();
}

void DrawnMenu::revealSelected(int level) {
    const int index = selected_[level];
    if (index < 0) return;
    const auto& panel = panels_[level];
    // The first and the last item take the menu to its ends, its padding in view too.
    const auto items = selectable(level);
    // Adding the negative of the offset brings it to 0; the next line reaches the maximum in the
    // same way.
    if (index == items.front()) return scrollBy(level, -panel.scroll);
    if (index == items.back()) return scrollBy(level, panel.maxScroll() - panel.scroll);
    const QRectF row = panel.rowRect(std::size_t(index));
    const double top = panel.rect.top() + kFrameInset, bottom = panel.rect.bottom() - kFrameInset;
    // Scrolls by just as much as is hidden: a row whose top is 4 above the visible area gives -4.
    if (row.top() < top) scrollBy(level, row.top() - top);
    else if (row.bottom() > bottom) scrollBy(level, row.bottom() - bottom);
}

// Handles one key for the focused level. The order of the checks matters: first the case without a
// highlight, then movement, opening a submenu, going back, and finally Escape and Enter.
void DrawnMenu::handleKey(int key) {
    const int level = focusedLevel_;
    const int index = selected_[level];
    const auto items = selectable(level);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (index < 0) {
        if (items.empty()) {
            if (key == Qt::Key_Escape) hide();
            return;
        }
        // With nothing highlighted, Left and Right only choose the first item; they neither open
        // nor close a submenu.
        if (key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) return select(level, items.front());
        if (key == Qt::Key_Up) return select(level, items.back());
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        auto it = std::find(items.begin(), items.end(), index);
        if (it == items.end()) return;
        // Stops at the first and last item without wrapping round; separators are skipped because
        // items does not hold them.
        if (key == Qt::Key_Down && it + 1 != items.end()) select(level, *(it + 1));
        if (key == Qt::Key_Up && it != items.begin()) select(level, *(it - 1));
        return;
    }
    const bool ambientRtl = layoutDirection() == Qt::RightToLeft;
    // The key that opens a submenu follows the layout direction, even where the submenu opens on
    // the other side.
    const int trailing = ambientRtl ? Qt::Key_Left : Qt::Key_Right;
    const bool onSubmenu = index >= 0 && entries_[level].menu->children()[index]->kind() == MenuElement::Kind::menu;
    if (onSubmenu && (key == trailing || enter)) return pushMenu(level, index, true);
    // On a submenu's item the closing key is the opposite of the opening one, so the two cannot
    // collide. Elsewhere it points back to the parent: in a submenu that opened to the left, Right
    // closes it.
    const bool rtl = onSubmenu ? ambientRtl : rightToLeft(level);
    const int leading = rtl ? Qt::Key_Right : Qt::Key_Left;
    if (key == leading && level > 0) {
        // A closed submenu leaves focus on the item that opened it.
        popUntil(level - 1);
        focusedLevel_ = level - 1;
        update();
        return;
    }
    // Escape closes the whole menu, not just the focused level.
    if (key == Qt::Key_Escape) return hide();
    if (index >= 0 && enter) activate(level, index);
}

// An ignored key event would go on to the parent widget; accepting it keeps the release from the
// window.
void DrawnMenu::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

// Paints from the root to the deepest level, so submenus lie over their parents. Sizes here must
// match those in measure(), which reserved the space.
void DrawnMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Panels stand in the window's coordinates.
    painter.translate(-pos());
    painter.setOpacity(1.0 - fade_);
    const Theme t = theme(look_.dark);
    const double r = 1.0 / devicePixelRatioF();
    const QFont titleFont = itemFont(14), shortcutFont = itemFont(12.5);
    for (int level = 0; level < levels(); ++level) {
        const auto& panel = panels_[level];
        const QRectF box = panel.rect;
        // The panel over its shadow: soft rings fading outwards.
        painter.drawImage(box.topLeft() - QPointF(kShadowMargin, kShadowMargin), panelPicture(box.size(), look_.dark, devicePixelRatioF()));
        const QRectF innerBox = box.adjusted(r, r, -r, -r);
        painter.setPen(Qt::NoPen);
        // The matching restore() ends the clip before the thumb is drawn.
        painter.save();
        // Rows scroll under the panel's rounded edge; unscrolled they stand inside it.
        if (panel.maxScroll() > 0) {
            QPainterPath clip;
            clip.addRoundedRect(innerBox, 6, 6);
            painter.setClipPath(clip);
        }
        const auto& children = entries_[level].menu->children();
        const bool focused = level == focusedLevel_;
        for (int i = 0; i < int(children.size()); ++i) {
            const auto& child = *children[i];
            const QRectF row = panel.rowRect(std::size_t(i));
            // Rows scrolled entirely out of view cost no drawing.
            if (!row.intersects(innerBox)) continue;
            if (child.kind() == MenuElement::Kind::separator) {
                painter.fillRect(QRectF(row.left(), row.top(), row.width(), 1), t.separator);
                continue;
            }
            const bool isSelected = selected_[level] == i;
            const bool destructive = child.kind() == MenuElement::Kind::action &&
                                     static_cast<const MenuAction&>(child).attributes().destructive;
            QColor text = t.text;
            // White takes precedence over the destructive colour, which would be hard to read on
            // the focused fill.
            if (isSelected && focused) text = Qt::white;
            else if (destructive) text = t.destructive;
            if (isSelected) {
                // The item whose submenu has the focus stays marked, in the paler fill.
                painter.setBrush(focused ? t.focusedFill : t.unfocusedFill);
                painter.drawRoundedRect(row, 4, 4);
            }
            QRectF content = row.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
            painter.setPen(text);
            if (panel.hasIcons) {
                if (child.image() && look_.paintImage) {
                    painter.save();
                    // The image is a square of 16 centred in the row's 18, so it starts 1 below
                    // the top of the content. The caller's function may change the painter, hence
                    // the save and restore around it.
                    look_.paintImage(painter, QRectF(content.left(), content.top() + (content.height() - 16) / 2, 16, 16), *child.image(), text);
                    painter.restore();
                } else if (child.image() && child.image()->kind == MenuImage::Kind::icon) {
                    QFont iconFont = titleFont;
                    iconFont.setPixelSize(16);
                    painter.setFont(iconFont);
                    painter.drawText(QRectF(content.left(), content.top(), 16, content.height()), Qt::AlignCenter,
                                     QString::fromUcs4(&child.image()->codePoint, 1));
                }
                // Applied to rows without an image too, matching the lead of 20 in measure().
                content.setLeft(content.left() + 20);
            }
            const QRectF trailing(content.right() - panel.trailingWidth, content.top(), panel.trailingWidth, content.height());
            painter.setFont(titleFont);
            const QRectF titleBox = content.adjusted(2, 0, -panel.trailingWidth - 2, 0);
            const QString title = child.title().value_or(QString());
            painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                             QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, titleBox.width()));
            if (child.kind() == MenuElement::Kind::menu) {
                // The chevron of a submenu, 18 square at the end, pointing where the submenu opens.
                const QRectF c(trailing.right() - 18, trailing.top() + (trailing.height() - 18) / 2, 18, 18);
                const bool towardsLeft = std::size_t(i) < panel.opensLeft.size() && panel.opensLeft[std::size_t(i)];
                const double arms = towardsLeft ? c.right() - 7 : c.left() + 7, tip = towardsLeft ? c.right() - 11 : c.left() + 11;
                QPainterPath chevron;
                chevron.moveTo(arms, c.top() + 5);
                chevron.lineTo(tip, c.center().y());
                chevron.lineTo(arms, c.bottom() - 5);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(text, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPath(chevron);
            } else if (const auto& activator = static_cast<const MenuAction&>(child).activator()) {
                // The shortcut takes the row's text colour at half its opacity, so it also follows
                // the highlight.
                QColor faint = text;
                faint.setAlphaF(faint.alphaF() * 0.5);
                painter.setPen(faint);
                painter.setFont(shortcutFont);
                painter.drawText(trailing.adjusted(0, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight, activatorText(*activator));
            }
            painter.setPen(Qt::NoPen);
        }
        painter.restore();
        if (panel.maxScroll() > 0) {
            // Where the visible rows stand in a menu that scrolls: a thin thumb along the trailing edge.
            const double track = innerBox.height() - 2 * kFrameInset;
            // The thumb takes the visible share of the track but never less than 24: with 400 of
            // 800 visible and a track of 386 it is 193 long.
            const double thumb = std::max(24.0, track * panel.rect.height() / panel.contentHeight);
            // The free part of the track is split by the scrolled share, so at full scroll the
            // thumb ends exactly at the end of the track.
            const double top = innerBox.top() + kFrameInset + (track - thumb) * panel.scroll / panel.maxScroll();
            QColor c = t.text;
            c.setAlphaF(0.3);
            painter.setBrush(c);
            painter.drawRoundedRect(QRectF(innerBox.right() - 5, top, 3, thumb), 1.5, 1.5);
        }
    }
}

}  // namespace zyn::desktop_menu

#include "moc_desktop_menu.cpp"
