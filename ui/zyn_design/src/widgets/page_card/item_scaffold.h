#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace zyn {

// A row of a page card: a centred column at most 2 × margin + 670 wide with a leading margin
// (drag handles, checkboxes; its content padded 8 from the right, aligned top right), the
// content, and a trailing margin whose hover content appears while the row is hovered (kept in
// the layout otherwise) and replaces the trailing content then.
class PageCardItemScaffold final : public QWidget {
    Q_OBJECT
public:
    explicit PageCardItemScaffold(QWidget* child, QWidget* parent = nullptr);

    void setLeading(QWidget* leading);
    void setTrailing(QWidget* trailing);
    void setHoverTrailing(QWidget* hoverTrailing);
    // Defaults: the theme's gutter (52) and the margin.
    void setMargin(std::optional<double> margin);
    void setLeadingWidth(std::optional<double> width);

    double margin() const;
    double leadingWidth() const;
    // The row's box within the scaffold's width.
    QRect rowRect(int width) const;
    bool hovered() const { return hovered_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place();
    void adopt(QPointer<QWidget>& slot, QWidget* widget);

    QPointer<QWidget> child_, leading_, trailing_, hoverTrailing_;
    std::optional<double> margin_, leadingWidth_;
    bool hovered_ = false;
};

}  // namespace zyn
