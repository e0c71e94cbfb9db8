#include "ui/quillane/ui/document/editor/content/row_decorations.h"

#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <initializer_list>
#include <set>
#include <utility>
#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

// A mouse-transparent fill over a row, with the open task's bar along its right edge.
class RowHighlightPaint final : public QWidget {
public:
    explicit RowHighlightPaint(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("rowHighlight"));
    }
    void setHighlight(RowHighlight highlight, bool dark) {
        if (highlight_ == highlight && dark_ == dark) return;
        highlight_ = highlight;
        dark_ = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), rowHighlightColor(highlight_, dark_));
        if (highlight_ == RowHighlight::strong)
            painter.fillRect(QRect(width() - kOpenTaskBarWidth, 0, kOpenTaskBarWidth, height()), QColor::fromRgba(kOpenTaskBarColor));
    }

private:
    RowHighlight highlight_ = RowHighlight::none;
    bool dark_ = false;
};

// The mark of a task with notes: the content icon, 16 in the secondary text colour.
class TaskContentMark final : public QWidget {
public:
    explicit TaskContentMark(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("taskHasContentIndicator"));
        resize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        zyn::QuillaneIconProps icon;
        icon.icon = zyn::QuillaneIcons::content;
        icon.size = 16;
        icon.color = dark_ ? QColor(0xC7, 0xC7, 0xD1) : QColor(0x6C, 0x6C, 0x9E);
        zyn::paintQuillaneIcon(painter, QRectF(rect()), icon, zyn::iconDefaultsAt(this));
    }

private:
    bool dark_;
};

// Removes the entries of lines no longer laid out, and their widgets.
void dropGone(std::map<QString, QPointer<QWidget>>& widgets, const std::set<QString>& seen) {
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (seen.contains(it->first) && it->second) {
            ++it;
            continue;
        }
        delete it->second.data();
        it = widgets.erase(it);
    }
}

}  // namespace

RowHighlight rowHighlightOf(const DocumentNode& node, const QString& routePath, bool hovered) {
    if (typeid(node) == typeid(TaskItemNode)) {
        const auto& line = static_cast<const TaskItemNode&>(node);
        if (!line.taskId().isEmpty() && routePath.split(QLatin1Char('/'), Qt::SkipEmptyParts).contains(line.taskId()))
            return RowHighlight::strong;
        if (line.isPopoverOpen()) return RowHighlight::faint;
        return RowHighlight::none;
    }
    if (typeid(node) == typeid(SublistNode) && hovered) return RowHighlight::faint;
    return RowHighlight::none;
}

QColor rowHighlightColor(RowHighlight highlight, bool dark) {
    // The row highlights of the colour scheme: its text colour at 8 % and 12 %.
    const QColor base = dark ? QColor(0xC7, 0xC7, 0xD1) : QColor(0x6C, 0x6C, 0x9E);
    switch (highlight) {
    case RowHighlight::none: return Qt::transparent;
    case RowHighlight::faint: return QColor(base.red(), base.green(), base.blue(), 0x14);
    case RowHighlight::strong: return QColor(base.red(), base.green(), base.blue(), 0x1F);
    }
    return Qt::transparent;
}

BlockType effectiveBlockType(BlockType type, const DocumentNode& node,
                             const std::function<std::optional<ZynAttachment>(const QString& attachmentId)>& attachments) {
    const auto* attachment = dynamic_cast<const AttachmentNode*>(&node);
    if (type != BlockType::attachment && type != BlockType::image && !attachment) return type;
    if (!attachment || !attachments) return type;
    const auto known = attachments(attachment->attachmentId());
    if (!known) return type;
    return known->isImage() ? BlockType::image : BlockType::attachment;
}

int handleTopPadding(BlockType type) {
    switch (type) {
    case BlockType::heading1: return 27;
    case BlockType::heading2: return 22;
    case BlockType::heading3: return 17;
    case BlockType::divider: return 12;
    case BlockType::sublist: return 10;
    case BlockType::image: return 16;
    case BlockType::attachment: return 24;
    default: return 6;
    }
}

NodeHandle::NodeHandle(QString nodeId, QWidget* parent) : QWidget(parent), nodeId_(std::move(nodeId)) {
    setObjectName(QStringLiteral("nodeHandle"));
    IconButtonWithDragHandle::Props button;
    button.blockIcon = blockTypeIcon(type_);
    button.onTap = [this] {
        if (onPressed) onPressed(nodeId_);
    };
    button_ = new IconButtonWithDragHandle(std::move(button), this);
    // The handle sees the button's presses and moves first: it decides when they become a drag.
    button_->installEventFilter(this);
    resize(kWidth, kHeight);
}

