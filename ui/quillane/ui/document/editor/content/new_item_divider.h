#pragma once

// The gutter's "+" between lines: a hover target left of every gap between two lines and after
// the last one; its button adds an empty line there.

#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/document.h"
#include "kit/editor/view/editor_plugin.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// One gap: the lines around it (none before the first line, none after the last) and its height
// in the document's coordinates.
struct NewItemDividerPosition {
    std::optional<QString> previousNodeId;
    std::optional<QString> nextNodeId;
    qreal y = 0;
    friend bool operator==(const NewItemDividerPosition&, const NewItemDividerPosition&) = default;
};

// The gaps of the laid-out lines, in document order: above each line that is laid out
// (`isLaidOut`, its rectangle from `layout`; after the last such line before it), and below the
// last line when it is laid out.
std::vector<NewItemDividerPosition> newItemDividerPositions(const kit::editor::Document& document, const kit::editor::DocumentLayout& layout,
                                                            const std::function<bool(const QString& nodeId)>& isLaidOut);
// The same for the lines of `laidOutIds` (in any order): the work follows the lines laid out,
// not the document's length.
std::vector<NewItemDividerPosition> newItemDividerPositions(const kit::editor::Document& document, const kit::editor::DocumentLayout& layout,
                                                            const QStringList& laidOutIds);

// The 52-wide hover target of one gap in the gutter; while the pointer is over it, the button
// (8 left of the text) and a 220-long line along the gap show. A click on the button adds the
// line; only the hover target and, while shown, the line take the pointer.
class NewItemDivider final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGutter = 52;
    static constexpr int kHeight = 20;
    static constexpr int kLineLength = 220;

    NewItemDivider(QColor tint, QColor line, QWidget* parent);
    std::function<void()> onTap;
    bool isButtonShown() const { return visible_; }
    // Moved to another gap: the button waits for the pointer again.
    void reset() { setShown(false); }
    // The button's rectangle in the divider.
    QRect buttonRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setShown(bool shown);
    void updateMask();

    QColor tint_;
    QColor line_;
    bool visible_ = false;
    bool pressed_ = false;
    bool buttonHovered_ = false;
};

// The layer of the dividers: made again from the layout after every layout pass.
class NewItemDividerLayer final : public kit::editor::EditorLayer {
public:
    using CreateNewItem = std::function<void(const std::optional<QString>& previousNodeId, const std::optional<QString>& nextNodeId)>;
    NewItemDividerLayer(CreateNewItem onCreateNewItem, bool dark) : onCreateNewItem_(std::move(onCreateNewItem)), dark_(dark) {}
    ~NewItemDividerLayer() override;
    void update(const kit::editor::DocumentEditorView& view, QWidget& host) override;
    const std::vector<QPointer<NewItemDivider>>& dividers() const { return dividers_; }
    const std::vector<NewItemDividerPosition>& positions() const { return positions_; }

private:
    CreateNewItem onCreateNewItem_;
    bool dark_ = false;
    std::vector<NewItemDividerPosition> positions_;
    std::vector<QPointer<NewItemDivider>> dividers_;
    // Dividers of gaps gone, aside until gaps come (see update).
    std::vector<QPointer<NewItemDivider>> parked_;
    std::vector<NewItemDividerPosition> shownFor_;
    // The view's scroll offset at the last update.
    qreal shownAtScroll_ = 0;
};

}  // namespace quillane
