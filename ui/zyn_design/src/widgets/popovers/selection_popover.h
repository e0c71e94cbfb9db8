#pragma once

#include "kit/widgets/animated_value.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QPointer>
#include <QWidget>

#include <map>

#include <memory>
#include <vector>

class QLabel;

namespace zyn {

class PopoverTile;
class PopoverDivider;
class PopoverFooterButton;

// The rows of a selection popover, built on demand: only the rows in view and a view either
// side exist, pooled and rebound as the list scrolls; the others are known by their heights.
class SelectionRowsView final : public QWidget {
    Q_OBJECT
public:
    explicit SelectionRowsView(SelectionPopoverModel& model, QWidget* parent = nullptr);

    void rebuild();  // the rows changed
    void reveal(const RevealRequest& request);
    double scrollOffset() const { return scroll_.value(); }
    double contentHeight() const;
    double maxScroll() const;
    // The built row showing `row`, if it is built.
    PopoverTile* tileFor(int row) const;
    int builtRowCount() const;
    // The caller's leading view of `id` while its row is listed.
    QWidget* leadingViewFor(const QString& id) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void place();
    void jumpTo(double offset);

    SelectionPopoverModel& model_;
    std::vector<double> offsets_;
    kit::AnimatedValue<double> scroll_;
    std::vector<PopoverTile*> tiles_;
    std::vector<PopoverDivider*> dividers_;
    std::vector<int> tileRows_;
    std::map<QString, QPointer<QWidget>> leadingViews_;
};

// The content of popovers that pick from a list: search field, hint, rows with a keyboard
// highlight, the new-item row and the "Clear" footer. It does not filter (every change of the
// search goes to the caller, which answers with setConfig) and does not close on a choice:
// Escape is the one key that closes it.
class SelectionPopover final : public QWidget {
    Q_OBJECT
public:
    explicit SelectionPopover(SelectionPopoverConfig config, QWidget* parent = nullptr);
    ~SelectionPopover() override;

    // The caller rebuilt the popover. From inside onSearchChanged it applies after the search
    // change has been handled, as a rebuild on the next frame would.
    void setConfig(SelectionPopoverConfig config);
    SelectionPopoverModel& model() { return *model_; }
    SelectionRowsView& rows() const { return *rows_; }
    SearchInputField* searchField() const { return search_; }
    PlainTextEditingController& searchController() { return searchController_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutParts();
    double maxHeight() const;

    PlainTextEditingController searchController_;
    std::unique_ptr<SelectionPopoverModel> model_;
    kit::Subscription searchSubscription_;
    SearchInputField* search_ = nullptr;
    QLabel* hint_ = nullptr;
    SelectionRowsView* rows_ = nullptr;
    PopoverDivider* footerDivider_ = nullptr;
    PopoverFooterButton* footer_ = nullptr;
    bool inSearchChange_ = false;
    std::optional<SelectionPopoverConfig> pending_;
};

// The design system's thin scrollbar, painted from a scroll position's metrics: thumb 6 thick,
// radius 8, `fill`, at least 18 long; nothing while the content fits.
void paintQuillaneScrollbar(QPainter& painter, const QRectF& view, double offset, double maxScroll, QColor thumb);

}  // namespace zyn