void NodeHandle::setState(BlockType type, bool shown, bool active) {
    if (type_ == type && shown_ == shown && active_ == active) return;
    type_ = type;
    shown_ = shown;
    active_ = active;
    IconButtonWithDragHandle::Props button = button_->props();
    button.blockIcon = blockTypeIcon(type_);
    button.highlighted = active_;
    button_->setProps(std::move(button));
}

void NodeHandle::resizeEvent(QResizeEvent*) { button_->setGeometry(rect()); }

bool NodeHandle::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        dragged_ = false;
        if (press->button() == Qt::LeftButton) pressedAt_ = press->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!pressedAt_ || !(move->buttons() & Qt::LeftButton)) return false;
        if ((move->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return false;
        pressedAt_.reset();
        dragged_ = true;
        // The drag runs its own loop; the handle may be gone when it returns.
        if (onDragStarted) onDragStarted(nodeId_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        pressedAt_.reset();
        // The release that ends a drag is no click.
        return std::exchange(dragged_, false);
    default: return false;
    }
}

namespace {

// Raises `widget` over those of `below` (its siblings, or none) that stand above it, and leaves it
// where it is when it is over all of them already: raised at every pass, the row's parts would
// take turns at the top, and Qt paints a widget again whenever it changes its place.
void keepAbove(QWidget* widget, std::initializer_list<const QWidget*> below) {
    const QObjectList& siblings = widget->parentWidget()->children();
    const qsizetype at = siblings.indexOf(widget);
    for (const QWidget* other : below) {
        if (other && other->parentWidget() == widget->parentWidget() && siblings.indexOf(other) > at) {
            widget->raise();
            return;
        }
    }
}

}  // namespace

QWidget* RowDecorationLayer::frameOf(NodeHandle* handle) const {
    // The handle stands in its press feedback, a child of the layer's host.
    QWidget* placed = handle;
    while (placed->parentWidget() && placed->parentWidget() != host_) placed = placed->parentWidget();
    return placed;
}

RowDecorationLayer::~RowDecorationLayer() {
    for (auto& [id, handle] : handles_)
        if (handle) delete frameOf(handle);
    for (auto& [id, highlight] : highlights_) delete highlight.data();
    for (auto& [id, mark] : contentMarks_) delete mark.data();
    delete details_.data();
}

NodeHandle* RowDecorationLayer::handleOf(const QString& nodeId) const {
    const auto found = handles_.find(nodeId);
    return found == handles_.end() ? nullptr : found->second.data();
}

QWidget* RowDecorationLayer::contentMarkOf(const QString& nodeId) const {
    const auto found = contentMarks_.find(nodeId);
    return found == contentMarks_.end() ? nullptr : found->second.data();
}

QWidget* RowDecorationLayer::highlightOf(const QString& nodeId) const {
    const auto found = highlights_.find(nodeId);
    return found == highlights_.end() ? nullptr : found->second.data();
}

void RowDecorationLayer::refresh(const DocumentEditorView& view) {
    if (host_) update(view, *host_);
}

void RowDecorationLayer::update(const DocumentEditorView& view, QWidget& host) {
    host_ = &host;
    const DocumentLayout& layout = view.documentLayout();
    const QString route = props_.routePath ? props_.routePath() : QString();
    const auto hovered = props_.hoveredNodeId ? props_.hoveredNodeId() : std::nullopt;
    // While a tutorial's coachmark shows, no row has a handle or a task-details arrow.
    const bool coachmark = props_.coachmarkActive && props_.coachmarkActive();
    const auto menu = props_.menuNodeId && !coachmark ? props_.menuNodeId() : std::nullopt;
    const auto hoveredControls = coachmark ? std::nullopt : hovered;
    // Most lines have none of these: only highlighted rows, tasks with notes and the handles of
    // the hovered line and the menu's line get widgets (a hidden handle is only ever pressed
    // over its hovered row).
    std::set<QString> seen;
    std::optional<QString> detailsFor;
    QPoint detailsAt;
    for (const QString& id : view.builtNodeIds()) {
        const auto node = layout.document().nodeById(id);
        const auto rect = layout.componentRect(id);
        if (!node || !rect) continue;
        seen.insert(id);
        const QWidget* lineWidget = view.widgetForNode(id);
        const QRectF row = view.documentToViewport(*rect);
        const RowHighlight highlight = rowHighlightOf(*node, route, hovered == id);
        const auto paint = highlights_.find(id);
        if (highlight == RowHighlight::none) {
            if (paint != highlights_.end()) {
                delete paint->second.data();
                highlights_.erase(paint);
            }
        } else {
            QPointer<QWidget>& shown = highlights_[id];
            if (!shown) shown = new RowHighlightPaint(&host);
            static_cast<RowHighlightPaint*>(shown.data())->setHighlight(highlight, props_.dark);
            shown->setGeometry(row.toAlignedRect());
            shown->show();
            // Over the line's own widget, which may have been made after it.
            keepAbove(shown, {lineWidget});
        }
        const auto highlighted = highlights_.find(id);
        const QWidget* highlightWidget = highlighted == highlights_.end() ? nullptr : highlighted->second.data();
        const auto* task = typeid(*node) == typeid(TaskItemNode) ? static_cast<const TaskItemNode*>(node.get()) : nullptr;
        const bool wantsHandle = hoveredControls == id || menu == id;
        if (!wantsHandle && !(task && task->hasContent())) {
            if (const auto mark = contentMarks_.find(id); mark != contentMarks_.end()) {
                delete mark->second.data();
                contentMarks_.erase(mark);
            }
            continue;
        }
        const BlockType type = effectiveBlockType(blockTypeFromDocumentNode(*node), *node, props_.attachments);
        // The handle stands in the gutter beside the line's first line of text.
        const int top = int(row.top()) + std::min(handleTopPadding(type), std::max(0, int(row.height()) - NodeHandle::kHeight));
        if (wantsHandle) {
            QPointer<NodeHandle>& handle = handles_[id];
            if (!handle) {
                handle = new NodeHandle(id, nullptr);
                handle->onPressed = props_.onHandlePressed;
                handle->onDragStarted = props_.onHandleDragStarted;
                // A press shrinks it a little until the release.
                new zyn::Tactile(handle, {.scale = 0.92, .durationMs = 80, .enabled = true}, &host);
            }
            QWidget* placed = frameOf(handle);
            placed->setGeometry(int(row.left()) - NodeHandle::kGutter, top, NodeHandle::kWidth, NodeHandle::kHeight);
            handle->setState(type, hoveredControls == id, menu == id);
            placed->show();
            keepAbove(placed, {lineWidget, highlightWidget});
        }
        // The notes mark stands at the row's end, the arrow of a hovered row before it, in the room
        // a task line leaves them past its own controls (taskLineRowEndRoom), 4 below the row's
        // top (level with the line's assignee button).
        int end = int(row.right());
        const int trailingTop = int(row.top()) + kTrailingTopPadding;
        if (task && task->hasContent()) {
            QPointer<QWidget>& mark = contentMarks_[id];
            if (!mark) mark = new TaskContentMark(props_.dark, &host);
            end -= int(kTaskLineContentMarkRoom);
            mark->move(end + 6, trailingTop);
            mark->show();
            keepAbove(mark, {lineWidget, highlightWidget});
        } else if (const auto mark = contentMarks_.find(id); mark != contentMarks_.end()) {
            delete mark->second.data();
            contentMarks_.erase(mark);
        }
        if (hoveredControls == id && task && !task->draft()) {
            detailsFor = id;
            detailsAt = QPoint(end - int(kTaskLineDetailsRoom), trailingTop);
        }
    }
    for (auto it = handles_.begin(); it != handles_.end();) {
        if (seen.contains(it->first) && (it->first == hoveredControls || it->first == menu)) {
            ++it;
            continue;
        }
        // A handle may be the one whose drag runs this pass: it goes once its event is over.
        if (it->second) {
            QWidget* placed = frameOf(it->second);
            placed->hide();
            placed->deleteLater();
        }
        it = handles_.erase(it);
    }
    dropGone(highlights_, seen);
    dropGone(contentMarks_, seen);
    if (!detailsFor) {
        if (details_) details_->hide();
        detailsNodeId_.clear();
        return;
    }
    const auto line = std::static_pointer_cast<const TaskItemNode>(layout.document().nodeById(*detailsFor));
    if (!details_ || details_->parentWidget() != &host) {
        delete details_.data();
        // The layer owns the arrow, so the arrow's press may reach the layer.
        details_ = new OpenTaskDetailsButton([this] {
            const QString task = taskIdForDetails_;
            if (props_.onOpenTaskDetails && !task.isEmpty()) props_.onOpenTaskDetails(task);
        }, &host);
        details_->setObjectName(QStringLiteral("openTaskDetailsButton"));
    }
    taskIdForDetails_ = line->taskId();
    detailsNodeId_ = *detailsFor;
    details_->resize(details_->sizeHint());
    details_->move(detailsAt);
    details_->show();
    details_->raise();
}

}  // namespace quillane

#include "moc_row_decorations.cpp"
