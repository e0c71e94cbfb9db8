#include "ui/quillane/ui/document/editor/content/new_item_divider.h"

#include "kit/editor/view/document_editor_view.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <set>
#include <unordered_map>
#include <vector>

namespace quillane {

using namespace kit::editor;

std::vector<NewItemDividerPosition> newItemDividerPositions(const kit::editor::Document& document, const DocumentLayout& layout,
                                                            const std::function<bool(const QString& nodeId)>& isLaidOut) {
    std::vector<NewItemDividerPosition> positions;
    const auto nodes = document.nodes();
    std::optional<QString> previous;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const QString id = nodes[i]->id();
        if (isLaidOut && !isLaidOut(id)) continue;
        const auto rect = layout.componentRect(id);
        if (!rect) continue;
        positions.push_back({previous, id, rect->top()});
        previous = id;
        if (i + 1 == nodes.size()) positions.push_back({id, std::nullopt, rect->bottom()});
    }
    return positions;
}

std::vector<NewItemDividerPosition> newItemDividerPositions(const kit::editor::Document& document, const DocumentLayout& layout,
                                                            const QStringList& laidOutIds) {
    std::vector<int> indices;
    indices.reserve(std::size_t(laidOutIds.size()));
    for (const QString& id : laidOutIds)
        if (const int index = document.indexOfNode(id); index >= 0) indices.push_back(index);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<NewItemDividerPosition> positions;
    std::optional<QString> previous;
    const int count = document.nodeCount();
    for (const int index : indices) {
        const QString id = document.nodeAt(index)->id();
        const auto rect = layout.componentRect(id);
        if (!rect) continue;
        positions.push_back({previous, id, rect->top()});
        previous = id;
        if (index + 1 == count) positions.push_back({id, std::nullopt, rect->bottom()});
    }
    return positions;
}

NewItemDivider::NewItemDivider(QColor tint, QColor line, QWidget* parent) : QWidget(parent), tint_(tint), line_(line) {
    setObjectName(QStringLiteral("newItemDividerButton"));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    resize(kGutter + kLineLength, kHeight);
    updateMask();
}

QRect NewItemDivider::buttonRect() const { return QRect(kGutter - 8 - 22 + 2, (kHeight - 16) / 2, 22, 16); }

void NewItemDivider::setShown(bool shown) {
    if (visible_ == shown) return;
    visible_ = shown;
    if (!shown) buttonHovered_ = false;
    updateMask();
    update();
}

void NewItemDivider::updateMask() {
    QRegion region(0, 0, kGutter, kHeight);
    if (visible_) region += QRegion(kGutter, kHeight / 2 - 1, kLineLength, 3);
    setMask(region);
}

