#pragma once

#include "kit/widgets/animated_value.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/key_combination.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QKeyEvent>
#include <QWidget>

#include <functional>
#include <optional>

namespace zyn {

// A menu row of popovers, painted by itself: leading icon (or the placeholder square with the
// selection dot), title with info and the navigation chevron, optional subtitle, trailing text
// and the check mark. It can hold focus but binds no keys: the list that holds it activates it.
class PopoverTile final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString title;
        std::optional<QString> info;
        std::optional<QString> subtitle;
        std::optional<QuillaneIconData> icon;
        std::optional<QColor> iconColor;  // none: the row's own colours
        // The room in front of the title (a caller's view shows there, sized so).
        double leadingSize = 16;
        std::optional<QString> trailing;
        std::optional<KeyCombination> trailingShortcut;
        bool enabled = true;
        bool isSelected = false;
        bool showSelectionIndicator = false;
        std::function<void()> onTap;
        bool isDestructive = false;
        bool isActive = false;
        bool disableHoverHighlight = false;
        bool isHighlighted = false;
        bool showNavigationIndicator = false;
        bool interactive = true;
    };

    static constexpr double minHeight = 32;
    // The heights rows take for a theme, without building them.
    static RowMetrics rowMetrics(const QuillaneThemeData& theme);
    // Where the leading icon or view sits in a row of `height`.
    static QRectF leadingRect(double height, double leadingSize);

    explicit PopoverTile(Props props, QWidget* parent = nullptr);
    // Rebinds the row (pooled rows are reused for other items); the background change animates
    // only when the row stays the same item.
    void setProps(Props props, bool animate = true);
    const Props& props() const { return props_; }

    bool isHighlighted() const;
    QColor shownBackground() const { return background_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh(bool animate);

    Props props_;
    bool hovered_ = false;
    bool pressed_ = false;
    kit::AnimatedValue<QColor> background_;
};

// The keys of a popover that is a column of rows: Up and Down move the keyboard over the column's
// shown, enabled rows (wrapping), Enter, numpad Enter and Space run the tap of the row that holds
// it. Whether the key was taken (the event is then accepted).
bool handleRowColumnKey(QWidget* column, QKeyEvent* event);

struct PopoverDividerProps {
    double leftIndent = 12, rightIndent = 12, topMargin = 4, bottomMargin = 4;
};

// A 1-pixel `fill` line between indents, with margins above and below.
class PopoverDivider final : public QWidget {
    Q_OBJECT
public:
    using Props = PopoverDividerProps;
    explicit PopoverDivider(Props props, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Props props_;
};

// A full-width pill button at the foot of a popover (contained, or outlined).
class PopoverFooterButton final : public QWidget {
    Q_OBJECT
public:
    PopoverFooterButton(const QString& label, std::function<void()> onTap, bool outlined, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class ZynButton* button_;
};

// The header of a popover shown as a sheet: a drag handle (80 × 4, `fillStrong`, 8 below the top
// of a line 20 high with a title, 24 without) and, with a title, a row of the title (ellipsised,
// `controlsSingle` in `textSecondary`) and the buttons "Clear" (outline) and "Done" (contained)
// when their callbacks are given. With a title the box is `fillSubtle` with 20-px top corners.
// On the desktop the sheet is never full-screen, so the handle line always shows.
class MobilePopoverHeader final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString title;  // empty: none
        std::function<void()> onDone;
        std::function<void()> onClear;
    };
    explicit MobilePopoverHeader(Props props, QWidget* parent = nullptr);
    class ZynButton* doneButton() const { return done_; }
    class ZynButton* clearButton() const { return clear_; }
    QRectF handleRect() const;
    QRectF titleRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double firstLineHeight() const { return props_.title.isEmpty() ? 24 : 20; }

    Props props_;
    class ZynButton* done_ = nullptr;
    class ZynButton* clear_ = nullptr;
};

}  // namespace zyn
