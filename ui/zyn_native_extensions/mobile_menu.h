#pragma once

// The touch menu shown beside a lifted item's preview: a stack of drawn menus, the root first and
// above it each submenu the finger opened, each growing out of the item that opened it and
// shrinking the menus it covers a little. A tap on an action runs it and closes the whole
// overlay; a tap on a submenu item opens it; a tap on a submenu's header or on a covered menu
// goes back. The stack is painted by its owner (the lift overlay), which hands it the finger's
// presses in the stack's own coordinates; animations run on the current clock and timers.

#include "ui/zyn_native_extensions/menu.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kit {
class Timer;
}

namespace zyn::mobile_menu {

inline constexpr double kMenuWidth = 250;
inline constexpr std::int64_t kTransitionMs = 250;

// The default look, light or dark.
struct Theme {
    double menuRadius = 8;
    double menuShadowBlur = 10;
    double menuShadowOpacity = 0.2;
    QColor menuBackground;
    std::optional<QColor> menuBorder;
    double previewRadius = 8;
    double previewShadowBlur = 12;
    double previewShadowOpacity = 0.3;
    QColor previewBackground;
    QColor overlayBackground;
    QColor separator;
    QColor text;
    QColor destructiveText;
    QColor pressed;
    QColor headerBorder;
    QColor veilColour;
    double veilPerDepth = 0.3;
    double veilMax = 0.45;
    // The veil over a menu covered by `depth` others (transparent at 0).
    QColor veil(int depth) const;
};
Theme themeFor(bool dark);

// A covered menu's scale: 3.5 % smaller per menu above it, at most 15 %.
double coveredScale(int depth);

// Where the stack's child `index` stands: laid out within `constraints` less its indent (10 per
// level up to 30), at `offset` from the top of `origin` (the box of the item that opened it),
// moved left and up where it would stick out, never above its indent; while `value` < 1 it grows
// from a rectangle `collapsedHeight` high centred on the origin.
struct StackChild {
    QRectF origin;
    QPointF offset;
    double value = 1;
    QSizeF size;
    double collapsedHeight = 0;
};
QRectF stackChildRect(int index, const StackChild& child, QSizeF constraints);
// The height a child of `index` may take within `constraints`.
double stackChildMaxHeight(int index, QSizeF constraints);

class MenuStack {
public:
    struct Delegate {
        // An action ran: the whole overlay fades out.
        std::function<void()> hideMenu;
        // A submenu opened: the overlay shows the menu fully up.
        std::function<void()> didPushSubmenu;
        // Something to paint again.
        std::function<void()> changed;
    };
    // `anchorRight`: the menus shrink about their top-right corner (the menu sits right of its
    // preview's left edge), else their top-left.
    MenuStack(std::shared_ptr<const Menu> root, bool dark, bool anchorRight, Delegate delegate);
    ~MenuStack();
    MenuStack(const MenuStack&) = delete;
    MenuStack& operator=(const MenuStack&) = delete;

    void setDark(bool dark);
    // Who paints the items' images (the box 16 square, the colour of the item's text); without
    // one only icon-font glyphs show.
    using ImagePainter = std::function<void(QPainter& painter, const QRectF& box, const MenuImage& image, const QColor& colour)>;
    void setImagePainter(ImagePainter painter);
    void setAnchorRight(bool anchorRight) { anchorRight_ = anchorRight; }
    // The largest size the overlay gives the stack.
    void setConstraints(QSizeF maximum);
    // Whether the menus' lists scroll under the finger (else a vertical pull drags the menu).
    void setScrollable(bool scrollable) { scrollable_ = scrollable; }
    bool scrollable() const { return scrollable_; }
    // The stack's size: the largest right and bottom edge of its menus, within the constraints.
    QSizeF size() const;
    // The root menu's size alone (what the overlay's placement measures).
    QSizeF rootSize() const;

    void paint(QPainter& painter) const;

    // A finger at a point of the stack: it presses the row under it; its release there taps it.
    // Answers whether the point is on a menu.
    bool press(QPointF position);
    void move(QPointF position);
    void release(QPointF position);
    void cancelPress();
    bool contains(QPointF position) const;

    void pushMenu(int level, int index);
    void popMenu();
    bool animating() const;

    // What the menus show, the root first (the open menus, then those still closing).
    struct RowInfo {
        QString title;
        enum class Kind { header, menu, action, separator } kind;
        bool pressed = false;
        bool destructive = false;
        QRectF rect;  // in the stack's coordinates, unscaled
    };
    struct LevelInfo {
        QString title;
        bool closing = false;
        int depth = 0;
        double value = 1;
        double scale = 1;
        QRectF rect;
        double scroll = 0;
        std::vector<RowInfo> rows;
    };
    std::vector<LevelInfo> levels() const;
    int openLevels() const { return int(open_.size()); }

private:
    struct Row {
        const MenuElement* element = nullptr;  // none: the header
        double top = 0, height = 0;
    };
    struct Record {
        const Menu* menu = nullptr;
        const Menu* parent = nullptr;
        QRectF origin;
        QPointF offset;
        double value = 0, from = 0, target = 1;
        std::int64_t startMs = 0;
        double scale = 1, scaleFrom = 1, scaleTarget = 1;
        std::int64_t scaleStartMs = 0;
        double scroll = 0;
        bool closing = false;
        std::vector<Row> rows;
        double headerHeight = 0;
        double contentHeight = 0;
        // The menu as last drawn, and what it showed then.
        mutable QImage picture;
        mutable std::vector<double> pictureKey;
    };

    std::vector<const Record*> ordered() const;
    void measure(Record& record) const;
    QSizeF recordSize(const Record& record, int index) const;
    QRectF recordRect(const Record& record, int index) const;
    int depthOf(const Record& record) const;
    bool hasHeader(const Record& record) const;
    bool hasIcons(const Menu& menu) const;
    void animateTo(Record& record, double target);
    void updateScales();
    void openSubmenu(const Menu* submenu, const Menu* parent, QRectF origin);
    void ensureTicking();
    void tick();
    std::int64_t nowMs() const;
    void paintRecord(QPainter& painter, const Record& record, int index) const;
    void paintRecordContent(QPainter& painter, const Record& record, const QRectF& rect, int depth, bool collapsed) const;
    void paintRow(QPainter& painter, const Record& record, const Row& row, const QRectF& box, bool pressed) const;
    QPointF unscaled(const Record& record, int index, QPointF position) const;
    // The record and row under a point (the topmost menu taking touches), or none.
    struct Hit {
        Record* record = nullptr;
        int index = -1;     // in ordered()
        int row = -1;       // -1: on the menu, off its rows
    };
    Hit hitAt(QPointF position);
    void tap(const Hit& hit);
    void changed() const;

    std::shared_ptr<const Menu> root_;
    Theme theme_;
    bool dark_ = false;
    ImagePainter imagePainter_;
    bool anchorRight_ = false;
    Delegate delegate_;
    QSizeF constraints_{kMenuWidth, 600};
    bool scrollable_ = true;
    QFont font_;
    std::vector<std::unique_ptr<Record>> open_;
    std::vector<std::unique_ptr<Record>> closing_;
    // The pressed row: its record and row.
    const Record* pressedRecord_ = nullptr;
    int pressedRow_ = -2;
    QPointF pressAt_;
    std::optional<double> scrollAtPress_;
    std::shared_ptr<kit::Timer> ticker_;
};

}  // namespace zyn::mobile_menu