void NewItemDivider::paintEvent(QPaintEvent*) {
    if (!visible_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF button = QRectF(buttonRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = tint_;
    fill.setAlphaF(buttonHovered_ ? 0.22 : 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal scale = pressed_ ? 0.95 : 1.0;
    const QPointF centre = button.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawRoundedRect(button, 6, 6);
    QPen plus(tint_, 1.6);
    plus.setCapStyle(Qt::RoundCap);
    painter.setPen(plus);
    painter.drawLine(QPointF(centre.x() - 4, centre.y()), QPointF(centre.x() + 4, centre.y()));
    painter.drawLine(QPointF(centre.x(), centre.y() - 4), QPointF(centre.x(), centre.y() + 4));
    painter.resetTransform();
    // The line along the gap, fading out.
    QLinearGradient gradient(QPointF(kGutter, 0), QPointF(kGutter + kLineLength, 0));
    gradient.setColorAt(0, line_);
    QColor clear = line_;
    clear.setAlpha(0);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(kGutter, kHeight / 2.0 - 0.75, kLineLength, 1.5), 10, 10);
}

void NewItemDivider::enterEvent(QEnterEvent* event) {
    setShown(event->position().x() < kGutter);
    QWidget::enterEvent(event);
}

void NewItemDivider::leaveEvent(QEvent* event) {
    setShown(false);
    QWidget::leaveEvent(event);
}

void NewItemDivider::mouseMoveEvent(QMouseEvent* event) {
    setShown(event->position().x() < kGutter);
    const bool over = visible_ && buttonRect().contains(event->position().toPoint());
    if (over != buttonHovered_) {
        buttonHovered_ = over;
        setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void NewItemDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !visible_ || !buttonRect().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    update();
}

void NewItemDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    update();
    // A press that moved off the button is cancelled.
    if (buttonRect().contains(event->position().toPoint()) && onTap) onTap();
}

// The second press of a double click adds nothing more.
void NewItemDivider::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

NewItemDividerLayer::~NewItemDividerLayer() {
    for (auto& divider : dividers_) delete divider.data();
    for (auto& divider : parked_) delete divider.data();
}

void NewItemDividerLayer::update(const DocumentEditorView& view, QWidget& host) {
    const DocumentLayout& layout = view.documentLayout();
    positions_ = newItemDividerPositions(layout.document(), layout, view.builtNodeIds());
    // A gap keeps its divider while it stays laid out: when a scroll moved the lines' painted
    // pixels, the divider moved with them and is neither moved nor painted again. The gaps
    // that came take the dividers of those gone, then new ones.
    using Gap = std::pair<std::optional<QString>, std::optional<QString>>;
    std::map<Gap, QPointer<NewItemDivider>> kept;
    for (std::size_t i = 0; i < dividers_.size() && i < shownFor_.size(); ++i)
        if (dividers_[i]) kept.emplace(Gap{shownFor_[i].previousNodeId, shownFor_[i].nextNodeId}, dividers_[i]);
    std::vector<QPointer<NewItemDivider>> placed(positions_.size());
    std::vector<bool> sameGap(positions_.size(), false);
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const auto it = kept.find(Gap{positions_[i].previousNodeId, positions_[i].nextNodeId});
        if (it == kept.end()) continue;
        placed[i] = it->second;
        sameGap[i] = true;
        kept.erase(it);
    }
    // The dividers of the gaps gone, and those parked at the passes before.
    std::vector<QPointer<NewItemDivider>> spare;
    for (auto& divider : parked_)
        if (divider) spare.push_back(divider);
    parked_.clear();
    for (auto& [gap, divider] : kept) spare.push_back(divider);
    const QColor tint = dark_ ? QColor(0xC7, 0xC7, 0xD1) : QColor(0x6C, 0x6C, 0x9E);
    const QColor line = dark_ ? QColor(0x7A, 0xA7, 0xFF) : QColor(0x25, 0x90, 0xF2);
    for (auto& divider : placed) {
        if (divider) continue;
        if (!spare.empty()) {
            divider = spare.back();
            spare.pop_back();
            divider->setObjectName(QStringLiteral("newItemDividerButton"));
        } else {
            divider = new NewItemDivider(tint, line, &host);
        }
    }
    // Fewer gaps than before: a few dividers wait for the gaps of the next passes (as many come
    // as go over a scroll, but not at each notch), shown, left of the host where nothing of them
    // shows. Showing a widget makes Qt ask the window system where the pointer is. Where the
    // document's start or end cuts the laid-out lines on one side, a scroll brings about as many
    // gaps as the other side holds: a pass that is not a scroll's makes their dividers ahead.
    int above = 0;
    int below = 0;
    for (const auto& position : positions_) {
        const qreal y = view.documentToViewport(QRectF(0, position.y, 1, 1)).top();
        if (y < 0) ++above;
        else if (y > host.height()) ++below;
    }
    const auto parkedWanted = static_cast<std::size_t>(std::clamp(std::abs(below - above), 8, 64));
    for (auto& divider : spare) {
        if (!divider) continue;
        if (parked_.size() >= parkedWanted || divider->underMouse()) {
            delete divider.data();
            continue;
        }
        divider->reset();
        divider->onTap = nullptr;
        // Aside, it is no gap's button (nor what looks for the buttons finds).
        divider->setObjectName(QString());
        const QPoint aside(-divider->width() - 1000, 0);
        if (divider->pos() != aside) divider->move(aside);
        parked_.push_back(divider);
    }
    dividers_ = std::move(placed);
    // A scroll moved every gap: a shown button waits for the pointer again.
    const bool scrolled = view.scrollOffset() != shownAtScroll_;
    shownAtScroll_ = view.scrollOffset();
    while (!scrolled && parked_.size() < parkedWanted) {
        auto* divider = new NewItemDivider(tint, line, &host);
        divider->setObjectName(QString());
        divider->move(-divider->width() - 1000, 0);
        divider->show();
        parked_.emplace_back(divider);
    }
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        const auto& position = positions_[i];
        NewItemDivider* divider = dividers_[i];
        const QString anchor = position.nextNodeId ? *position.nextNodeId : *position.previousNodeId;
        const auto rect = layout.componentRect(anchor);
        const qreal left = rect ? view.documentToViewport(*rect).left() : 0;
        const QPointF at = view.documentToViewport(QRectF(0, position.y, 1, 1)).topLeft();
        divider->move(int(left) - NewItemDivider::kGutter, int(at.y()) - NewItemDivider::kHeight / 2);
        if (!sameGap[i] || scrolled) divider->reset();
        const auto create = onCreateNewItem_;
        divider->onTap = [create, position] {
            if (create) create(position.previousNodeId, position.nextNodeId);
        };
        divider->show();
    }
    // Raised only where a line stacked above overlaps what a divider takes (its hover target,
    // and its line while shown): a raise reorders the host's children and repaints. The caret
    // and the layers after this one raise their own widgets above the dividers at every pass.
    // The host's children are walked once: the shown lines with their places in the stack, and
    // the dividers' places (a raised divider goes above all, which leaves the others' order).
    std::vector<std::pair<qsizetype, QRect>> lines;
    std::unordered_map<const QObject*, qsizetype> stacked;
    const QObjectList& children = host.children();
    for (qsizetype at = 0; at < children.size(); ++at) {
        const auto* child = qobject_cast<const QWidget*>(children[at]);
        if (!child) continue;
        if (qobject_cast<const NewItemDivider*>(child)) stacked.emplace(child, at);
        else if (child->isVisible() && DocumentEditorView::drawsANode(child)) lines.emplace_back(at, child->geometry());
    }
    for (const auto& divider : dividers_) {
        const auto place = stacked.find(divider.data());
        if (place == stacked.end()) continue;
        const QRegion takes = divider->mask().isEmpty() ? QRegion(divider->geometry()) : divider->mask().translated(divider->pos());
        const bool covered = std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first > place->second && takes.intersects(line.second); });
        if (covered) divider->raise();
    }
    shownFor_ = positions_;
}

}  // namespace quillane

#include "moc_new_item_divider.cpp"
