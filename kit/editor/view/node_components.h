#pragma once

#include "kit/editor/input/document_layout.h"
#include "kit/editor/view/component_view_models.h"

#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace kit::editor {

// A node's laid-out form, without a widget: the view hosts the visible ones in widgets and
// keeps others as stand-ins that answer the layout's queries.
class NodeComponent : public virtual DocumentComponent {
public:
    virtual const ComponentViewModel& viewModel() const = 0;
    // A view model of the kind the component was made for.
    virtual void setViewModel(const ComponentViewModel& viewModel) = 0;
    // Lays out within `width` (the column's, already held to the view model's maximum).
    virtual void layout(qreal width) = 0;
    virtual void paint(QPainter& painter) const = 0;
    // A press the component uses itself (a checkbox); false leaves it to the view.
    virtual bool handlePress(QPointF) { return false; }
    // The same, told the widget showing the component (what a popover of it opens from).
    virtual bool handlePressIn(QPointF point, QWidget* /*host*/) { return handlePress(point); }
    // The pointer came over the component or left it; true when it must be painted again.
    virtual bool setHovered(bool) { return false; }
    // A secondary click the component answers itself (its own menu, opened at `globalPosition`
    // over `host`, the widget showing it); false leaves it to the view.
    virtual bool handleContextMenu(QPointF, QPoint /*globalPosition*/, QWidget* /*host*/) { return false; }
    // The tooltip of what lies under a point (a button's label); empty for none.
    virtual QString toolTipAt(QPointF) const { return {}; }
};

// The text components' common part: padding, a leading area (bullet, checkbox), the text laid
// out by QTextLayout, the selection's boxes, the empty-block highlight.
class TextNodeComponent : public TextDocumentComponent, public NodeComponent {
public:
    explicit TextNodeComponent(const TextComponentViewModel& viewModel);

    const ComponentViewModel& viewModel() const override { return *viewModel_; }
    const TextComponentViewModel& textViewModel() const { return *viewModel_; }
    void setViewModel(const ComponentViewModel& viewModel) override;
    void layout(qreal width) override;
    void paint(QPainter& painter) const override;

    QSizeF size() const override { return size_; }
    int textLength() const override { return viewModel_->text.length(); }
    QPointF textOrigin() const override { return textOrigin_; }
    int offsetNearestOnLine(const TextLayoutLine& line, qreal x) const override { return text_.offsetAt(line, x); }
    const TextLayout* textLayout() const override { return &text_; }
    const LaidOutText& laidOutText() const { return text_; }

protected:
    QString plainText() const override { return viewModel_->text.text(); }
    // Room before the text (a list item's bullet, a task's checkbox).
    virtual qreal leadingWidth() const { return 0; }
    virtual void paintBackground(QPainter&) const {}
    virtual void paintLeading(QPainter&) const {}
    virtual void paintOver(QPainter&) const {}

private:
    std::unique_ptr<TextComponentViewModel> viewModel_;
    LaidOutText text_;
    QSizeF size_;
    QPointF textOrigin_;
};

class ParagraphComponent final : public TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;
};

// A paragraph that shows a hint while its text is empty.
class HintComponent : public TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

protected:
    void paintOver(QPainter& painter) const override;
};

class ListItemComponent final : public TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

protected:
    qreal leadingWidth() const override;
    void paintLeading(QPainter& painter) const override;
};

// A checkbox line; a press on the box calls `onToggle`.
class TaskComponent final : public TextNodeComponent {
public:
    TaskComponent(const TaskComponentViewModel& viewModel, std::function<void()> onToggle);
    bool handlePress(QPointF point) override;
    QRectF checkboxRect() const;

protected:
    qreal leadingWidth() const override { return 28; }
    void paintLeading(QPainter& painter) const override;

private:
    std::function<void()> onToggle_;
};

class BlockquoteComponent final : public TextNodeComponent {
public:
    using TextNodeComponent::TextNodeComponent;

protected:
    void paintBackground(QPainter& painter) const override;
};

// An image block: its box with the alt text, or the picture once the view's image loader
// brought it (see ImageComponentViewModel).
class ImageComponent final : public BlockDocumentComponent, public NodeComponent {
public:
    explicit ImageComponent(const ImageComponentViewModel& viewModel);
    const ComponentViewModel& viewModel() const override { return viewModel_; }
    void setViewModel(const ComponentViewModel& viewModel) override;
    void layout(qreal width) override;
    void paint(QPainter& painter) const override;
    QSizeF size() const override { return BlockDocumentComponent::size(); }
    // Where the picture (or the placeholder box) is drawn, in the component's coordinates.
    QRectF pictureRect() const;

private:
    ImageComponentViewModel viewModel_;
};

}  // namespace kit::editor
