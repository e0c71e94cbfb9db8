#pragma once

#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace zyn {

class PopoverButton;

// The kinds of action-bar items.
struct ActionBarButtonItem {
    bool isSelected = false;
    std::function<void()> onPressed;  // none: disabled
    QuillaneIconData icon;
    std::optional<QColor> color;
    ZynButtonVariant variant = ZynButtonVariant::text;
};
// The link button: pressing it replaces the bar's content with `content`.
struct ActionBarTransformItem {
    bool isSelected = false;
    std::function<QWidget*()> content;
    bool isEnabled = true;
};
struct ActionBarPopoverItem {
    std::function<QWidget*(PopoverButton&)> buttonBuilder;
    std::function<QWidget*()> popoverBuilder;
    std::function<void()> onOpen, onClose;
    double width = 320;
};
struct ActionBarCustomItem {
    std::function<QWidget*()> child;
};
using ActionBarItem = std::variant<ActionBarButtonItem, ActionBarTransformItem, ActionBarPopoverItem, ActionBarCustomItem>;

// A circular 36 × 36 action button: the icon in textInverse on textPrimary when selected,
// textSecondary otherwise; half opacity while disabled.
QWidget* makeActionBarButton(bool isSelected, std::function<void()> onPressed, const QuillaneIconData& icon,
                             std::optional<QColor> color, ZynButtonVariant variant);

// The single-row, 48-high bar of circular action buttons (on `backgroundSecondary`) with its
// fading overflow masks, an optional leading button that swaps the whole bar for another
// component, and transform items that do the same. Taps on it count as taps inside the text
// field group.
class ActionBar final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::vector<ActionBarItem> items;
        bool centered = false;
        std::function<QWidget*()> leading;
        std::function<QWidget*(std::function<void()> close)> leadingContentBuilder;
        std::function<void()> onLeadingContentOpened, onLeadingContentClosed;
    };
    explicit ActionBar(Props props, QWidget* parent = nullptr);

    // The bar around `inside`; a StateError outside any bar.
    static ActionBar& of(const QWidget* inside);
    // Replaces the items with `content` (none: the items again).
    void transformContent(QWidget* content);
    void transformBack() { transformContent(nullptr); }
    QWidget* replacement() const { return replacement_; }
    QWidget* itemsRow() const { return row_; }
    QWidget* leadingButton() const { return leadingButton_; }
    double startMaskWidth() const { return startMask_; }
    double endMaskWidth() const { return endMask_; }
    void scrollItemsTo(double offset);

    QSize sizeHint() const override { return QSize(400, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void place();

    Props props_;
    QPointer<QWidget> replacement_;
    QWidget* row_ = nullptr;
    QWidget* items_ = nullptr;
    QWidget* leadingButton_ = nullptr;
    double scroll_ = 0;
    double startMask_ = 0, endMask_ = 72;
};

}  // namespace zyn
