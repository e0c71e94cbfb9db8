#pragma once

#include "ui/zyn_native_extensions/menu.h"
#include "ui/zyn_native_extensions/menu_context.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace zyn {
class SimpleNotifier;
}

namespace zyn::desktop_menu {

// Which vertical edge of a menu sits at a position's x; the position's y is the menu's top.
enum class Edge { left, right };

struct Position {
    QPointF offset;
    Edge edge = Edge::left;
    friend bool operator==(const Position&, const Position&) = default;
};

// The menu's rectangle of `size` placed at `position`.
QRectF placed(QSizeF size, const Position& position);
// `rect` shifted into `bounds` vertically (the top rule wins) or horizontally (the left rule wins).
QRectF movedVertically(QRectF rect, const QRectF& bounds);
QRectF movedHorizontally(QRectF rect, const QRectF& bounds);
// The primary position when its rectangle, moved vertically into the bounds, fits; else the
// secondary when that fits; else the side whose rectangle moves less horizontally (a tie keeps
// the primary).
Position resolve(QSizeF size, const QRectF& bounds, const Position& primary, const std::optional<Position>& secondary);
// The final rectangle of a resolved position: shifted into the bounds, its corner snapped to
// whole physical pixels.
QRectF finalRect(QSizeF size, const QRectF& bounds, const Position& resolved, double devicePixelRatio);

// From the first call on, the times of the application's pointer presses are recorded, so a
// drawn menu opened during a press tells a quick click from a press held over an item by the
// window system's times, however late the application handles them. The application calls it
// at start; the first menu opened otherwise goes by the time it showed.
void recordPointerPresses();
// The layout's bounds in an area: 10 in from every side, snapped to physical pixels.
QRectF boundsOf(const QRectF& area, double devicePixelRatio);

// Whether `point` lies in the triangle from `remembered` (where the pointer last was over an item
// whose submenu is open) to the submenu's near side; none when the submenu straddles it.
bool insideSafeTriangle(QPointF point, QPointF remembered, const QRectF& submenu);

// A shortcut as the platform's menus write it: Qt's native order, where the command flag
// (meta) is Ctrl on Linux and control is Meta: "Meta+Ctrl+Alt+Shift+X".
QString activatorText(const MenuActivator& activator);

// The colour a destructive entry's title is drawn in, in the light or the dark look.
QColor destructiveTextColor(bool dark);

// One open menu of the drawn stack: where it stands and its rows. `rect` is in the window's
// coordinates; the rows are in the panel's content, which scrolls by `scroll` when the menu is
// taller than the window allows (`contentHeight` over `rect`'s height).
struct MenuPanel {
    QRectF rect;
    std::vector<QRectF> rows;  // per element: an item's highlight box, a separator's line
    double trailingWidth = 0;
    bool hasIcons = false;
    double contentHeight = 0;
    double scroll = 0;
    // Per element: whether the submenu it opens would stand left of it (its chevron points there).
    std::vector<bool> opensLeft;
    double maxScroll() const { return std::max(0.0, contentHeight - rect.height()); }
    // A row in the window's coordinates, scrolled.
    QRectF rowRect(std::size_t index) const { return rows[index].translated(rect.left(), rect.top() - scroll); }
};

// How the drawn menu looks: the light or dark table, and who paints the items' images. Without
// a painter only icon-font glyphs are drawn; with one every image is handed to it with the box
// (16 square) and the colour of the item's text.
struct Look {
    using ImagePainter = std::function<void(QPainter& painter, const QRectF& box, const MenuImage& image, const QColor& colour)>;
    bool dark = false;
    ImagePainter paintImage;
};

// The drawn desktop menu: a transparent layer over the window's area that its stack of open
// menus takes, root first. Panels, rows and positions are in the window's coordinates. The pointer is followed by position (also while the opening button is
// still held, when Qt's implicit grab gives every move to the pressed widget); a press outside
// the menus hides it and still reaches the content; the keyboard ends here while it is open.
class DrawnMenu : public QWidget {
    Q_OBJECT
public:
    using OnClose = std::function<void(MenuResult)>;

    // Shows `menu` at the global `position` over `window`'s top-level window. `pointerUp`, when
    // given, tells the opening button's late release; without it a button held when the menu
    // opens is the opening one, and its release 300 ms or more later counts as the late release.
    static DrawnMenu* show(QWidget* window, std::shared_ptr<const Menu> menu, QPointF globalPosition, OnClose onClose,
                           SimpleNotifier* pointerUp = nullptr, Look look = {});
    ~DrawnMenu() override;

    // Starts the 200 ms fade (once); at its end the close callback runs and the layer goes.
    void hide();
    bool isHiding() const { return fading_; }
    // Stops listening to the `pointerUp` notifier given to show(); its owner calls it before the
    // notifier goes (the menu may still be fading out then).
    void releasePointerUp();

    int levels() const { return int(panels_.size()); }
    const MenuPanel& panel(int level) const { return panels_[level]; }
    int focusedLevel() const { return focusedLevel_; }
    // The selected entry of a level (-1: none).
    int selected(int level) const;
    // An item's highlight box in the window's coordinates.
    QRect itemRect(int level, int index) const;
    const Menu& menuAt(int level) const;
    bool dark() const { return look_.dark; }
    double fade() const { return fade_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DrawnMenu(QWidget* window, std::shared_ptr<const Menu> menu, QPointF localPosition, OnClose onClose, Look look);

    struct Entry {
        const Menu* menu;
        Position primary;
        std::optional<Position> secondary;
        std::optional<Position> resolved;
    };
    void pushMenu(int parentLevel, int index, bool focusFirst);
    void popUntil(int level);
    void layoutPanels();
    void fitGeometry();
    MenuPanel measure(const Menu& menu) const;
    // Pointer at a point of this layer: hover by position.
    void pointerAt(QPointF local);
    void focusMenu(int level);
    void select(int level, int index);
    void activate(int level, int index);
    void lateRelease();
    bool rightToLeft(int level) const;
    int panelAt(QPointF local) const;
    // The level of the item under `local` whose submenu is open, or -1.
    int openSubmenuItemAt(QPointF local) const;
    std::vector<int> selectable(int level) const;
    // Scrolls a level by `delta` (clamped); a level whose selected row left the view is scrolled
    // back to show it by `revealSelected`.
    void scrollBy(int level, double delta);
    void handleKey(int key);
    void revealSelected(int level);

    std::shared_ptr<const Menu> root_;
    OnClose onClose_;
    Look look_;
    std::vector<Entry> entries_;
    std::vector<MenuPanel> panels_;
    std::vector<int> selected_;
    int focusedLevel_ = 0;
    QPointer<QWidget> previousFocus_;
    QTimer hoverTimer_;
    int hoverLevel_ = -1, hoverIndex_ = -1;
    bool fading_ = false;
    double fade_ = 0;
    QElapsedTimer fadeClock_;
    QTimer fadeTicker_;
    std::function<void()> pendingAction_;
    SimpleNotifier* pointerUp_ = nullptr;
    std::optional<std::uint64_t> pointerUpListener_;
    // The safe triangle's corner: the last position over an item whose submenu is open, and its level.
    struct Remembered {
        QPointF at;
        int level;
    };
    std::optional<Remembered> remembered_;
    QPointF lastPointer_;
    QTimer safeCleanup_;
    bool pressedInside_ = false;
    Qt::MouseButtons openingButtons_;
    std::int64_t shownAtMicros_ = 0;  // the current clock's
    std::optional<quint64> openingPressMs_;  // the window system's time of the opening press
};

}  // namespace zyn::desktop_menu
